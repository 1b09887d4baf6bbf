/*
 * Builds a table-decoded hex line in two passes. format_hex_line first writes the offset, the hex
 * bytes and a blank-based text column. table_cells then overwrites the cells between the brackets
 * in place, so the layout stays the same.
 */
#include "hexview/hex_table_line.h"

#include <algorithm>
#include <cstring>

#include "hexview/hex_lines.h"
#include "text/table_cells.h"

constexpr uint64_t BYTES_PER_LINE = 16;

void format_hex_table_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                           const TextTable& table) {
    // Passing NO_BASE for every base keeps the first pass from decoding text that is then
    // overwritten.
    format_hex_line(out, out_size, rom, line_index, HexBases{NO_BASE, NO_BASE, NO_BASE});
    char* column = std::strchr(out, '[');
    const uint64_t first = uint64_t(line_index) * BYTES_PER_LINE;
    // The no-file row has no '['. A line at or past the buffer's end keeps its blanks, as for a
    // multiple-of-16 size.
    if (!column || first >= rom.buffer_length) return;
    const size_t length = size_t(std::min<uint64_t>(BYTES_PER_LINE, rom.buffer_length - first));
    // The column's cells lie inside the line format_hex_line wrote; it ends "] ".
    if (size_t(column - out) + 1 + length + 2 >= out_size) return;
    // Both the cell count and all the bytes left in the buffer are passed, so a key can read past
    // the line's 16 bytes.
    table_cells(table, rom.data + first, length, size_t(rom.buffer_length - first),
                reinterpret_cast<uint8_t*>(column + 1));
}
