#pragma once
// What a list of paths names for a search over a collection: files, the files of folders
// (recursively) and the members of .zip archives, in a fixed order.
#include <cstdint>
#include <string>
#include <vector>

struct CollectionItem {
    std::string path;      // the file, or the archive that holds the member
    bool in_archive;       // a member of the .zip archive at path
    uint64_t member_index; // its index in the archive
    std::string member;    // its name in the archive
};

// Something that could not be walked, for a line "vandrel-tool: PATH: problem".
struct CollectionProblem {
    std::string path;
    std::string problem;
};

// True for a name ending in ".zip", in any case.
bool is_zip_name(const std::string& path);

// Lists the items in the order of the paths; a folder's entries by name (byte order), a
// folder's folders walked where they sort. Symbolic links named in `paths` are followed;
// inside folders, links to files are followed and links to folders are not (no loops).
// A path that names no file, an unreadable folder or archive is a problem; the rest is
// still listed. Inside folders, anything but regular files and folders (pipes, devices,
// sockets) is passed over without a word; named in `paths`, it is a problem.
void list_collection(const std::vector<std::string>& paths, std::vector<CollectionItem>* items,
                     std::vector<CollectionProblem>* problems);
