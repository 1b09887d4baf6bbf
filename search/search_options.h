#pragma once
// The window's search options (width, kana order, class file, number runs), kept in the
// options file under "search.*", and the search they make of the text typed.
#include <string>

#include "options/options_file.h"
#include "search/class_lines.h"
#include "search/class_search.h"

struct SearchOptions {
    UnitWidth units = UNITS_8;
    KanaOrder kana = KANA_NONE;
    std::string classes_path; // empty: no class file
    bool numbers = false;     // the text is a run of numbers separated by blanks
};

// Today's search: Latin classes in 8-bit units; the window then runs it unchanged.
bool is_default_search(const SearchOptions& options);

// Keys search.units (8, 16le, 16be), search.kana (none, gojuon, jis), search.classes (a
// path) and search.numbers (0, 1); a missing or unknown value keeps the default.
SearchOptions search_options_from(const OptionsFile& file);
void store_search_options(const SearchOptions& options, OptionsFile* file);

// The search that the options make of the text typed in the window. The text is typed in
// the window's code page: with a kana order, or a class file that holds kana, it is read
// as romaji (romaji_to_kana); otherwise each byte stands for itself. With numbers it is
// whole numbers separated by blanks. False with two alert lines when the class file or
// the numbers are refused.
bool window_search(const SearchOptions& options, const char* typed, ClassSearch* search,
                   ClassQuery* query, std::string* problem_line1, std::string* problem_line2);
