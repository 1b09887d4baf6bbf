/*
 * Builds the help text. A command's own help comes straight from its row. The tool's help is a
 * fixed head, then one line per TOOL_COMMANDS row in table order, then a fixed tail covering ROM
 * loading, number syntax and exit statuses.
 */
#include "tools/vandrel_tool/tool_help.h"

#include <cstdio>

#include "tools/vandrel_tool/tool_command.h"

namespace {

const char TOOL_HELP_START[] = "Usage: vandrel-tool COMMAND ARGUMENTS [OPTIONS]\n"
                               "\n"
                               "Vandrel's relative search, hex view and tile viewer from a shell.\n"
                               "\n"
                               "Commands:\n";

const char TOOL_HELP_END[] =
    "\n"
    "'vandrel-tool COMMAND --help' tells the options of one command.\n"
    "\n"
    "ROM files load as in Vandrel: any file up to 4 GiB, read whole. An interleaved\n"
    "Genesis image is reported on standard error and used as it is, unless --deinterleave\n"
    "is given: then it is converted in memory first (the file is not changed).\n"
    "Numbers are decimal or hexadecimal after 0x (16 or 0x10). Put -- before a TEXT that\n"
    "begins with '-'.\n"
    "\n"
    "Exit status: 0 done, 1 a problem with the input (a file that cannot be read, an offset\n"
    "past the end, no such match), 2 a usage error.\n";

} // namespace

std::string tool_help(ToolCommand command) {
    // Any command with a row gets only its own help. Every other value, COMMAND_NONE included,
    // gets the whole tool's help.
    if (const ToolCommandRow* row = tool_command_row(command)) return row->help;
    std::string help = TOOL_HELP_START;
    for (int k = 0; k < TOOL_COMMAND_COUNT; k++) {
        const std::string call =
            std::string(TOOL_COMMANDS[k]->name) + " " + TOOL_COMMANDS[k]->arguments;
        char line[200];
        // The name and arguments are padded to 24 columns so the summaries line up, for example "
        // hex ROM" followed by spaces. A line longer than the 200-byte buffer is cut.
        std::snprintf(line, sizeof line, "  %-24s %s\n", call.c_str(), TOOL_COMMANDS[k]->summary);
        help += line;
    }
    return help + TOOL_HELP_END;
}
