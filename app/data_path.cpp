#include "app/data_path.h"

// The build sets it from the install folders it was configured with.
#ifndef VANDREL_INSTALLED_DATA_DIR
#define VANDREL_INSTALLED_DATA_DIR "../share/vandrel"
#endif

const char* const INSTALLED_DATA_DIR = VANDREL_INSTALLED_DATA_DIR;

namespace {

// Everything up to and including the last '/' or '\'; "" when there is none.
std::string directory_part(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

std::string data_file_path(const std::string& program_path) {
    return directory_part(program_path) + DATA_FILE_NAME;
}

std::vector<std::string> data_file_candidates(const std::string& program_path,
                                              const std::string& installed_data_dir) {
    std::vector<std::string> candidates = {data_file_path(program_path)};
    const std::string program_dir = directory_part(program_path);
    if (program_dir.empty() || installed_data_dir.empty()) return candidates;

    std::string data_dir =
        installed_data_dir[0] == '/' ? installed_data_dir : program_dir + installed_data_dir;
    if (data_dir.back() != '/') data_dir += '/';
    candidates.push_back(data_dir + DATA_FILE_NAME);
    return candidates;
}
