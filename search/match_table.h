#pragma once
// Search results: one record per match with its bases and a finished display line.
#include <cstddef>
#include <cstdint>

#include "rom/rom_view.h"

constexpr int NO_BASE = 256;                  // a class the text has no member of
constexpr int MAX_MATCHES = 1024;
constexpr int32_t NO_MATCH_OFFSET = 0xFFFFFF; // marks the placeholder row of an empty list
constexpr int MATCH_LINE_SIZE = 256;

struct MATCH {
    int32_t lower_base; // byte for 'a': 0..230, or NO_BASE
    int32_t upper_base; // byte for 'A': 0..230, or NO_BASE
    int32_t digit_base; // byte for '1': 0..247, or NO_BASE
    int32_t offset;     // start of the match in the ROM buffer, or NO_MATCH_OFFSET
    char line[MATCH_LINE_SIZE];
};

struct MatchTable {
    MATCH matches[MAX_MATCHES]; // records from match_count on keep older contents
    int match_count;
};

// 'a'.. / 'A'.. / '1'.. through the bases, lower case first, digits last; '.' otherwise.
// A base above 255 is absent.
char relative_char(int byte, int lower_base, int upper_base, int digit_base);

// "%06X: ", eight hex bytes, "[chars] ", the bases, "[relative text]".
// Positions past the end of the buffer are blanks in the byte and character columns.
void format_match_line(char* out, size_t out_size, const RomView& rom, uint32_t offset,
                       int lower_base, int upper_base, int digit_base);

// Stores record match_count (which must be below MAX_MATCHES) with its line.
void add_match(MatchTable* table, const RomView& rom, uint32_t offset, int lower_base,
               int upper_base, int digit_base);

// The result list's lines, in the protocol of Allegro's list getters: a negative index
// asks for the count (stored through list_size when it is not null) and gets null.
// An empty table lists one placeholder row and marks record index with NO_MATCH_OFFSET.
const char* match_list_line(MatchTable* table, int index, int* list_size);
