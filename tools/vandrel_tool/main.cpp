// vandrel-tool: the relative search, hex view and tile viewer of Vandrel from a shell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/terminal_text.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/tool_command.h"
#include "tools/vandrel_tool/tool_help.h"
#include "tools/vandrel_tool/tool_output.h"

int main(int argc, char** argv) {
    ToolOptions options;
    DeclaredCommand declared;
    std::string error;
    if (!parse_tool_command_line(argc, argv, &options, &declared, &error)) {
        const std::string command =
            options.command == COMMAND_NONE ? "" : std::string(" ") + command_name(options.command);
        // The message may repeat an argument as it was typed.
        std::fprintf(stderr, "vandrel-tool%s: %s\nTry 'vandrel-tool%s --help'.\n", command.c_str(),
                     escape_for_terminal(error).c_str(), command.c_str());
        return TOOL_EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(tool_help(options.command).c_str(), stdout);
        return TOOL_EXIT_OK;
    }
    FILE* out = open_checked_standard_output();
    int status = declared.run(out, stderr);
    // Results printed to standard output are not done until they are out: a full disk behind
    // a redirection is a failure, not a success.
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    if (!flushed && status == TOOL_EXIT_OK) {
        const int reason = standard_output_error() != 0 ? standard_output_error() : EIO;
        report(stderr, "standard output", std::string("cannot write: ") + std::strerror(reason));
        status = TOOL_EXIT_INPUT;
    }
    return status;
}
