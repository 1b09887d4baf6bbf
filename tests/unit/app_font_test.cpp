#include "data/app_font.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

using Rows = std::array<uint8_t, 8>;

Rows rows_of(int code) {
    Rows rows;
    std::memcpy(rows.data(), app_font_glyph(static_cast<unsigned char>(code)), 8);
    return rows;
}

bool is_blank(int code) {
    return rows_of(code) == Rows{};
}

std::string describe(int code) {
    return "code " + std::to_string(code);
}

struct TellingGlyph {
    int code;
    Rows rows;
};

// Glyphs fixed byte for byte: the end-to-end tests and the look of the program depend on them.
const TellingGlyph TELLING_GLYPHS[] = {
    // code  row 0 .. row 7
    {'A', {0x7C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},
    {'0', {0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0x00}},
    {'a', {0x00, 0x7C, 0x06, 0x7E, 0xC6, 0xC6, 0x7E, 0x00}},
    {'g', {0x00, 0x7E, 0xC6, 0xC6, 0xC6, 0x7E, 0x06, 0x7C}},
    {'!', {0x18, 0x18, 0x18, 0x18, 0x18, 0x00, 0x18, 0x00}},
    {176, {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}}, // light shade
    {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}}, // single horizontal line
    {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // full block
    {254, {0x00, 0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x00, 0x00}}, // small square
};

TEST(AppFont, TellingGlyphsMatchByteForByte) {
    for (const TellingGlyph& glyph : TELLING_GLYPHS)
        EXPECT_EQ(rows_of(glyph.code), glyph.rows) << describe(glyph.code);
}

TEST(AppFont, SpaceAndNoBreakSpaceAreBlank) {
    EXPECT_TRUE(is_blank(32));
    EXPECT_TRUE(is_blank(255));
}

// Screen text is read back by matching cells against the table, so every printable ASCII
// glyph must be unique.
TEST(AppFont, PrintableAsciiGlyphsAreDistinctAndVisible) {
    for (int code = 33; code <= 126; ++code) {
        EXPECT_FALSE(is_blank(code)) << describe(code);
        for (int other = code + 1; other <= 126; ++other)
            EXPECT_NE(rows_of(code), rows_of(other)) << describe(code) << " and " << other;
    }
}

TEST(AppFont, UpperHalfGlyphsDifferFromAsciiAndBlank) {
    for (int code = 127; code <= 254; ++code) {
        EXPECT_FALSE(is_blank(code)) << describe(code);
        for (int ascii = 33; ascii <= 126; ++ascii)
            EXPECT_NE(rows_of(code), rows_of(ascii)) << describe(code) << " looks like " << ascii;
    }
}

TEST(AppFont, AsciiRowSevenOnlyForDescendersAndListedMarks) {
    const std::string row_seven_users = "gjpqy,;/\\<>_";
    for (int code = 33; code <= 126; ++code) {
        const bool uses_row_seven = rows_of(code)[7] != 0;
        const bool may = row_seven_users.find(static_cast<char>(code)) != std::string::npos;
        EXPECT_EQ(uses_row_seven, may) << describe(code) << " '" << static_cast<char>(code) << "'";
    }
}

TEST(AppFont, UpperHalfRowSevenOnlyForCedillasDescendersAndGraphics) {
    // Ç ç ÿ ƒ ß µ φ, the two integral halves; 176..223 are shades, lines and blocks.
    const std::set<int> letters_and_integrals = {128, 135, 152, 159, 225, 230, 237, 244, 245};
    for (int code = 128; code <= 254; ++code) {
        if (rows_of(code)[7] == 0 || (code >= 176 && code <= 223)) continue;
        EXPECT_TRUE(letters_and_integrals.count(code)) << describe(code) << " reaches row 7";
    }
}

TEST(AppFont, LettersAndDigitsLeaveColumnSevenBlank) {
    for (int code = 33; code <= 126; ++code) {
        if (!std::isalnum(code)) continue;
        for (uint8_t row : rows_of(code))
            EXPECT_EQ(row & 0x01, 0) << describe(code) << " '" << static_cast<char>(code) << "'";
    }
}

TEST(AppFont, DeleteCodeIsDiagonalStripes) {
    const Rows rows = rows_of(127);
    for (int y = 1; y < 8; ++y) {
        const uint8_t previous = rows[y - 1];
        const uint8_t shifted_left = static_cast<uint8_t>((previous << 1) | (previous >> 7));
        EXPECT_EQ(rows[y], shifted_left) << "row " << y;
    }
    EXPECT_NE(rows[0], 0x00);
    EXPECT_NE(rows[0], 0xFF);
}

// Arms of a box-drawing character: 0 none, 1 single line, 2 double line.
struct BoxGlyph {
    int code;
    int up, down, left, right;
};

const BoxGlyph BOX_GLYPHS[] = {
    // code up down left right
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

// Pixels an arm leaves on its cell edge: a single line at position 4, a double at 3 and 5.
uint8_t edge_mask(int arm) {
    const uint8_t masks[] = {0x00, 0x08, 0x14};
    return masks[arm];
}

uint8_t column_as_byte(const Rows& rows, int bit) {
    uint8_t column = 0;
    for (int y = 0; y < 8; ++y)
        if (rows[y] & (1 << bit)) column |= static_cast<uint8_t>(0x80 >> y);
    return column;
}

// A line that stops short of the edge leaves a gap against the neighbouring cell.
TEST(AppFont, BoxLinesMeetTheCellEdgesWhereTheirArmsPoint) {
    for (const BoxGlyph& box : BOX_GLYPHS) {
        const Rows rows = rows_of(box.code);
        EXPECT_EQ(rows[0], edge_mask(box.up)) << describe(box.code) << " top edge";
        EXPECT_EQ(rows[7], edge_mask(box.down)) << describe(box.code) << " bottom edge";
        EXPECT_EQ(column_as_byte(rows, 7), edge_mask(box.left)) << describe(box.code) << " left";
        EXPECT_EQ(column_as_byte(rows, 0), edge_mask(box.right)) << describe(box.code) << " right";
    }
}

} // namespace
