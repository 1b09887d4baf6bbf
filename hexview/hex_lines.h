#pragma once
// The hex view's lines: 16 bytes each, with their relative text.
#include <cstddef>
#include <cstdint>

#include "rom/rom_view.h"
#include "search/match_table.h"

constexpr int HEX_LINE_SIZE = 96;

struct HexBases {
    int lower_base, upper_base, digit_base; // each 0..255 or NO_BASE
};

// rom_size / 16 + 1 lines for a loaded image, one ("<No File Loaded>") without one.
int hex_line_count(uint32_t rom_size);

// "%06X: ", 16 hex bytes, "[relative text] ". Positions past the end of the buffer
// are blanks. With rom.size 0 the line is 24 blanks and "<No File Loaded>".
void format_hex_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                     const HexBases& bases);

// Where "Hex View" opens: the selected result's bases and line, or no result at all
// (empty table, or a selection left over from a longer earlier search).
struct HexOpening {
    bool has_result;
    HexBases bases;     // all NO_BASE without a result
    int selected_line;  // 0 without a result
};
HexOpening hex_opening(const MatchTable& table, int selected_result);
