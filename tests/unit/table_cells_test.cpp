/*
 * Checks how table_cells lays a byte run out as one display cell per byte through a text table,
 * and the code page 437 conversions those cells are built from. cells_of drives every case: it
 * gives table_cells the whole byte vector as the readable length but asks for only `length` cells,
 * so a key may be read past the last cell. Cells start as 0, so a cell that is never written shows
 * up as a NUL in the compared string.
 */
#include "text/table_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/text_table_fixture.h"

namespace {

std::string cells_of(const TextTable& table, const std::vector<uint8_t>& bytes, size_t length) {
    std::vector<uint8_t> cells(length, 0);
    table_cells(table, bytes.data(), length, bytes.size(), cells.data());
    return std::string(cells.begin(), cells.end());
}

TEST(TableCells, OneCellPerByteWhateverTheValues) {
    const TextTable table = table_of("41=A\n42=B\n8140=\xE3\x81\x82\n8141=Z\nA0=the\n"
                                     "C0C1C2=ab\nD0D1=xyz\nE9=\xC3\xA9\n/FF=<end>\n*FE\n");
    struct Case {
        std::vector<uint8_t> bytes;
        std::string cells;
    };
    // Traced: C0C1C2=ab fills its three cells with a, b and then 196, the cell that follows a
    // letter under a longer key. D0D1=xyz has more letters than cells, so its last cell becomes
    // 175, which cells_utf8 shows as ». A byte with no entry, such as 00 or a lone 81, shows '.'.
    const Case cases[] = {
        {{0x41, 0x42, 0x00}, "AB."},
        {{0x81, 0x40, 0x41},
         "\xB1\xC4"
         "A"},                          // あ is not in code page 437
        {{0x81, 0x41, 0x81}, "Z\xC4."}, // 81 alone has no entry
        {{0xA0, 0x41}, "tA"},           // one byte shows the first letter
        {{0xD0, 0xD1, 0x41},
         "x\xAF"
         "A"}, // xyz cut: x then »
        {{0xC0, 0xC1, 0xC2, 0x42},
         "ab\xC4"
         "B"},
        {{0xFF, 0xFE, 0xE9}, "\xFE\xAA\x82"}, // end, line break, é
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells_of(table, c.bytes, c.bytes.size()), c.cells);
    }
    // A key running past the last cell is laid out as if the cells went on.
    EXPECT_EQ(cells_of(table, {0x41, 0xC0, 0xC1, 0xC2}, 2), "Aa");
    // D0 alone matches nothing because its key also needs D1, which is not among the bytes at all,
    // so the cell falls back to '.'.
    EXPECT_EQ(cells_of(table, {0x41, 0xD0}, 2), "A.");
}

TEST(TableCells, CodePage437BothWays) {
    struct Case {
        uint32_t unicode;
        uint8_t cp437;
    };
    const Case cases[] = {{'A', 'A'},  {' ', ' '},    {'~', '~'},    {0xC7, 128}, {0xE9, 130},
                          {0xBB, 175}, {0x2500, 196}, {0x25A0, 254}, {0xA0, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_from_unicode(c.unicode), c.cp437) << c.unicode;
        EXPECT_EQ(unicode_from_cp437(c.cp437), c.unicode) << c.unicode;
    }
    // Characters outside code page 437 map to CELL_MISSING instead of a glyph, and so do newline
    // and 0x7F.
    EXPECT_EQ(cp437_from_unicode(0x3042), CELL_MISSING);
    EXPECT_EQ(cp437_from_unicode('\n'), CELL_MISSING);
    EXPECT_EQ(cp437_from_unicode(0x7F), CELL_MISSING);
    const uint8_t cells[] = {'A', CELL_CUT, CELL_END};
    EXPECT_EQ(cells_utf8(cells, 3), "A\xC2\xBB\xE2\x96\xA0");
}

} // namespace
