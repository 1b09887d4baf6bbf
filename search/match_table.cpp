/*
 * Builds the Latin relative search's result lines and serves them to the window's list.
 * format_match_line shows the bytes, the three bases and the bytes decoded through relative_char;
 * add_match stores a record with such a line, and match_list_line hands the lines out, listing a
 * single placeholder row when the table is empty.
 */
#include "search/match_table.h"

#include <cstdio>
#include <cstring>

#include "search/line_writer.h"

// 31 blanks put the mark under the middle of the list's columns.
static const char NO_MATCHES_ROW[] = "                               <No Matches>";
static_assert(sizeof(NO_MATCHES_ROW) - 1 == 43, "placeholder row is 43 characters");

static bool in_range(int byte, int base, int span) {
    // NO_BASE is 256, so an absent base never matches a byte; span is the last index, 25 for 26
    // letters and 8 for the digits 1..9.
    return base <= 255 && byte >= base && byte <= base + span;
}

char relative_char(int byte, int lower_base, int upper_base, int digit_base) {
    // Lower case is tried first, so a byte inside overlapping ranges reads as a lower-case letter.
    // Example: lower base 0x40 turns byte 0x43 into 'd'.
    if (in_range(byte, lower_base, 25)) return static_cast<char>('a' + (byte - lower_base));
    if (in_range(byte, upper_base, 25)) return static_cast<char>('A' + (byte - upper_base));
    if (in_range(byte, digit_base, 8)) return static_cast<char>('1' + (byte - digit_base));
    return '.';
}

static void write_base(LineWriter* line, char name, int base) {
    if (base > 255) {
        line->format("%c=?? ", name);
    } else {
        line->format("%c=%02X ", name, static_cast<unsigned>(base));
    }
}

void format_match_line(char* out, size_t out_size, const RomView& rom, uint32_t offset,
                       int lower_base, int upper_base, int digit_base) {
    constexpr int SHOWN = 8;
    LineWriter line(out, out_size);
    line.format("%06X: ", static_cast<unsigned>(offset));
    for (int k = 0; k < SHOWN; k++) {
        uint64_t position = uint64_t(offset) + k;
        if (position < rom.buffer_length) {
            line.hex_byte(rom.data[position]);
            line.put(' ');
        } else {
            line.put_blanks(3);
        }
    }
    line.put('[');
    for (int k = 0; k < SHOWN; k++) {
        uint64_t position = uint64_t(offset) + k;
        if (position < rom.buffer_length) {
            uint8_t byte = rom.data[position];
            line.put(byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.');
        } else {
            line.put(' ');
        }
    }
    line.put("] ");
    write_base(&line, 'a', lower_base);
    write_base(&line, 'A', upper_base);
    // The digit base is written here rather than through write_base because its entry ends with
    // the opening bracket of the relative text.
    if (digit_base > 255) {
        line.put("1=?? [");
    } else {
        line.format("1=%02X [", static_cast<unsigned>(digit_base));
    }
    for (int k = 0; k < SHOWN; k++) {
        uint64_t position = uint64_t(offset) + k;
        if (position < rom.buffer_length) {
            line.put(relative_char(rom.data[position], lower_base, upper_base, digit_base));
        } else {
            line.put(' ');
        }
    }
    line.put(']');
}

void add_match(MatchTable* table, const RomView& rom, uint32_t offset, int lower_base,
               int upper_base, int digit_base) {
    MATCH* record = &table->matches[table->match_count];
    record->lower_base = lower_base;
    record->upper_base = upper_base;
    record->digit_base = digit_base;
    // Offsets stay below 2 GiB in practice; the hex view reads the field back as unsigned.
    record->offset = static_cast<int32_t>(offset);
    format_match_line(record->line, sizeof record->line, rom, offset, lower_base, upper_base,
                      digit_base);
    table->match_count++;
}

const char* match_list_line(MatchTable* table, int index, int* list_size) {
    if (table->match_count > 0) {
        if (list_size) *list_size = table->match_count;
        // With matches present, an index past match_count gets null instead of an older record.
        if (index < 0 || index >= table->match_count) return nullptr;
        return table->matches[index].line;
    }
    if (list_size) *list_size = 1;
    // An empty table answers every index from 0 upward with the placeholder row.
    if (index < 0) return nullptr;
    // The hex view button recognised the empty list by this mark in the selected record.
    if (index < MAX_MATCHES) table->matches[index].offset = NO_MATCH_OFFSET;
    return NO_MATCHES_ROW;
}
