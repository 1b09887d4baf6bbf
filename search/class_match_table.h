#pragma once
// The window's results of a widened search: up to MAX_MATCHES records, each with one base
// per class and its finished result line.
#include <cstdint>
#include <vector>

#include "search/class_lines.h"
#include "search/match_table.h"
#include "search/relative_search.h"

struct ClassMatchRecord {
    uint32_t offset;
    std::vector<int32_t> bases; // one per class of the search, ABSENT_BASE where none
    char line[MATCH_LINE_SIZE];
};

struct ClassMatchTable {
    ClassSearch search;
    std::vector<ClassMatchRecord> matches;
};

// Empties the table and fills it with the first MAX_MATCHES matches of the query, with the
// notices of the Latin search: the weak-text warning first, the full table when a 1025th
// match exists. The notices may be null.
void class_search_into_table(const RomView& rom, const ClassSearch& search, const ClassQuery& query,
                             ClassMatchTable* table, const SearchNotices& notices);
