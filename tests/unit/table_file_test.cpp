/*
 * Checks table_file_text, which turns a MatchBases triple (byte of 'a', byte of 'A', byte of '1')
 * into table file text. The text has one KEY=letter line per byte, with the key as two upper-case
 * hex digits, the lines sorted by byte and each ended by a newline. NO_BASE leaves a range out.
 * Where the lower-case and upper-case ranges overlap, the lower-case letter is kept.
 */
#include "tools/vandrel_tool/table_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search/match_table.h"

namespace {

// std::getline drops each newline and yields no empty last element for text that ends in one, so
// the vector holds exactly one string per written line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TableFile, DigitsOnlyGiveNineLines) {
    EXPECT_EQ(table_file_text({NO_BASE, NO_BASE, 0x30}),
              "30=1\n31=2\n32=3\n33=4\n34=5\n35=6\n36=7\n37=8\n38=9\n");
}

TEST(TableFile, AsciiLettersInByteOrderWithUpperCaseHex) {
    const std::string text = table_file_text({0x61, 0x41, NO_BASE});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines.front(), "41=A");
    EXPECT_EQ(lines[25], "5A=Z");
    EXPECT_EQ(lines[26], "61=a");
    EXPECT_EQ(lines.back(), "7A=z");
}

TEST(TableFile, ShiftedEncodingKeepsHexUpperAndLettersAsTheyAre) {
    // 'a' at 0x0A: byte 0x0F is 'f', byte 0x1A is 'q'; 'A' at 0xC0 ends at 0xD9.
    const std::vector<std::string> lines = lines_of(table_file_text({0x0A, 0xC0, NO_BASE}));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0], "0A=a");
    EXPECT_EQ(lines[5], "0F=f");
    EXPECT_EQ(lines[16], "1A=q");
    EXPECT_EQ(lines[26], "C0=A");
    EXPECT_EQ(lines.back(), "D9=Z");
}

TEST(TableFile, OverlappingRangesReadAsTheRelativeTextDoes) {
    // 'a' at 0x20 runs to 0x39, 'A' at 0x30 to 0x49: 0x30..0x39 stay lower case.
    const std::vector<std::string> lines = lines_of(table_file_text({0x20, 0x30, NO_BASE}));
    // 26 lower-case lines plus the 16 upper-case bytes 0x3A..0x49 that lie past the overlap; 0x3A
    // - 0x30 = 10, so that line is K.
    ASSERT_EQ(lines.size(), 26u + 16u);
    EXPECT_EQ(lines[16], "30=q");
    EXPECT_EQ(lines[25], "39=z");
    EXPECT_EQ(lines[26], "3A=K");
    EXPECT_EQ(lines.back(), "49=Z");
}

// 230 is the highest lower-case base whose 'z' still fits in a byte: 230 + 25 = 255, key FF.
TEST(TableFile, HighestBasesReachFF) {
    const std::vector<std::string> lines = lines_of(table_file_text({230, NO_BASE, NO_BASE}));
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines.back(), "FF=z");
}

TEST(TableFile, NoBasesNoLines) {
    EXPECT_EQ(table_file_text({NO_BASE, NO_BASE, NO_BASE}), "");
}

} // namespace
