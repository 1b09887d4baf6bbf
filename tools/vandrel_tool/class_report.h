#pragma once
// The widened search on the command line: the search a command's options describe, the Nth
// match, JSON lines and table files.
#include <cstdint>
#include <string>
#include <vector>

#include "rom/rom_view.h"
#include "search/class_lines.h"
#include "search/class_search.h"
#include "tools/vandrel_tool/match_report.h"

// What `search` (and so `grep`), `table` and `hex --match` take beyond the text.
struct ClassOptions {
    std::string kana = "none"; // --kana
    std::string classes_path;  // --classes, empty for none
    std::string units = "8";   // --units
};

// --kana and --units hold words the search knows; false with a usage message otherwise.
bool check_class_options(const ClassOptions& options, std::string* error);

// True when any of the options leaves today's Latin 8-bit search.
bool wants_class_search(const ClassOptions& options);

// The search and its query for a UTF-8 text; false with the reason when the options, the
// class file or the text (not UTF-8) are refused.
bool prepare_text_search(const ClassOptions& options, const std::string& text, ClassSearch* search,
                         ClassQuery* query, std::string* error);

// The same for `values`: whole numbers 0..4294967295, decimal or hex with 0x.
bool prepare_value_search(const std::string& units, const std::vector<std::string>& numbers,
                          ClassSearch* search, ClassQuery* query, std::string* error);

struct FoundClassMatch {
    uint32_t offset;
    std::vector<int32_t> bases;
};

// Match number n (1 for the first), counting past MAX_MATCHES; false when there are fewer,
// *count then saying how many there are.
bool find_nth_class_match(const RomView& rom, const ClassQuery& query, uint64_t n,
                          FoundClassMatch* found, uint64_t* count);

// The lines `search` prints for one image with the widened search, in order, each handed to
// the sink without its line break: class_match_line (class_match_json with output.json) for
// the first MAX_MATCHES matches, or for every one with output.all. *table_full tells that
// more than MAX_MATCHES exist and only the first were listed. The weak-text warning is the
// caller's. Returns the lines.
uint64_t class_search_lines(const RomView& rom, const ClassSearch& search, const ClassQuery& query,
                            const SearchOutput& output, LineSink sink, void* context,
                            bool* table_full);

// {"offset":16,"units":"16be","bases":{"a":null,"ぁ":33439,...},"bytes":"82 B3 ...",
//  "relative_text":"さくら."}: every class of the search under its name, null without a base.
std::string class_match_json(const RomView& rom, uint32_t offset, const ClassSearch& search,
                             const int32_t* bases);

// "HEX=c" lines in UTF-8 for every unit that stands for a character of a class with a base,
// in unit order; the key is the unit's bytes as the ROM holds them (2 hex digits, or 4 for
// 16-bit units: 829F=ぁ big-endian, 9F82=ぁ little-endian). Where classes overlap the
// first class wins, as in decoding.
std::string class_table_text(const ClassSearch& search, const int32_t* bases);

// The hex command's line for the widened search: "%06X: ", 16 hex bytes, "[" the units from
// the line's start plus `parity` (16-bit units; the match's alignment) decoded as UTF-8 "]".
std::string class_hex_line(const RomView& rom, uint32_t line_index, const ClassSearch& search,
                           const int32_t* bases, int parity);
