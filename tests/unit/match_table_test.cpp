#include "search/match_table.h"

#include <gtest/gtest.h>

#include "tests/unit/exact_buffer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tail begins exactly at the given offset, after that many zero bytes.
std::vector<uint8_t> bytes_at(size_t offset, std::vector<uint8_t> tail) {
    std::vector<uint8_t> rom(offset, 0);
    rom.insert(rom.end(), tail.begin(), tail.end());
    return rom;
}

// This wraps format_match_line in a std::string, using a MATCH_LINE_SIZE buffer.
std::string match_line(const RomView& rom, uint32_t offset, int lower, int upper, int digit) {
    char line[MATCH_LINE_SIZE];
    format_match_line(line, sizeof line, rom, offset, lower, upper, digit);
    return line;
}

struct CharCase {
    int byte, lower_base, upper_base, digit_base;
    char expected;
};

// gtest uses this overload to print a failing parameter as readable bases instead of raw struct
// bytes.
void PrintTo(const CharCase& c, std::ostream* out) {
    *out << "byte " << c.byte << " bases " << c.lower_base << "/" << c.upper_base << "/"
         << c.digit_base;
}

class RelativeCharTest : public testing::TestWithParam<CharCase> {};

// Each case is one byte under one set of bases. A base above 255 counts as absent.
TEST_P(RelativeCharTest, FirstApplicableRuleWins) {
    const CharCase& c = GetParam();
    EXPECT_EQ(c.expected, relative_char(c.byte, c.lower_base, c.upper_base, c.digit_base))
        << "byte " << c.byte << " bases " << c.lower_base << "/" << c.upper_base << "/"
        << c.digit_base;
}

// A lower range covers base..base+25 and an upper range does too. A digit range covers
// base..base+8 and reads '1' to '9', so no byte reads '0'. For example, 0x30 lies in both the
// lower range from 0x20 and the upper range from 0x30, and lower wins: 0x30-0x20=16 gives 'q'. A
// base of 0xE6 reaches 0xFF as 'z', and 0xF7 reaches 0xFF as '9'.
INSTANTIATE_TEST_SUITE_P(
    Rules, RelativeCharTest,
    testing::Values(
        // lower-case range alone, both ends inclusive
        CharCase{0x61, 0x61, NO_BASE, NO_BASE, 'a'}, CharCase{0x7A, 0x61, NO_BASE, NO_BASE, 'z'},
        CharCase{0x7B, 0x61, NO_BASE, NO_BASE, '.'}, CharCase{0x60, 0x61, NO_BASE, NO_BASE, '.'},
        // digit range: nine values
        CharCase{0x30, NO_BASE, NO_BASE, 0x30, '1'}, CharCase{0x34, NO_BASE, NO_BASE, 0x30, '5'},
        CharCase{0x38, NO_BASE, NO_BASE, 0x30, '9'}, CharCase{0x39, NO_BASE, NO_BASE, 0x30, '.'},
        CharCase{0x2F, NO_BASE, NO_BASE, 0x30, '.'},
        // a letter range covering a digit-range neighbour
        CharCase{0x39, NO_BASE, 0x39, 0x30, 'A'}, CharCase{0x2F, 0x20, NO_BASE, 0x30, 'p'},
        // 'Ab' over 30 21: 30 lies in both letter ranges and reads lower-case
        CharCase{0x30, 0x20, 0x30, NO_BASE, 'q'}, CharCase{0x21, 0x20, 0x30, NO_BASE, 'b'},
        CharCase{0x3A, 0x20, 0x30, NO_BASE, 'K'}, CharCase{0x49, 0x20, 0x30, NO_BASE, 'Z'},
        // upper-case wins over digits, lower-case over digits
        CharCase{0x12, NO_BASE, 0x10, 0x12, 'C'}, CharCase{0x05, 0x05, NO_BASE, 0x00, 'a'},
        CharCase{0x04, 0x05, NO_BASE, 0x00, '5'},
        // the highest accepted bases reach the top byte
        CharCase{0xFF, 0xE6, NO_BASE, NO_BASE, 'z'}, CharCase{0xFF, NO_BASE, NO_BASE, 0xF7, '9'},
        // any base above 255 is absent
        CharCase{0x00, NO_BASE, NO_BASE, NO_BASE, '.'}, CharCase{0xFF, 300, 300, 300, '.'}));

TEST(FormatMatchLine, PlainAsciiSword) {
    ExactBuffer rom(bytes_at(0x10, {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31}));
    EXPECT_EQ("000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]",
              match_line(rom.view(), 0x10, 0x61, 0x41, NO_BASE));
}

// The bases come from the first bytes: 0x36-0x24 gives 'S' and 0x20-0x0A gives 'w'. The trailing
// 0x0A, 0x24 and 0x2B read 'a', 'A' and 'H' (0x2B-0x24=7), because they use the same bases. The
// raw 0x20 shows as a space.
TEST(FormatMatchLine, ShiftedSwordReadsFollowingBytesThroughTheSameBases) {
    ExactBuffer rom(bytes_at(4, {0x36, 0x20, 0x18, 0x1B, 0x0D, 0x0A, 0x24, 0x2B}));
    std::string line = match_line(rom.view(), 4, 0x0A, 0x24, NO_BASE);
    EXPECT_EQ("000004: 36 20 18 1B 0D 0A 24 2B [6 ....$+] a=0A A=24 1=?? [SwordaAH]", line);
    // offset 0..7, hex 8..31, characters between brackets at 32 and 41, bases 43..57,
    // relative text between brackets at 58 and 67.
    ASSERT_EQ(68u, line.size());
    EXPECT_EQ('[', line[32]);
    EXPECT_EQ(']', line[41]);
    EXPECT_EQ('a', line[43]);
    EXPECT_EQ('[', line[58]);
    EXPECT_EQ(']', line[67]);
}

// All three ranges are in use here. 0x80-0x75=11 gives 'L', 0x11-0x10=1 gives the digit '2', and
// 0x30 falls in no range, so it reads '.'.
TEST(FormatMatchLine, AllThreeBasesAndOverlappingRanges) {
    ExactBuffer rom({0x80, 0x50, 0x55, 0x52, 0x00, 0x11, 0x30, 0x7F, 0x99});
    EXPECT_EQ("000000: 80 50 55 52 00 11 30 7F [.PUR..0.] a=48 A=75 1=10 [Link.2.K]",
              match_line(rom.view(), 0, 0x48, 0x75, 0x10));
    // These are the same bytes as the 'Ab' rows of the relative_char cases, now seen through a
    // whole line.
    ExactBuffer ab({0x30, 0x21, 0x3A, 0x2F, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ("000000: 30 21 3A 2F 00 00 00 00 [0!:/....] a=20 A=30 1=?? [qbKp....]",
              match_line(ab.view(), 0, 0x20, 0x30, NO_BASE));
}

// The offset grows to seven or eight digits instead of being cut, so every later column moves
// right.
TEST(FormatMatchLine, OffsetsPastSixDigitsShiftTheRestRight) {
    ExactBuffer rom({0x41});
    // Such offsets lie past this small buffer: every byte position is blank.
    std::string seven = match_line(rom.view(), 0x1000000, 0x61, NO_BASE, NO_BASE);
    const std::string blanks(8, ' ');
    // Eight blank byte slots take three characters each. One more space comes before the bracket,
    // exactly where " XX" groups and a space would stand.
    EXPECT_EQ("1000000:" + std::string(1 + 8 * 3, ' ') + "[" + blanks + "] a=61 A=?? 1=?? [" +
                  blanks + "]",
              seven);
    std::string eight = match_line(rom.view(), 0x12345678, NO_BASE, NO_BASE, 0x05);
    EXPECT_EQ("12345678:" + std::string(1 + 8 * 3, ' ') + "[" + blanks + "] a=?? A=?? 1=05 [" +
                  blanks + "]",
              eight);
}

// Bytes past the end are shown as spaces in the hex, raw and relative columns, and the line keeps
// its 68-character width.
TEST(FormatMatchLine, BytesPastTheBufferAreBlanksAndNeverRead) {
    // "Sword" in the last five bytes of a six-byte buffer of exactly that length.
    ExactBuffer rom({0x00, 0x53, 0x77, 0x6F, 0x72, 0x64});
    std::string line = match_line(rom.view(), 1, 0x61, 0x41, NO_BASE);
    EXPECT_EQ("000001: 53 77 6F 72 64 " + std::string(3 * 3, ' ') +
                  "[Sword   ] a=61 A=41 1=?? [Sword   ]",
              line);
    EXPECT_EQ(68u, line.size());
}

// The view is given 6, yet bytes 6 to 8 still appear, since they lie inside the buffer.
TEST(FormatMatchLine, BytesPastTheFileButInsideTheBufferAreShown) {
    ExactBuffer rom({0x00, 0x53, 0x77, 0x6F, 0x72, 0x64, 0x41, 0x7A, 0x1F});
    EXPECT_EQ("000001: 53 77 6F 72 64 41 7A 1F [SwordAz.] a=61 A=41 1=?? [SwordAz.]",
              match_line(rom.view(6), 1, 0x61, 0x41, NO_BASE));
}

// A 12-byte output keeps 11 characters plus a terminator. Prefilling with 'x' proves the
// terminator was written.
TEST(FormatMatchLine, SmallOutputBufferIsCutAndTerminated) {
    ExactBuffer rom({0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31});
    char line[12];
    std::memset(line, 'x', sizeof line);
    format_match_line(line, sizeof line, rom.view(), 0, 0x61, 0x41, NO_BASE);
    EXPECT_STREQ("000000: 53 ", line);
}

// add_match writes at index match_count and then increments it. matches[1] is preset with stale
// data, so the second add must overwrite both its offset and its line.
TEST(AddMatch, StoresRecordAtCountWithItsLine) {
    ExactBuffer rom(bytes_at(0x10, {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31}));
    static MatchTable table;
    std::memset(&table, 0, sizeof table);
    table.matches[1].offset = 77;
    std::strcpy(table.matches[1].line, "older");
    add_match(&table, rom.view(), 0x10, 0x61, 0x41, NO_BASE);
    ASSERT_EQ(1, table.match_count);
    const MATCH& m = table.matches[0];
    EXPECT_EQ(0x61, m.lower_base);
    EXPECT_EQ(0x41, m.upper_base);
    EXPECT_EQ(NO_BASE, m.digit_base);
    EXPECT_EQ(0x10, m.offset);
    EXPECT_STREQ("000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]", m.line);

    add_match(&table, rom.view(), 0x11, 0x10, NO_BASE, 0x20);
    ASSERT_EQ(2, table.match_count);
    EXPECT_EQ(0x11, table.matches[1].offset);
    EXPECT_EQ(0x20, table.matches[1].digit_base);
    EXPECT_EQ(match_line(rom.view(), 0x11, 0x10, NO_BASE, 0x20), table.matches[1].line);
    // A record beyond the count stays untouched.
    EXPECT_EQ(0, table.matches[2].offset);
}

// Index -1 only reports the count and returns nullptr. Each index below the count returns the
// stored line's own pointer, and EXPECT_EQ on char pointers compares addresses. The index equal to
// the count returns nullptr.
TEST(MatchListLine, FilledTableListsStoredLines) {
    ExactBuffer rom({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    static MatchTable table;
    std::memset(&table, 0, sizeof table);
    add_match(&table, rom.view(), 0, 0, NO_BASE, NO_BASE);
    add_match(&table, rom.view(), 2, 1, NO_BASE, NO_BASE);
    add_match(&table, rom.view(), 1, NO_BASE, 3, 4);

    int count = -1;
    EXPECT_EQ(nullptr, match_list_line(&table, -1, &count));
    EXPECT_EQ(3, count);
    for (int i = 0; i < 3; i++) {
        // The stored line itself: the list formats nothing.
        EXPECT_EQ(table.matches[i].line, match_list_line(&table, i, nullptr));
    }
    EXPECT_EQ(2, table.matches[1].offset);
    EXPECT_EQ(nullptr, match_list_line(&table, 3, nullptr));
}

// When match_count is 0 the list still reports one row. Fetching that row returns 31 spaces
// followed by "<No Matches>". It also sets record 0's offset to NO_MATCH_OFFSET, while its bases
// and match_count stay as they were.
TEST(MatchListLine, EmptyTableShowsPlaceholderAndMarksRecordZero) {
    static MatchTable table;
    std::memset(&table, 0, sizeof table);
    table.matches[0].offset = 0x1234; // left from an earlier search
    table.matches[0].lower_base = 0x20;

    int count = -1;
    EXPECT_EQ(nullptr, match_list_line(&table, -1, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(0x1234, table.matches[0].offset); // asking for the count marks nothing

    count = -1;
    const char* row = match_list_line(&table, 0, &count);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(std::string(31, ' ') + "<No Matches>", row);
    EXPECT_EQ(1, count);
    EXPECT_EQ(NO_MATCH_OFFSET, table.matches[0].offset);
    EXPECT_EQ(0x20, table.matches[0].lower_base);
    EXPECT_EQ(0, table.match_count);
}

} // namespace
