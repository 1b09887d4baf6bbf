/*
 * Turns option words into values: numbers in decimal or 0x hex with overflow refused, --bases
 * lists, "TEXT:N" for --match, and a tile format name plus size into a TileFormat through the same
 * mode choices the tile format dialog applies. parse_number, parse_bases and
 * tile_format_from_names write their results only on success. The *_argument and check_* helpers
 * build the one-line messages that the declared check functions return.
 */
#include "tools/vandrel_tool/tool_options.h"

#include <cstdio>
#include <cstring>

#include "search/match_table.h"

namespace {

// The tile sizes of the dialog, written width x height as its labels are.
struct TileSizeName {
    const char* name;
    ModeChoice choice;
};
const TileSizeName TILE_SIZE_NAMES[] = {
    // name   choice
    {"8x8", MODE_8X8},
    {"8x16", MODE_8X16},
    {"16x8", MODE_16X8},
    {"16x16", MODE_16X16},
};

// Returns -1 for any character that is not a hex digit, and callers test for that.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool parse_number(const std::string& text, uint64_t* value) {
    // Hex needs at least one character after "0x". A bare "0x" is read as decimal and fails at
    // 'x', "0x1F" gives 31, and an empty text fails.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t radix = hex ? 16 : 10;
    size_t start = hex ? 2 : 0;
    if (text.size() <= start) return false;
    uint64_t result = 0;
    for (size_t i = start; i < text.size(); i++) {
        int digit =
            hex ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return false;
        // This is tested before multiplying. "18446744073709551615" is accepted, and
        // "18446744073709551616" is refused instead of wrapping.
        if (result > (UINT64_MAX - uint64_t(digit)) / radix) return false;
        result = result * radix + uint64_t(digit);
    }
    *value = result;
    return true;
}

bool parse_bases(const std::string& text, MatchBases* bases, std::string* error) {
    MatchBases result = {NO_BASE, NO_BASE, NO_BASE};
    bool seen[3] = {false, false, false};
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int* slot = nullptr;
        int which = -1;
        // Each item must be one key character from a, A or 1, then '='. Anything else leaves slot
        // null and is refused.
        if (item.size() >= 2 && item[1] == '=') {
            switch (item[0]) {
            case 'a':
                which = 0, slot = &result.lower_base;
                break;
            case 'A':
                which = 1, slot = &result.upper_base;
                break;
            case '1':
                which = 2, slot = &result.digit_base;
                break;
            }
        }
        if (!slot) {
            *error = "--bases: '" + item + "' is not a=HH, A=HH or 1=HH";
            return false;
        }
        if (seen[which]) {
            *error = std::string("--bases: ") + item[0] + "= is given twice";
            return false;
        }
        seen[which] = true;
        std::string digits = item.substr(2);
        if (digits == "??") {
            *slot = NO_BASE;
        } else if (digits.size() == 1 && hex_digit(digits[0]) >= 0) {
            *slot = hex_digit(digits[0]);
        } else if (digits.size() == 2 && hex_digit(digits[0]) >= 0 && hex_digit(digits[1]) >= 0) {
            *slot = hex_digit(digits[0]) * 16 + hex_digit(digits[1]);
        } else {
            *error = "--bases: '" + item + "' needs a byte in hex (00..FF) or ??";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *bases = result;
    return true;
}

bool parse_match_option(const std::string& value, std::string* text, uint64_t* number,
                        std::string* error) {
    // The last colon is used, so the text itself may contain colons: "A:B:3" gives text "A:B" and
    // match 3. If what follows the colon is not a number, the whole value is the text: "x:y" gives
    // text "x:y" and match 1. "abc:0" is refused.
    size_t colon = value.rfind(':');
    uint64_t n = 1;
    if (colon != std::string::npos && parse_number(value.substr(colon + 1), &n)) {
        if (n == 0) {
            *error = "--match: matches count from 1";
            return false;
        }
        *text = value.substr(0, colon);
    } else {
        n = 1;
        *text = value;
    }
    *number = n;
    return true;
}

// clang-format off
const TileFormatName TILE_FORMAT_NAMES[TILE_FORMAT_NAME_COUNT] = {
    // name     choice              consoles
    {"1bpp",    MODE_1BPP,    "1-bit fonts of any system: one byte a row of 8 pixels"},
    {"2bpp",    MODE_2BPP,    "2 bits a pixel packed, the leftmost pixel in the top bits"},
    {"4bpp",    MODE_4BPP,    "Sega Genesis / Mega Drive"},
    {"8bpp",    MODE_8BPP,    "one byte a pixel"},
    {"1plane",  MODE_1PLANE,  "the same as 1bpp"},
    {"2planes", MODE_2PLANES, "Game Boy, Super Nintendo 2-bit tiles"},
    {"4planes", MODE_4PLANES, "Sega Master System, Game Gear; with --snes: Super Nintendo 4-bit tiles"},
    {"8planes", MODE_8PLANES, "the same as 8bpp"},
    {"nes",      MODE_NES,           "NES / Famicom 2-bit tiles: 8 bytes of plane 0, then 8 of plane 1"},
    {"2bpp-rev", MODE_2BPP_REVERSED, "Virtual Boy: 2 bits a pixel packed, the low bits the left pixel"},
    {"4bpp-rev", MODE_4BPP_REVERSED, "Game Boy Advance, Nintendo DS: 4 bits a pixel, the low half the left pixel"},
    {"snes3bpp", MODE_SNES_3BPP,     "Super Nintendo 3-bit tiles: planes 0-1 interleaved, then plane 2"},
    {"snes8bpp", MODE_SNES_8BPP,     "Super Nintendo 8-bit tiles: four pairs of interleaved planes"},
};
// clang-format on
static_assert(sizeof(TILE_FORMAT_NAMES) / sizeof(TILE_FORMAT_NAMES[0]) == TILE_FORMAT_NAME_COUNT,
              "one name per depth-and-family button");

bool tile_format_from_names(const std::string& name, const std::string& size, bool snes,
                            TileFormat* format, std::string* error) {
    // One choice per group is marked: a depth or family, a size, and Normal or Snes order.
    // apply_mode_choices applies them to TILE_FORMAT_AT_START.
    bool selected[MODE_CHOICE_COUNT] = {};
    const TileFormatName* found = nullptr;
    for (const TileFormatName& row : TILE_FORMAT_NAMES)
        if (name == row.name) found = &row;
    if (!found) {
        *error = "unknown format '" + name + "' (see --list-formats)";
        return false;
    }
    selected[found->choice] = true;
    // An empty --size means 8x8, so the size error below is only ever given for a size that was
    // typed.
    const std::string wanted = size.empty() ? "8x8" : size;
    bool size_found = false;
    for (const TileSizeName& row : TILE_SIZE_NAMES) {
        if (wanted == row.name) {
            selected[row.choice] = true;
            size_found = true;
        }
    }
    if (!size_found) {
        *error = "unknown tile size '" + size + "': use 8x8, 8x16, 16x8 or 16x16";
        return false;
    }
    selected[snes ? MODE_SNES : MODE_NORMAL] = true;
    *format = apply_mode_choices(TILE_FORMAT_AT_START, selected);
    return true;
}

std::string tile_format_list() {
    std::string list = "Formats (--format NAME), as the tile format dialog names them:\n";
    for (const TileFormatName& row : TILE_FORMAT_NAMES) {
        char line[200];
        // The quoted label is padded to about 20 columns so the console texts start in one column.
        // A 10-character label gets 10 spaces.
        std::snprintf(line, sizeof line, "  %-8s \"%s\"%*s %s\n", row.name,
                      MODE_CHOICES[row.choice].label,
                      int(20 - std::strlen(MODE_CHOICES[row.choice].label)), "", row.consoles);
        list += line;
    }
    list += "Order: Normal, or Snes with --snes (it changes only 4planes).\n"
            "Sizes (--size WxH, width x height in pixels): 8x8 (the default), 8x16, 16x8, "
            "16x16.\n";
    return list;
}

bool number_argument(const char* name, const std::string& text, uint64_t* value,
                     std::string* error) {
    if (parse_number(text, value)) return true;
    *error = std::string(name) + ": '" + text +
             "' is not a number (write it in decimal, or in hex after 0x)";
    return false;
}

bool count_argument(const char* name, const std::string& text, uint64_t* value,
                    std::string* error) {
    if (!number_argument(name, text, value, error)) return false;
    if (*value >= 1) return true;
    *error = std::string(name) + " must be at least 1";
    return false;
}

// The names are joined with "and": {"ROM", "TEXT"} gives "missing ROM and TEXT".
bool check_missing(const std::vector<std::string>& missing, std::string* error) {
    if (missing.empty()) return true;
    *error = "missing";
    for (size_t k = 0; k < missing.size(); k++)
        *error += std::string(k == 0 ? " " : " and ") + missing[k];
    return false;
}

bool check_search_text(const std::string& text, std::string* error) {
    // Allows up to 255 characters and no NUL byte. A NUL would end the text early wherever it is
    // passed on through c_str(), as analyse_text receives it.
    if (text.size() <= 255 && text.find('\0') == std::string::npos) return true;
    *error = "TEXT is longer than 255 characters";
    return false;
}
