#pragma once
// A bash completion script written from a program's command and option tables: the commands
// after the program's name, each command's options after a '-', the fixed values of options
// that have them (tile formats), file names where files go. It uses the helpers of Debian's
// bash-completion package (_init_completion, _filedir).
#include <string>

#include "manual/program_reference.h"

// The script, ending in the `complete` line that ties it to program.name.
std::string bash_completion(const ProgramReference& program);

// The shell function's name: "_vandrel_tool" for "vandrel-tool".
std::string completion_function_name(const std::string& program_name);
