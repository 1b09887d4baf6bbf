#pragma once
// Where the resource data file lies: beside the program (the build folder, or a copy of
// both), or in the data folder of the installed layout.
#include <string>
#include <vector>

constexpr const char* DATA_FILE_NAME = "Mornu.dat";

// The program's path with its file-name part (behind the last '/' or '\') replaced by
// Mornu.dat; just Mornu.dat for a path without a directory part. Any length.
std::string data_file_path(const std::string& program_path);

// The data folder of the installed layout seen from the folder of the installed programs,
// "../share/vandrel" for bin/ and share/vandrel/ under one prefix.
extern const char* const INSTALLED_DATA_DIR;

// The places to try, in order: beside the program, then `installed_data_dir` (relative to the
// program's folder unless it starts with '/'). A program path without a directory part has
// only the first.
std::vector<std::string> data_file_candidates(const std::string& program_path,
                                              const std::string& installed_data_dir);
