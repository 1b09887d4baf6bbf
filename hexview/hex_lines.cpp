#include "hexview/hex_lines.h"

#include "search/line_writer.h"

constexpr int BYTES_PER_LINE = 16;

// 24 blanks put the mark under the middle of the list's columns.
static const char NO_FILE_ROW[] = "                        <No File Loaded>";
static_assert(sizeof(NO_FILE_ROW) - 1 == 40, "no-file row is 40 characters");

int hex_line_count(uint32_t rom_size) {
    if (rom_size == 0) return 1;
    // The last line starts at the largest multiple of 16 not above rom_size, so a
    // size that is a multiple of 16 gets a line lying wholly past the file.
    return static_cast<int>(rom_size / BYTES_PER_LINE + 1);
}

void format_hex_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                     const HexBases& bases) {
    LineWriter line(out, out_size);
    if (rom.size == 0) {
        line.put(NO_FILE_ROW);
        return;
    }
    uint64_t first = uint64_t(line_index) * BYTES_PER_LINE;
    line.format("%06llX: ", static_cast<unsigned long long>(first));
    for (int k = 0; k < BYTES_PER_LINE; k++) {
        if (first + k < rom.buffer_length) {
            line.hex_byte(rom.data[first + k]);
            line.put(' ');
        } else {
            line.put_blanks(3);
        }
    }
    line.put('[');
    for (int k = 0; k < BYTES_PER_LINE; k++) {
        if (first + k < rom.buffer_length) {
            line.put(relative_char(rom.data[first + k], bases.lower_base, bases.upper_base,
                                   bases.digit_base));
        } else {
            line.put(' ');
        }
    }
    line.put("] ");
}

HexOpening hex_opening(const MatchTable& table, int selected_result) {
    HexOpening opening = {false, {NO_BASE, NO_BASE, NO_BASE}, 0};
    // A selection at or past match_count is a record left from an earlier, longer search.
    if (table.match_count <= 0 || selected_result < 0 || selected_result >= table.match_count)
        return opening;
    const MATCH& record = table.matches[selected_result];
    opening.has_result = true;
    opening.bases = {record.lower_base, record.upper_base, record.digit_base};
    opening.selected_line = static_cast<int>(static_cast<uint32_t>(record.offset) / 16);
    return opening;
}
