#pragma once
// Where the resource data file lies: beside the program.
#include <string>

constexpr const char* DATA_FILE_NAME = "Mornu.dat";

// The program's path with its file-name part (behind the last '/' or '\') replaced by
// Mornu.dat; just Mornu.dat for a path without a directory part. Any length.
std::string data_file_path(const std::string& program_path);
