/*
 * Checks the one-line text a match is shown as. The line gives the offset in six hex digits, the
 * unit bytes in hex and as printable ASCII, each known base as class name = hex, and then the
 * bytes decoded through those bases. Bases come as an array with one entry per class, and X marks
 * the classes the match leaves open.
 */
#include "search/class_lines.h"

#include <gtest/gtest.h>

#include "search/match_table.h"
#include "tests/unit/exact_buffer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t X = ABSENT_BASE;

// "さくら。" in Shift-JIS big-endian at offset 1, then "HP" in ASCII.
const std::vector<uint8_t> SJIS = {0x00, 0x82, 0xB3, 0x82, 0xAD, 0x82, 0xE7,
                                   0x81, 0x42, 0x48, 0x50};

TEST(ClassLines, ToolLineNamesEachBaseAndDecodesKana) {
    ExactBuffer image(SJIS);
    ClassSearch search = text_search(build_class_set(KANA_JIS, {}), UNITS_16BE);
    const int32_t bases[] = {X, X, X, 0x829F, X};
    // Only the hiragana base is known, so 82 B3, 82 AD and 82 E7 decode as さくら, and 81 42, outside
    // every class, as '.'. In the ASCII column only 0x42 prints.
    EXPECT_EQ(class_match_line(image.view(), 1, search, bases),
              "000001: 82 B3 82 AD 82 E7 81 42 [.......B] ぁ=829F [さくら.]");
    // The last unit is cut by the end of the buffer: three bytes, one unit.
    EXPECT_EQ(decoded_text(image.view(), 8, 3, search, bases), ".");
}

TEST(ClassLines, NumberRunsShowTheNumbersTheUnitsStandFor) {
    const std::vector<uint8_t> prices = {0x0F, 0x19, 0x28, 0x69, 0x00};
    ExactBuffer image(prices);
    // The single base says 0x0F stands for 10, so each unit u reads as u - 0x0F + 10: 0x19 is 20,
    // 0x28 is 35, 0x69 is 100 and 0x00 is -5. Spaces pad the five bytes to the width of eight in
    // both the hex and ASCII columns.
    ClassSearch search = number_search(10, UNITS_8);
    const int32_t bases[] = {0x0F};
    EXPECT_EQ(class_match_line(image.view(), 0, search, bases),
              "000000: 0F 19 28 69 00          [..(i.   ] 10=0F [10 20 35 100 -5]");
}

TEST(ClassLines, WindowLineKeepsTheColumnsAndShowsRomaji) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        KanaOrder kana;
        UnitWidth units;
        std::vector<int32_t> bases;
        const char* line;
    } cases[] = {
        {"16-bit kana: both bases fit", SJIS, KANA_JIS, UNITS_16BE, {X, X, X, 0x829F, 0x8340},
         "000001: 82 B3 82 AD 82 E7 81 42 [.......B] h=829F k=8340  [sakura.]"},
        {"8-bit gojuon, cut after a whole syllable",
         {0x1B, 0x21, 0x22, 0x1B, 0x21, 0x22, 0x10, 0x11}, KANA_GOJUON, UNITS_8,
         {X, X, X, 0x10, X},
         "000000: 1B 21 22 1B 21 22 10 11 [.!\".!\"..] h=10           [shitsuteshi>]"},
        {"three 8-bit bases and one left out",
         {0x10, 0x40, 0x61, 0x31, 0x00, 0x00, 0x00, 0x00}, KANA_GOJUON, UNITS_8,
         {0x61, 0x41, 0x31, 0x10, X},
         "000000: 10 40 61 31 00 00 00 00 [.@a1....] a=61 A=41 1=31+[a.a1....]"},
    };
    // In the last case only three bases fit: '+' shows one more is known, and 0x10 still decodes
    // through it as the syllable a.
    for (const Case& c : cases) {
        ExactBuffer image(c.bytes);
        ClassSearch search = text_search(build_class_set(c.kana, {}), c.units);
        char line[MATCH_LINE_SIZE];
        // The text starts at byte 1 in SJIS and at 0 in the others.
        format_romaji_match_line(line, sizeof line, image.view(), c.bytes == SJIS ? 1 : 0,
                                 search, c.bases.data());
        EXPECT_STREQ(line, c.line) << c.name;
        // Whatever number of bases fits, byte 58 is the opening bracket, so the text column lines
        // up.
        EXPECT_EQ(line[58], '[') << c.name;
    }
}

} // namespace
