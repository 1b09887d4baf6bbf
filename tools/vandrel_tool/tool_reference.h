#pragma once
// vandrel-tool described for its manual page and its shell completion, from the one source the
// tool itself runs on: the command table's rows (names, help texts) and each command's options
// as its declare function puts them on CLI11.
#include "manual/program_reference.h"

ProgramReference vandrel_tool_reference();
