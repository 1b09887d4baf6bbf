#pragma once
// A hex view line whose text column is decoded through a table file instead of the match's
// bases: one cell per byte in code page 437 (see text/table_cells.h), so every column stays
// where it is.
#include <cstddef>
#include <cstdint>

#include "rom/rom_view.h"
#include "text/text_table.h"

// The line format_hex_line writes, with the cells of table_cells between the brackets.
// Decoding starts at the line's first byte; keys may run on into the next line's bytes.
void format_hex_table_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                           const TextTable& table);
