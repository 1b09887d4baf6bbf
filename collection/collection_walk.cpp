/*
 * Turns a list of paths into search items and problems, in a fixed order. Plain files become one
 * item each. A .zip name is opened, and each of its file members becomes an item. Folders are
 * read, their names sorted and each entry handled in that order, recursing into subfolders. Both
 * outputs are appended to, not cleared.
 */
#include "collection/collection_walk.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "collection/zip_members.h"

namespace {

struct Walk {
    std::vector<CollectionItem>* items;
    std::vector<CollectionProblem>* problems;
};

void add_problem(Walk* walk, const std::string& path, const std::string& problem) {
    walk->problems->push_back({path, problem});
}

// A file named .zip that libzip cannot open becomes a problem; it is not searched as a plain file.
void add_file(Walk* walk, const std::string& path) {
    if (!is_zip_name(path)) {
        walk->items->push_back({path, false, 0, ""});
        return;
    }
    std::vector<ZipMember> members;
    std::string problem;
    if (!list_zip_members(path, &members, &problem)) {
        add_problem(walk, path, problem);
        return;
    }
    for (const ZipMember& member : members)
        walk->items->push_back({path, true, member.index, member.name});
}

// Adds a slash only when needed: "roms" and "roms/" both join "a.bin" as "roms/a.bin".
std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

void add_folder(Walk* walk, const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        add_problem(walk, folder, std::string("cannot read the folder: ") + std::strerror(errno));
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    // Closed before recursing, so at most one folder is held open at a time.
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = joined(folder, name);
        struct stat info;
        // lstat does not follow links, so a link to a folder is neither a folder nor a file here.
        // Only the last branch follows links, and only to regular files.
        if (lstat(path.c_str(), &info) != 0) continue; // gone meanwhile
        if (S_ISDIR(info.st_mode)) {
            add_folder(walk, path);
        } else if (S_ISREG(info.st_mode)) {
            add_file(walk, path);
        } else if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 &&
                   S_ISREG(info.st_mode)) {
            add_file(walk, path);
        }
    }
}

} // namespace

// Compares the last four bytes lowercased, so "GAME.ZIP" counts.
bool is_zip_name(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](char c) { return char(tolower(c)); });
    return end == ".zip";
}

void list_collection(const std::vector<std::string>& paths, std::vector<CollectionItem>* items,
                     std::vector<CollectionProblem>* problems) {
    Walk walk = {items, problems};
    for (const std::string& path : paths) {
        struct stat info;
        // stat follows links named in paths.
        if (stat(path.c_str(), &info) != 0) {
            add_problem(&walk, path,
                        errno == ENOENT || errno == ENOTDIR ? "no such file or folder"
                                                            : std::strerror(errno));
        } else if (S_ISDIR(info.st_mode)) {
            add_folder(&walk, path);
        } else if (S_ISREG(info.st_mode)) {
            add_file(&walk, path);
        } else {
            add_problem(&walk, path, "not a regular file or folder");
        }
    }
}
