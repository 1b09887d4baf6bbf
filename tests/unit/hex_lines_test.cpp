/*
 * Checks the text of one hex-view line, the number of lines an image needs, and the line and bases
 * chosen when a search match is opened. A line holds the offset, sixteen bytes in hex, and their
 * characters decoded relative to three bases; NO_BASE leaves bytes as dots. ExactBuffer supplies
 * the bytes, and its view() can report a file size below the buffer's length. The opening tests
 * share one static MatchTable, which SetUp zeroes and refills before each test.
 */
#include "hexview/hex_lines.h"

#include <gtest/gtest.h>

#include "tests/unit/exact_buffer.h"

#include <cstring>
#include <sys/mman.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const HexBases NO_BASES = {NO_BASE, NO_BASE, NO_BASE};

// format_hex_line fills the fixed HEX_LINE_SIZE array, and the result is copied up to its
// terminating null. Line n shows bytes 16n to 16n+15.
std::string hex_line(const RomView& rom, uint32_t line_index, const HexBases& bases) {
    char line[HEX_LINE_SIZE];
    format_hex_line(line, sizeof line, rom, line_index, bases);
    return line;
}

TEST(FormatHexLine, DecodesThroughTheMatchBases) {
    std::vector<uint8_t> content(0x240, 0);
    const uint8_t at_230[16] = {0x00, 0x00, 0x00, 0x00, 0x36, 0x20, 0x18, 0x1B,
                                0x0D, 0x00, 0x0A, 0x0B, 0x0C, 0x64, 0x65, 0x66};
    std::memcpy(&content[0x230], at_230, sizeof at_230);
    ExactBuffer rom(content);
    std::string line = hex_line(rom.view(), 0x23, {0x0A, 0x24, NO_BASE});
    EXPECT_EQ("000230: 00 00 00 00 36 20 18 1B 0D 00 0A 0B 0C 64 65 66 [....Sword.abc...] ", line);
    // offset 0..7, bytes 8..55, relative text between brackets at 56 and 73, blank at 74.
    ASSERT_EQ(75u, line.size());
    EXPECT_EQ('[', line[56]);
    EXPECT_EQ(']', line[73]);
    EXPECT_EQ(' ', line[74]);
}

TEST(FormatHexLine, WithoutBasesEveryCharacterIsADot) {
    ExactBuffer rom({0x41, 0x61, 0x31, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                     0x90, 0xA0, 0xB0});
    EXPECT_EQ("000000: 41 61 31 00 FF 10 20 30 40 50 60 70 80 90 A0 B0 [................] ",
              hex_line(rom.view(), 0, NO_BASES));
}

TEST(FormatHexLine, BufferEndingMidLineLeavesBlanksInPlace) {
    // 0x13 bytes: the second line holds three of them.
    std::vector<uint8_t> content(0x13, 0x00);
    content[0x10] = 0x0A;
    content[0x11] = 0x24;
    content[0x12] = 0x7F;
    ExactBuffer rom(content);
    std::string line = hex_line(rom.view(), 1, {0x0A, 0x24, NO_BASE});
    EXPECT_EQ("000010: 0A 24 7F " + std::string(13 * 3, ' ') + "[aA." + std::string(13, ' ') + "] ",
              line);
    ASSERT_EQ(75u, line.size());
    EXPECT_EQ('[', line[56]);
    EXPECT_EQ(']', line[73]);
}

TEST(FormatHexLine, LineWhollyPastTheBufferIsBlank) {
    ExactBuffer rom(std::vector<uint8_t>(0x20, 0x11));
    EXPECT_EQ("000020: " + std::string(16 * 3, ' ') + "[" + std::string(16, ' ') + "] ",
              hex_line(rom.view(), 2, {0x11, NO_BASE, NO_BASE}));
}

TEST(FormatHexLine, BytesPastTheFileInsideTheBufferAreShown) {
    std::vector<uint8_t> content(0x20, 0x00);
    content[0x11] = 0x05; // past a 0x11-byte file, inside its 0x20-byte buffer
    ExactBuffer rom(content);
    // view(0x11) reports a 0x11-byte file inside a 0x20-byte buffer. Byte 0x11 is still shown and
    // decoded through the digit base, so the line follows the buffer's length, not the file size.
    EXPECT_EQ("000010: 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 [.5..............] ",
              hex_line(rom.view(0x11), 1, {NO_BASE, NO_BASE, 0x01}));
}

TEST(FormatHexLine, OffsetsPastSixDigitsMoveTheRestRight) {
    ExactBuffer rom({0x00});
    std::string line = hex_line(rom.view(), 0x100000, NO_BASES);
    EXPECT_EQ("1000000: " + std::string(16 * 3, ' ') + "[" + std::string(16, ' ') + "] ", line);
    EXPECT_EQ(76u, line.size());
}

// An image of 4 GiB less one byte, reserved but never made resident: only the pages the
// lines read are touched.
TEST(FormatHexLine, EveryLineOfAnImageUpTo4GiBIsReached) {
    // This is the largest length a uint32_t size can hold. MAP_NORESERVE with anonymous pages lets
    // the zero-filled range exist without committing memory for it.
    const size_t length = 0xFFFFFFFFu;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) GTEST_SKIP() << "cannot reserve 4 GiB of address space";
    uint8_t* data = static_cast<uint8_t*>(mapped);
    std::memcpy(data + 0x80000000u, "Sword", 5);
    std::memcpy(data + 0xFFFFFFF0u, "The last line!!", 15);
    const RomView rom = {data, length, uint32_t(length)};
    // The last line starts at 0xFFFFFFF0, which is index 0x0FFFFFFF, so the count is 0x10000000
    // and still fits in an int.
    const int lines = hex_line_count(rom.size);
    EXPECT_EQ(0x10000000, lines);
    EXPECT_EQ("80000000: 53 77 6F 72 64 00 00 00 00 00 00 00 00 00 00 00 [Sword...........] ",
              hex_line(rom, 0x08000000, {0x61, 0x41, NO_BASE}));
    // The last line holds only 15 bytes, because byte 0xFFFFFFFF lies past the buffer, so the
    // sixteenth slot stays blank. Spaces and '!' are not letters and show as dots.
    EXPECT_EQ("FFFFFFF0: 54 68 65 20 6C 61 73 74 20 6C 69 6E 65 21 21    [The.last.line.. ] ",
              hex_line(rom, uint32_t(lines - 1), {0x61, 0x41, NO_BASE}));
    munmap(mapped, length);
}

TEST(FormatHexLine, NoFileLoaded) {
    // Null data gives a fixed message indented by 24 spaces instead of an offset.
    EXPECT_EQ(std::string(24, ' ') + "<No File Loaded>",
              hex_line(RomView{nullptr, 0, 0}, 0, NO_BASES));
}

TEST(HexLineCount, LastLineStartsAtTheLargestMultipleOfSixteenNotAboveTheSize) {
    struct Case {
        uint32_t rom_size;
        int lines;
    };
    // The count is size / 16 + 1. A line starts at the largest multiple of 16 not above the size,
    // even when that equals the size, so 0x10 gives 2 lines and 0 gives 1.
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {0x0F, 1},
        {0x10, 2},
        {0x20, 3},
        {0x21, 3},
        {0x1000000, 0x100001},
        {0x80000000u, 0x8000001},
        {0xFFFFFFFFu, 0x10000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, hex_line_count(c.rom_size)) << "size " << c.rom_size;
}

class HexOpeningTest : public testing::Test {
  protected:
    void SetUp() override {
        // table is static and shared by every test of the fixture, so each SetUp must clear what
        // the previous test changed.
        std::memset(&table, 0, sizeof table);
        store(0, 0x234, 0x0A, 0x24, NO_BASE);
        store(1, 0xFFFFFF, NO_BASE, 0x30, 0x05);
        store(2, 0x40, 0x11, NO_BASE, NO_BASE); // left from an earlier, longer search
        // Only records 0 and 1 are live, and record 2 must be ignored.
        table.match_count = 2;
    }
    void store(int i, int32_t offset, int lower, int upper, int digit) {
        table.matches[i].offset = offset;
        table.matches[i].lower_base = lower;
        table.matches[i].upper_base = upper;
        table.matches[i].digit_base = digit;
    }
    static MatchTable table;
};
MatchTable HexOpeningTest::table;

TEST_F(HexOpeningTest, SelectsTheLineHoldingTheMatchsFirstByte) {
    HexOpening opening = hex_opening(table, 0);
    EXPECT_TRUE(opening.has_result);
    EXPECT_EQ(0x23, opening.selected_line);
    EXPECT_EQ(0x0A, opening.bases.lower_base);
    EXPECT_EQ(0x24, opening.bases.upper_base);
    EXPECT_EQ(NO_BASE, opening.bases.digit_base);
}

TEST_F(HexOpeningTest, RealMatchAtTheMarkOffsetOpensNormally) {
    HexOpening opening = hex_opening(table, 1);
    EXPECT_TRUE(opening.has_result);
    EXPECT_EQ(0xFFFFF, opening.selected_line);
    EXPECT_EQ(NO_BASE, opening.bases.lower_base);
    EXPECT_EQ(0x30, opening.bases.upper_base);
    EXPECT_EQ(0x05, opening.bases.digit_base);
}

// The record keeps the offset in 32 bits; a match above 2 GiB opens at its own line.
TEST_F(HexOpeningTest, MatchAbove2GiBOpensAtItsLine) {
    store(0, int32_t(0xC0000123u - 0x100000000LL), 0x0A, 0x24, NO_BASE);
    HexOpening opening = hex_opening(table, 0);
    EXPECT_TRUE(opening.has_result);
    EXPECT_EQ(0x0C000012, opening.selected_line);
}

TEST_F(HexOpeningTest, NoResultForEmptyTableOrSelectionOutsideIt) {
    const int outside[] = {-1, 2, 5, MAX_MATCHES};
    for (int selected : outside) {
        HexOpening opening = hex_opening(table, selected);
        EXPECT_FALSE(opening.has_result) << selected;
        EXPECT_EQ(0, opening.selected_line) << selected;
        EXPECT_EQ(NO_BASE, opening.bases.lower_base) << selected;
        EXPECT_EQ(NO_BASE, opening.bases.upper_base) << selected;
        EXPECT_EQ(NO_BASE, opening.bases.digit_base) << selected;
    }
    table.match_count = 0; // record 0 still holds the earlier match
    EXPECT_FALSE(hex_opening(table, 0).has_result);
}

} // namespace
