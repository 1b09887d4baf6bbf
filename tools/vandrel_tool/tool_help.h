#pragma once
// The texts --help prints.
#include "tools/vandrel_tool/tool_options.h"

// The whole tool's help for COMMAND_NONE, otherwise the command's.
const char* tool_help(ToolCommand command);
