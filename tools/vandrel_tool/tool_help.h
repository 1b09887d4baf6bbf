#pragma once
// The texts --help prints.
#include <string>

#include "tools/vandrel_tool/tool_options.h"

// The whole tool's help for COMMAND_NONE, with one line per command of TOOL_COMMANDS;
// otherwise the command's own.
std::string tool_help(ToolCommand command);
