#include "app/data_path.h"

std::string data_file_path(const std::string& program_path) {
    size_t separator = program_path.find_last_of("/\\");
    std::string directory =
        separator == std::string::npos ? std::string() : program_path.substr(0, separator + 1);
    return directory + DATA_FILE_NAME;
}
