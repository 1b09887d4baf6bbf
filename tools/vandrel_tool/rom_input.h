#pragma once
// Files at the edge of vandrel-tool: loading a ROM as the program does, writing results.
#include <cstdint>
#include <cstdio>
#include <string>

#include "rom/rom_loader.h"

// Loads the file with the program's loader (same buffer rule, same limits). On failure
// *problem is what is wrong with it, for a line "vandrel-tool: PATH: problem".
bool load_tool_rom(const std::string& path, RomImage* image, std::string* problem);

// What a failed load means for the user; error_number is errno after the attempt.
std::string load_problem_text(LoadStatus status, int error_number, bool is_directory);

// True when both paths name one existing file (also through links).
bool is_same_file(const std::string& a, const std::string& b);

// Writes length bytes to path through a temporary file beside it, replacing it only when
// complete. False with *problem ("cannot write: REASON") on failure. Commands write their
// results through write_tool_output (tool_output.h), which also takes "-"; this stays for
// callers that need the bytes in a file whatever the name.
bool write_whole_file(const std::string& path, const void* data, size_t length,
                      std::string* problem);
