/*
 * Turns the loader's status and errno into user-facing messages, and holds the file-level helpers
 * the commands share.
 */
#include "tools/vandrel_tool/rom_input.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "fileio/file_io.h"

std::string load_problem_text(LoadStatus status, int error_number, bool is_directory) {
    switch (status) {
    case LOAD_OK:
        return "";
    case LOAD_EMPTY:
        // The loader tells a missing file and an empty one apart only through errno.
        if (error_number == ENOENT || error_number == ENOTDIR) return "no such file";
        // Any other errno shows its system text, for example "cannot read: " followed by
        // strerror(EACCES).
        if (error_number != 0) return std::string("cannot read: ") + std::strerror(error_number);
        return "the file is empty (0 bytes)";
    case LOAD_NOT_A_FILE:
        return is_directory ? "is a directory, not a ROM file" : "not a regular file";
    case LOAD_TOO_LARGE:
        return "the file is 4 GiB or larger, more than a ROM image can hold";
    case LOAD_CANNOT_OPEN:
        return std::string("cannot open for reading: ") + std::strerror(error_number);
    case LOAD_NO_MEMORY:
        return "not enough memory to load the whole file";
    case LOAD_SHORT_READ:
        return "could not read the whole file (did it change meanwhile?)";
    }
    // Reached only for a status value outside the listed cases.
    return "cannot be loaded";
}

bool load_tool_rom(const std::string& path, RomImage* image, std::string* problem) {
    // Cleared first so that a value left over from earlier calls is not mistaken for the loader's
    // own.
    errno = 0;
    LoadStatus status = load_rom_file(path.c_str(), image);
    // Captured at once, before stat can change errno.
    int error_number = errno;
    if (status == LOAD_OK) return true;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    // stat finding the file means an empty result is a genuinely empty file, so errno is dropped
    // to select "the file is empty" instead of a read error.
    if (status == LOAD_EMPTY && exists) error_number = 0;
    *problem = load_problem_text(status, error_number, exists && S_ISDIR(info.st_mode));
    return false;
}

bool is_same_file(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    // The same device and inode mean the same file. stat follows symbolic links, and hard links
    // share an inode.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool write_whole_file(const std::string& path, const void* data, size_t length,
                      std::string* problem) {
    std::string reason;
    if (write_file_atomically(path, data, length, &reason)) return true;
    *problem = "cannot write: " + reason;
    return false;
}
