/*
 * Reads a class file of at most 1 MiB and parses it, prefixing either step's error with the path.
 */
#include "search/char_classes.h"

#include "fileio/file_io.h"

bool load_class_file(const std::string& path, std::vector<CharClass>* classes, std::string* error) {
    constexpr size_t MAX_CLASS_FILE_SIZE = 1 << 20;
    std::string bytes, problem;
    if (!read_whole_file(path, MAX_CLASS_FILE_SIZE, &bytes, &problem) ||
        !parse_class_file(bytes, classes, &problem)) {
        *error = path + ": " + problem;
        return false;
    }
    return true;
}
