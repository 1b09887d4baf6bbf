/*
 * Checks the report helpers for relative-search matches. json_string must quote and escape text.
 * match_json must turn one match into a JSON object holding its offset, its three bases (null
 * where absent), its hex bytes and its relative text. find_nth_match must count matches in the
 * same order that relative_search fills a MatchTable, and keep counting past the table's capacity.
 */
#include "tools/vandrel_tool/match_report.h"

#include <gtest/gtest.h>

#include "tests/unit/exact_buffer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "search/match_table.h"

namespace {

TEST(JsonString, QuotesAndEscapes) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"Sword...", "\"Sword...\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\rom", "\"C:\\\\rom\""},
        {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001F\\u007F\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json_string(c.text), c.json) << c.json;
}

TEST(MatchJson, WorkedExampleOfTheResultList) {
    // Eight bytes are placed at 0x10 inside 32 zero bytes. JSON writes the offset and bases in
    // decimal, 16, 97 and 65. With lower base 0x61 and upper base 0x41, 0x53-0x41=18 gives 'S' and
    // 0x77-0x61=22 gives 'w'. The bytes 0x21, 0x00 and 0x31 fall in no range and read '.'.
    std::vector<uint8_t> content(0x20, 0);
    const uint8_t sword[] = {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31};
    std::memcpy(content.data() + 0x10, sword, sizeof sword);
    ExactBuffer rom(content);
    EXPECT_EQ(match_json(rom.view(), 0x10, {0x61, 0x41, NO_BASE}),
              "{\"offset\":16,\"lower_base\":97,\"upper_base\":65,\"digit_base\":null,"
              "\"bytes\":\"53 77 6F 72 64 21 00 31\",\"relative_text\":\"Sword...\"}");
    // With a digit base the 31 reads as a digit, and only the absent bases are null.
    EXPECT_EQ(match_json(rom.view(), 0x10, {NO_BASE, 0x41, 0x30}),
              "{\"offset\":16,\"lower_base\":null,\"upper_base\":65,\"digit_base\":48,"
              "\"bytes\":\"53 77 6F 72 64 21 00 31\",\"relative_text\":\"S......2\"}");
}

// From offset 1 only three bytes remain, so the hex list and the relative text have three entries
// each, not eight. With lower base 0xB1, 0xB1 reads 'a', 0xB2 reads 'b' and 0xB3 reads 'c'.
TEST(MatchJson, StopsAtTheEndOfTheBuffer) {
    ExactBuffer rom({0x10, 0xB1, 0xB2, 0xB3});
    EXPECT_EQ(match_json(rom.view(), 1, {0xB1, NO_BASE, NO_BASE}),
              "{\"offset\":1,\"lower_base\":177,\"upper_base\":null,\"digit_base\":null,"
              "\"bytes\":\"B1 B2 B3\",\"relative_text\":\"abc\"}");
}

// "Sword" in three encodings, the ASCII one twice, with filler that matches nothing.
std::vector<uint8_t> three_encodings() {
    // put writes the first letter as upper + ('S'-'A') and the other four as lower + (letter-'a').
    // With upper base 0x80, for example, 'S' becomes 0x80+18=0x92.
    std::vector<uint8_t> content(0x400, 0);
    auto put = [&](size_t at, uint8_t upper, uint8_t lower) {
        const char* word = "Sword";
        content[at] = uint8_t(upper + (word[0] - 'A'));
        for (int k = 1; k < 5; k++)
            content[at + k] = uint8_t(lower + (word[k] - 'a'));
    };
    // These are four placements, two of them ASCII, so the search must find exactly four matches.
    // The last one ends at 0x3F5, inside the 0x400 bytes.
    put(0x010, 0x41, 0x61);
    put(0x123, 0x80, 0x9A);
    put(0x200, 0x00, 0x20);
    put(0x3F0, 0x41, 0x61);
    return content;
}

// The n passed to find_nth_match counts from 1, so match n must equal table record n-1 in offset
// and in all three bases.
TEST(FindNthMatch, CountsInTheOrderOfTheResultList) {
    ExactBuffer rom(three_encodings());
    std::unique_ptr<MatchTable> table(new MatchTable);
    relative_search(rom.view(), "Sword", table.get(), SearchNotices{nullptr, nullptr});
    ASSERT_EQ(table->match_count, 4);
    // find_nth_match takes the prepared analysis of the search text, not the text itself.
    TextAnalysis analysis;
    analyse_text("Sword", &analysis);
    for (int n = 1; n <= table->match_count; n++) {
        FoundMatch found;
        uint64_t count = 0;
        ASSERT_TRUE(find_nth_match(rom.view(), analysis, n, &found, &count)) << n;
        const MATCH& record = table->matches[n - 1];
        EXPECT_EQ(found.offset, uint32_t(record.offset)) << n;
        EXPECT_EQ(found.bases.lower_base, record.lower_base) << n;
        EXPECT_EQ(found.bases.upper_base, record.upper_base) << n;
        EXPECT_EQ(found.bases.digit_base, record.digit_base) << n;
    }
    // found is preset to known values, so the test can show that a failed lookup leaves it alone
    // while count still reports the total of 4.
    FoundMatch found = {7, {1, 2, 3}};
    uint64_t count = 0;
    EXPECT_FALSE(find_nth_match(rom.view(), analysis, 5, &found, &count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(found.offset, 7u) << "left untouched";
    // n is 1-based, so 0 names no match.
    EXPECT_FALSE(find_nth_match(rom.view(), analysis, 0, &found, &count));
}

// With 2000 matches, match 1500 is still found at offset 1499, the 1-based count minus one. The
// empty text sets no lower base.
TEST(FindNthMatch, CountsOnPastTheTableLimit) {
    // The empty text matches at every offset: 2000 matches where the table keeps 1024.
    ExactBuffer rom(std::vector<uint8_t>(2000, 0x55));
    TextAnalysis analysis;
    analyse_text("", &analysis);
    FoundMatch found;
    uint64_t count = 0;
    ASSERT_TRUE(find_nth_match(rom.view(), analysis, 1500, &found, &count));
    EXPECT_EQ(found.offset, 1499u);
    EXPECT_EQ(found.bases.lower_base, NO_BASE);
    EXPECT_FALSE(find_nth_match(rom.view(), analysis, 2001, &found, &count));
    EXPECT_EQ(count, 2000u);
}

} // namespace
