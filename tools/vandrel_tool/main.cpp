// vandrel-tool: the relative search, hex view and tile viewer of Vandrel from a shell.
#include <cstdio>
#include <string>

#include "tools/vandrel_tool/tool_commands.h"
#include "tools/vandrel_tool/tool_help.h"
#include "tools/vandrel_tool/tool_options.h"

int main(int argc, char** argv) {
    ToolOptions options;
    std::string error;
    if (!parse_tool_arguments(argc, argv, &options, &error)) {
        const std::string command =
            options.command == COMMAND_NONE ? "" : std::string(" ") + command_name(options.command);
        std::fprintf(stderr, "vandrel-tool%s: %s\nTry 'vandrel-tool%s --help'.\n", command.c_str(),
                     error.c_str(), command.c_str());
        return TOOL_EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(tool_help(options.command), stdout);
        return TOOL_EXIT_OK;
    }
    return run_tool_command(options, stdout, stderr);
}
