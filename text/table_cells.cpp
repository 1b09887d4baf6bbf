/*
 * Lays a run of bytes out as one display cell per byte, so a decoded column lines up under its
 * bytes. table_cells walks the bytes with table_match and picks each key's cells by the entry's
 * kind. Text values are split into characters by code_points and mapped to code page 437 by
 * cp437_from_unicode. cells_utf8 maps cells back through unicode_from_cp437 for a terminal.
 */
#include "text/table_cells.h"

#include <vector>

#include "search/utf8_text.h"

namespace {

// The characters of code page 437 codes 128..255, eight a row.
const uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128..135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 136..143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144..151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 152..159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160..167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 168..175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176..183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 184..191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192..199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 200..207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208..215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 216..223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224..231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 232..239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240..247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // 248..255
};

// The Unicode characters of a UTF-8 text the table reader has checked.
std::vector<uint32_t> code_points(const std::string& text) {
    // Decodes by the lead byte alone and trusts the continuation bytes. For example, C3 A9 gives
    // length 2, C3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
    std::vector<uint32_t> codes;
    for (size_t at = 0; at < text.size();) {
        const uint8_t lead = uint8_t(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // The bound on at + k keeps a character cut short at the end of the text from reading past
        // it.
        for (size_t k = 1; k < length && at + k < text.size(); k++)
            code = code << 6 | (uint8_t(text[at + k]) & 0x3F);
        codes.push_back(code);
        at += length;
    }
    return codes;
}

} // namespace

// 32..126 map to themselves. Anything else is a linear search of the 128 high codes, so control
// characters and 127 come out as CELL_MISSING.
uint8_t cp437_from_unicode(uint32_t code) {
    if (code >= 32 && code < 127) return uint8_t(code);
    for (int k = 0; k < 128; k++)
        if (CP437_HIGH[k] == code) return uint8_t(128 + k);
    return CELL_MISSING;
}

uint32_t unicode_from_cp437(uint8_t code) {
    if (code >= 128) return CP437_HIGH[code - 128];
    // Codes below 32 and 127 have no character here and give U+FFFD.
    return code >= 32 && code < 127 ? code : 0xFFFD;
}

void table_cells(const TextTable& table, const uint8_t* bytes, size_t length, size_t available,
                 uint8_t* cells) {
    for (size_t at = 0; at < length;) {
        // Passes available - at rather than length - at, so a key may be matched across the end of
        // the shown cells.
        const TableEntry* entry = table_match(table, bytes + at, available - at);
        if (!entry) {
            cells[at++] = CELL_NO_ENTRY;
            continue;
        }
        const size_t width = entry->key.size();
        std::vector<uint8_t> shown(width, CELL_KEY_REST);
        if (entry->kind == TABLE_END) {
            shown[0] = CELL_END;
        } else if (entry->kind == TABLE_LINE_BREAK) {
            shown[0] = CELL_LINE_BREAK;
        } else {
            const std::vector<uint32_t> codes = code_points(entry->value);
            // A one-byte key never gets CELL_CUT: with width 1 and value "abc", fitting is min(1,
            // 3) = 1 and the cell shows 'a'. With width 2, "abc" shows 'a' then CELL_CUT, and "a"
            // shows 'a' then CELL_KEY_REST.
            const bool cut = codes.size() > width && width > 1;
            const size_t fitting = cut ? width - 1 : std::min(width, codes.size());
            for (size_t k = 0; k < fitting; k++)
                shown[k] = cp437_from_unicode(codes[k]);
            if (cut) shown[width - 1] = CELL_CUT;
        }
        // Stops at length, so a key running past the cells writes only its leading cells and ends
        // the walk.
        for (size_t k = 0; k < width && at < length; k++)
            cells[at++] = shown[k];
    }
}

std::string cells_utf8(const uint8_t* cells, size_t length) {
    std::string text;
    for (size_t k = 0; k < length; k++)
        append_utf8(&text, unicode_from_cp437(cells[k]));
    return text;
}
