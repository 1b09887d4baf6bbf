#pragma once
// The display lines built a second way, character by character from the rules for each
// column, to hold the formatters' output against.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rom/rom_view.h"

// The relative-text rule: lower case first, then upper case, then digits; a base above
// 255 stands for no base.
inline char reference_relative_char(int byte, int lower_base, int upper_base, int digit_base) {
    if (lower_base <= 255 && byte >= lower_base && byte - lower_base <= 25)
        return char('a' + byte - lower_base);
    if (upper_base <= 255 && byte >= upper_base && byte - upper_base <= 25)
        return char('A' + byte - upper_base);
    if (digit_base <= 255 && byte >= digit_base && byte - digit_base <= 8)
        return char('1' + byte - digit_base);
    return '.';
}

// Bytes at or past the end of the buffer exist nowhere: -1.
inline int reference_byte(const RomView& rom, uint64_t position) {
    return position < rom.buffer_length ? rom.data[position] : -1;
}

inline std::string reference_hex_offset(uint64_t offset) {
    char digits[32];
    snprintf(digits, sizeof digits, "%06llX: ", static_cast<unsigned long long>(offset));
    return digits;
}

inline std::string reference_base(const char* name, int base) {
    if (base > 255) return std::string(name) + "=??";
    char digits[8];
    snprintf(digits, sizeof digits, "%s=%02X", name, unsigned(base));
    return digits;
}

// Offset, eight bytes in hex, "[chars] ", the three bases, "[relative text]".
inline std::string reference_match_line(const RomView& rom, uint32_t offset, int lower_base,
                                        int upper_base, int digit_base) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string hex, chars, relative;
    for (uint64_t position = offset; position < uint64_t(offset) + 8; position++) {
        int byte = reference_byte(rom, position);
        if (byte < 0) {
            hex += "   ";
            chars += ' ';
            relative += ' ';
            continue;
        }
        hex += HEX[byte / 16];
        hex += HEX[byte % 16];
        hex += ' ';
        chars += byte >= 0x20 && byte <= 0x7E ? char(byte) : '.';
        relative += reference_relative_char(byte, lower_base, upper_base, digit_base);
    }
    return reference_hex_offset(offset) + hex + "[" + chars + "] " +
           reference_base("a", lower_base) + " " + reference_base("A", upper_base) + " " +
           reference_base("1", digit_base) + " [" + relative + "]";
}

// Offset, sixteen bytes in hex, "[relative text] "; the placeholder row without an image.
inline std::string reference_hex_line(const RomView& rom, uint32_t line_index, int lower_base,
                                      int upper_base, int digit_base) {
    if (rom.size == 0) return std::string(24, ' ') + "<No File Loaded>";
    static const char HEX[] = "0123456789ABCDEF";
    const uint64_t first = uint64_t(line_index) * 16;
    std::string hex, relative;
    for (uint64_t position = first; position < first + 16; position++) {
        int byte = reference_byte(rom, position);
        if (byte < 0) {
            hex += "   ";
            relative += ' ';
            continue;
        }
        hex += HEX[byte / 16];
        hex += HEX[byte % 16];
        hex += ' ';
        relative += reference_relative_char(byte, lower_base, upper_base, digit_base);
    }
    return reference_hex_offset(first) + hex + "[" + relative + "] ";
}
