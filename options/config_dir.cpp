/*
 * Works out and remembers the directory that holds the settings and options files.
 * config_directory derives it from how the program was started and the environment values passed
 * in, and make_config_directory creates it. set_config_directory stores it in this file's shared
 * state, which config_file_path and options_file_path put in front of file names. Until it is set,
 * that state is "" and names stay relative.
 */
#include "options/config_dir.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "options/options_file.h"

namespace {

std::string chosen_directory;

bool is_directory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::string config_directory(StartedFrom started_from, const char* xdg_config_home,
                             const char* home) {
    if (started_from == StartedFrom::shell) return "";
    std::string base;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls through to HOME.
    if (xdg_config_home && xdg_config_home[0] == '/')
        base = xdg_config_home;
    else if (home && home[0] != '\0')
        base = std::string(home) + (home[std::strlen(home) - 1] == '/' ? "" : "/") + ".config";
    else
        return "";
    if (base.back() != '/') base += '/';
    return base + "vandrel/";
}

bool make_config_directory(const std::string& directory, std::string* error) {
    if (directory.empty()) return true;
    // Each parent in turn from the top, then the directory itself.
    size_t end = 0;
    // Each pass cuts the path at the next '/': "/x/y/" gives "/x" then "/x/y", and "x/y" gives "x"
    // then "x/y". A part that already exists (EEXIST) is passed over.
    do {
        end = directory.find('/', end + 1);
        const std::string part = directory.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "Cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    } while (end != std::string::npos && end + 1 < directory.size());
    // EEXIST also comes from a plain file of that name, so the result must be confirmed as a
    // directory.
    if (!is_directory(directory)) {
        *error = "Not a folder: " + directory;
        return false;
    }
    return true;
}

void set_config_directory(const std::string& directory) {
    chosen_directory = directory;
    // The trailing '/' lets the path functions join names by plain concatenation.
    if (!chosen_directory.empty() && chosen_directory.back() != '/') chosen_directory += '/';
}

const std::string& current_config_directory() {
    return chosen_directory;
}

std::string config_file_path(const std::string& file_name) {
    return chosen_directory + file_name;
}

std::string options_file_path() {
    return chosen_directory + OPTIONS_FILE_NAME;
}
