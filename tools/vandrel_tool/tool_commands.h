#pragma once
// The five commands: each loads what it needs, writes its result and returns a ToolExit.
#include <cstdio>

#include "tools/vandrel_tool/tool_options.h"

// Results go to out, warnings and problems to err.
int run_tool_command(const ToolOptions& options, FILE* out, FILE* err);
