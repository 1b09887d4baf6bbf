#pragma once
// vandrel-tool grep: the relative search over files, folders and .zip archives.
#include <cstdio>
#include <string>
#include <vector>

#include "collection/collection_search.h"

// grep's exit statuses.
enum GrepExit {
    GREP_EXIT_MATCH = 0,
    GREP_EXIT_NO_MATCH = 1,
    GREP_EXIT_TROUBLE = 2, // something could not be read (it was reported and passed over)
};

// Searches everything `paths` names with every core. Lines go to out as they come, in the
// order of the paths; problems and notes to err, and a progress line too when err is a
// terminal. A weak text (three or fewer letters, digits or class members) is warned about
// once, first. Returns a GrepExit.
int run_grep(bool weak_text, const GrepSettings& settings, const std::vector<std::string>& paths,
             FILE* out, FILE* err);
