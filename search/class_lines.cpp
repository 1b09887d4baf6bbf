/*
 * Turns one match of the widened search back into text: each unit read from the image maps to a
 * character through a class whose base and range cover it, or to a number for a number run.
 * class_match_line builds the command-line line with UTF-8 text. format_romaji_match_line and
 * format_romaji_hex_line build the window's fixed-column lines with romaji. They share
 * put_bytes_and_chars and read the bases a scan produced, one per class in the order of
 * search.set.
 */
#include "search/class_lines.h"

#include <cstdio>

#include "hexview/hex_lines.h"
#include "search/line_writer.h"
#include "search/romaji.h"
#include "search/utf8_text.h"

ClassSearch text_search(const ClassSet& set, UnitWidth units) {
    return {set, units, false, 0};
}

ClassSearch number_search(uint32_t first_number, UnitWidth units) {
    return {ClassSet{}, units, true, first_number};
}

size_t base_count(const ClassSearch& search) {
    return search.numbers ? 1 : search.set.classes.size();
}

std::string base_name(const ClassSearch& search, size_t k) {
    return search.numbers ? std::to_string(search.first_number) : class_name(search.set.classes[k]);
}

std::string base_tag(const ClassSearch& search, size_t k) {
    return search.numbers ? "#" : search.set.classes[k].tag;
}

// Classes are tried in set order and the first whose range base .. base + size - 1 holds the unit
// wins, so overlapping ranges decode through the earlier class. Example: bases 0x40 and 0x41, unit
// 0x45 gives the first class's chars[5].
uint32_t decode_unit(const ClassSearch& search, const int32_t* bases, int unit) {
    for (size_t k = 0; k < search.set.classes.size(); k++) {
        const std::vector<uint32_t>& chars = search.set.classes[k].chars;
        if (bases[k] == ABSENT_BASE || unit < bases[k]) continue;
        if (size_t(unit - bases[k]) < chars.size()) return chars[unit - bases[k]];
    }
    return 0;
}

std::vector<uint64_t> shown_units(const RomView& rom, uint64_t first, int bytes, UnitWidth units) {
    std::vector<uint64_t> starts;
    const int width = unit_bytes(units);
    // Only whole units are listed: with 16-bit units, first 10 and 8 bytes give starts 10, 12, 14
    // and 16, and 18 is left out because it would reach past byte 17.
    for (uint64_t at = first; at + width <= first + bytes; at += width)
        if (at + width <= rom.buffer_length) starts.push_back(at);
    return starts;
}

std::string decoded_text(const RomView& rom, uint64_t at, int bytes, const ClassSearch& search,
                         const int32_t* bases) {
    std::string text;
    for (uint64_t start : shown_units(rom, at, bytes, search.units)) {
        int unit = read_unit(rom.data, start, search.units);
        if (search.numbers) {
            if (!text.empty()) text += ' ';
            // The base stands for first_number, so a unit reads back as first_number plus its
            // distance from the base, summed in 64 bits so a negative distance cannot wrap.
            // Example: first number 100, base 0x30, unit 0x2E gives 98.
            text += std::to_string(int64_t(search.first_number) + unit - bases[0]);
            continue;
        }
        uint32_t c = decode_unit(search, bases, unit);
        if (c == 0)
            text += '.';
        else
            append_utf8(&text, c);
    }
    return text;
}

static void put_bytes_and_chars(LineWriter* line, const RomView& rom, uint32_t offset) {
    constexpr int SHOWN = 8;
    line->format("%06X: ", static_cast<unsigned>(offset));
    for (int k = 0; k < SHOWN; k++) {
        uint64_t position = uint64_t(offset) + k;
        if (position < rom.buffer_length) {
            line->hex_byte(rom.data[position]);
            line->put(' ');
        } else {
            line->put_blanks(3);
        }
    }
    line->put('[');
    for (int k = 0; k < SHOWN; k++) {
        uint64_t position = uint64_t(offset) + k;
        uint8_t byte = position < rom.buffer_length ? rom.data[position] : ' ';
        line->put(byte >= 0x20 && byte <= 0x7E ? char(byte) : '.');
    }
    line->put("] ");
}

static std::string hex_base(const ClassSearch& search, int32_t base) {
    char digits[8];
    std::snprintf(digits, sizeof digits, search.units == UNITS_8 ? "%02X" : "%04X",
                  static_cast<unsigned>(base));
    return digits;
}

std::string class_match_line(const RomView& rom, uint32_t offset, const ClassSearch& search,
                             const int32_t* bases) {
    // The prefix is 43 characters (8 for the offset, 24 for the bytes, 11 for the bracketed
    // characters and the blank), well inside 64.
    char head[64];
    LineWriter line(head, sizeof head);
    put_bytes_and_chars(&line, rom, offset);
    std::string text = head;
    for (size_t k = 0; k < base_count(search); k++) {
        if (bases[k] != ABSENT_BASE)
            text += base_name(search, k) + "=" + hex_base(search, bases[k]) + " ";
    }
    return text + "[" + decoded_text(rom, offset, 8, search, bases) + "]";
}

std::string romaji_text(const RomView& rom, uint64_t at, int bytes, const ClassSearch& search,
                        const int32_t* bases, int width) {
    // Each unit becomes a code point the romaji writer knows: kana stay kana, printable
    // ASCII stays, a unit of no class is '.', anything else '?'.
    std::vector<uint32_t> text;
    for (uint64_t start : shown_units(rom, at, bytes, search.units)) {
        int unit = read_unit(rom.data, start, search.units);
        // A number run has no characters to show, so each of its units appears as '.'.
        uint32_t c = search.numbers ? 0 : decode_unit(search, bases, unit);
        if (c == 0)
            c = '.';
        else if (!is_romaji_kana(c) && (c < 0x20 || c > 0x7E))
            c = '?';
        text.push_back(c);
    }
    // Whole syllables only: drop units from the end until the rest fits with its mark.
    std::string romaji = kana_to_romaji(text);
    if (int(romaji.size()) <= width) return romaji;
    // The cut aims at width - 1 so that the '>' still fits; if every unit is dropped the result is
    // only ">".
    while (!text.empty()) {
        text.pop_back();
        romaji = kana_to_romaji(text);
        if (int(romaji.size()) <= width - 1) break;
    }
    return romaji + ">";
}

void format_romaji_match_line(char* out, size_t out_size, const RomView& rom, uint32_t offset,
                              const ClassSearch& search, const int32_t* bases) {
    constexpr size_t BASES_WIDTH = 15; // columns 43..57, as "a=XX A=XX 1=XX "
    LineWriter line(out, out_size);
    put_bytes_and_chars(&line, rom, offset);
    std::string shown;
    bool left_out = false;
    for (size_t k = 0; k < base_count(search); k++) {
        if (bases[k] == ABSENT_BASE) continue;
        std::string entry = base_tag(search, k) + "=" + hex_base(search, bases[k]) + " ";
        // Entries are taken in class order while they fit; one that does not is skipped, but a
        // later, shorter tag may still fit.
        if (shown.size() + entry.size() <= BASES_WIDTH)
            shown += entry;
        else
            left_out = true;
    }
    // The '+' takes a free column when one is left, else replaces the final blank. Example: 8-bit
    // entries of five characters fit three, exactly 15, so a fourth base turns the last blank into
    // '+'; 16-bit entries of seven fit two, 14, and '+' is appended.
    if (left_out && shown.size() < BASES_WIDTH)
        shown += "+";
    else if (left_out)
        shown.back() = '+';
    // Padding to 15 keeps the text's '[' at column 58 whatever the bases were.
    shown.resize(BASES_WIDTH, ' ');
    line.put(shown.c_str());
    line.put('[');
    line.put(romaji_text(rom, offset, 8, search, bases, ROMAJI_TEXT_WIDTH).c_str());
    line.put(']');
}

void format_romaji_hex_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                            const ClassSearch& search, const int32_t* bases, int parity) {
    constexpr int BYTES_PER_LINE = 16;
    constexpr size_t TEXT_COLUMN = 57; // after "%06X: ", 16 bytes and '['
    // The offset and bytes exactly as the Latin hex line has them.
    char plain[HEX_LINE_SIZE];
    format_hex_line(plain, sizeof plain, rom, line_index, HexBases{NO_BASE, NO_BASE, NO_BASE});
    // Cutting the Latin line after its '[' keeps its offset and bytes and drops its own text.
    plain[TEXT_COLUMN] = '\0';
    // 8-bit units start at every byte, so only 16-bit units need the match's alignment; with odd
    // parity the line's last unit takes the first byte of the next line.
    const int skip = search.units == UNITS_8 ? 0 : parity & 1;
    std::string text = romaji_text(rom, uint64_t(line_index) * BYTES_PER_LINE + skip,
                                   BYTES_PER_LINE, search, bases, 16);
    text.resize(16, ' ');
    LineWriter line(out, out_size);
    line.put(plain);
    line.put(text.c_str());
    line.put("] ");
}
