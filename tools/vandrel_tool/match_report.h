#pragma once
// Matches for the command line: the Nth one past the result list's 1024, and JSON lines.
#include <cstdint>
#include <string>

#include "rom/rom_view.h"
#include "search/relative_search.h"

// Match number n (1 for the first) in the order of the result list, counting on past the
// MAX_MATCHES it keeps. False when there are fewer; *count then says how many there are.
bool find_nth_match(const RomView& rom, const TextAnalysis& analysis, uint64_t n, FoundMatch* found,
                    uint64_t* count);

// text in double quotes, with '"', '\\' and control characters escaped.
std::string json_string(const std::string& text);

// One object without a line break:
// {"offset":16,"lower_base":97,"upper_base":65,"digit_base":null,
//  "bytes":"53 77 6F 72 64 21 00 31","relative_text":"Sword..."}
// The eight bytes and their relative text stop early at the end of the buffer.
std::string match_json(const RomView& rom, uint32_t offset, const MatchBases& bases);

// How `search` prints its matches.
struct SearchOutput {
    bool all;  // every match, not only the first MAX_MATCHES
    bool json; // match_json objects instead of the result list's lines
};

struct MatchTable;
typedef void (*LineSink)(void* context, const std::string& line);

// The lines `search` prints for one image, in order, each handed to the sink without its line
// break: without `all` the result list that the program's search fills (table is its room),
// with `all` every match as it is found. *table_full tells that more than MAX_MATCHES exist
// and only the first were listed. The weak-text warning is the caller's. Returns the lines.
uint64_t search_image_lines(const RomView& rom, const std::string& text, const SearchOutput& output,
                            MatchTable* table, LineSink sink, void* context, bool* table_full);
