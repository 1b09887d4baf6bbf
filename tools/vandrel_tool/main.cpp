// vandrel-tool: the relative search, hex view and tile viewer of Vandrel from a shell.
#include <cstdio>
#include <string>

#include "tools/vandrel_tool/tool_command.h"
#include "tools/vandrel_tool/tool_help.h"

int main(int argc, char** argv) {
    ToolOptions options;
    DeclaredCommand declared;
    std::string error;
    if (!parse_tool_command_line(argc, argv, &options, &declared, &error)) {
        // The command's name goes into the message only when parsing got far enough to know it, so
        // the message reads "vandrel-tool search: ..." or "vandrel-tool: ...".
        const std::string command =
            options.command == COMMAND_NONE ? "" : std::string(" ") + command_name(options.command);
        std::fprintf(stderr, "vandrel-tool%s: %s\nTry 'vandrel-tool%s --help'.\n", command.c_str(),
                     error.c_str(), command.c_str());
        return TOOL_EXIT_USAGE;
    }
    // Help is answered before run, so a command's checks do not apply with --help.
    if (options.help) {
        std::fputs(tool_help(options.command).c_str(), stdout);
        return TOOL_EXIT_OK;
    }
    return declared.run(stdout, stderr);
}
