/*
 * Tests the relative search, which finds a text in a ROM whose encoding is unknown but keeps
 * letters and digits in order. Lower-case letters, upper-case letters and the digits 1 to 9 each
 * get a base byte, and each member must sit at its character's distance from that base.
 * analyse_text gives the classes, anchors and counts that the scans take in place of the text.
 * relative_scan and relative_scan_with_engine pass each match to a callback. relative_search fills
 * a capped MatchTable and calls the weak-text and table-full notices. Worked examples, limit cases
 * and randomized runs against naive_scan check that every engine finds the same matches in the
 * same order.
 */
#include "search/relative_search.h"
#include "search/scan_filter.h"

#include <gtest/gtest.h>

#include "tests/unit/exact_buffer.h"
#include "tests/unit/found_match.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// This is the sink: it appends each match to the vector passed as context. Returning true lets the
// scan go on to the next offset.
bool collect(void* context, uint32_t offset, const MatchBases& bases) {
    static_cast<std::vector<Found>*>(context)->push_back(
        {offset, bases.lower_base, bases.upper_base, bases.digit_base});
    return true;
}

// The text is analysed first because the scan takes only the analysis, never the text.
std::vector<Found> scan(const RomView& rom, const std::string& text) {
    TextAnalysis analysis;
    analyse_text(text.c_str(), &analysis);
    std::vector<Found> found;
    relative_scan(rom, analysis, collect, &found);
    return found;
}

// This is the same as scan but forces one engine, so each engine's result can be held against the
// expected one.
std::vector<Found> scan_with(ScanEngine engine, const RomView& rom, const std::string& text) {
    TextAnalysis analysis;
    analyse_text(text.c_str(), &analysis);
    std::vector<Found> found;
    relative_scan_with_engine(engine, rom, analysis, collect, &found);
    return found;
}

// Only engines this machine can run are listed, so the cross-checks leave out the others instead
// of failing on them.
std::vector<ScanEngine> available_engines() {
    std::vector<ScanEngine> engines;
    for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
        if (scan_engine_available(ScanEngine(e))) engines.push_back(ScanEngine(e));
    }
    return engines;
}

// ExactBuffer holds the content in storage of exactly its size, which the end-of-buffer test
// relies on to expose a read past the end.
std::vector<Found> scan(const std::vector<uint8_t>& content, const std::string& text) {
    ExactBuffer rom(content);
    return scan(rom.view(), text);
}

// The tail starts right after offset zero bytes, so the expected match offset is the first
// argument.
std::vector<uint8_t> bytes_at(size_t offset, std::vector<uint8_t> tail) {
    std::vector<uint8_t> rom(offset, 0);
    rom.insert(rom.end(), tail.begin(), tail.end());
    return rom;
}

// Notices are plain function pointers: they report into these.
int weak_notices, full_notices, count_at_weak_notice;
// on_weak_text reads this table's count at the moment of the notice. That shows whether the notice
// comes before or after the table is emptied.
const MatchTable* noticed_table;
void on_weak_text() {
    weak_notices++;
    count_at_weak_notice = noticed_table->match_count;
}
void on_table_full() {
    full_notices++;
}
// The notices are listed in field order: weak text first, table full second.
const SearchNotices NOTICES = {on_weak_text, on_table_full};

class SearchTest : public testing::Test {
  protected:
    void SetUp() override {
        // The table is static and is cleared here before every test. count_at_weak_notice starts
        // at -1 so that "no notice" differs from a notice given at count 0.
        std::memset(&table, 0, sizeof table);
        weak_notices = full_notices = 0;
        count_at_weak_notice = -1;
        noticed_table = &table;
    }
    void search(const std::vector<uint8_t>& content, const char* text) {
        ExactBuffer rom(content);
        relative_search(rom.view(), text, &table, NOTICES);
    }
    // The table has static storage, so a table of MAX_MATCHES records is kept outside each test
    // object; SetUp zeroes it.
    static MatchTable table;
};
MatchTable SearchTest::table;

// In "Sword", 'S' at position 0 anchors the upper-case class and 'w' at position 1 anchors the
// lower-case class. The text has no digit, so the digit class has no anchor.
TEST(AnalyseText, ClassesAnchorsAndCounts) {
    TextAnalysis a;
    analyse_text("Sword", &a);
    EXPECT_EQ(5, a.length);
    EXPECT_EQ(1, a.anchor[CLASS_LOWER]);
    EXPECT_EQ(0, a.anchor[CLASS_UPPER]);
    EXPECT_EQ(NO_ANCHOR, a.anchor[CLASS_DIGIT]);
    EXPECT_EQ(4, a.count[CLASS_LOWER]);
    EXPECT_EQ(1, a.count[CLASS_UPPER]);
    EXPECT_EQ(0, a.count[CLASS_DIGIT]);
    const uint8_t lower_flags[5] = {0, 1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(lower_flags, a.member[CLASS_LOWER], 5));
    EXPECT_EQ(1, a.member[CLASS_UPPER][0]);
    EXPECT_EQ(0, a.member[CLASS_UPPER][1]);

    // The anchor is the first member, never the last; '0' and punctuation join no class.
    analyse_text("0a!Zb9?1", &a);
    EXPECT_EQ(1, a.anchor[CLASS_LOWER]);
    EXPECT_EQ(3, a.anchor[CLASS_UPPER]);
    EXPECT_EQ(5, a.anchor[CLASS_DIGIT]);
    EXPECT_EQ(2, a.count[CLASS_LOWER]);
    EXPECT_EQ(1, a.count[CLASS_UPPER]);
    EXPECT_EQ(2, a.count[CLASS_DIGIT]);
    for (int i : {0, 2, 6}) {
        for (int k = 0; k < CLASS_COUNT; k++)
            EXPECT_EQ(0, a.member[k][i]) << "position " << i << " class " << k;
    }
    // The text is kept as given, including characters that belong to no class.
    EXPECT_EQ('0', a.text[0]);
}

TEST(AnalyseText, ReadsAtMost255Characters) {
    // Of 300 characters only 255 are read, and length and count stop at the same place.
    std::string text(300, 'q');
    TextAnalysis a;
    analyse_text(text.c_str(), &a);
    EXPECT_EQ(255, a.length);
    EXPECT_EQ(255, a.count[CLASS_LOWER]);
}

TEST(IsWeakText, ThreeOrFewerLettersAndDigits) {
    struct Case {
        const char* text;
        bool weak;
    };
    // Weak means three or fewer class members. '0' and spaces do not count, so "a1B0" and "0000"
    // are weak while "1234" is not.
    const Case cases[] = {{"", true},       {"!?", true},   {"10", true},    {"the", true},
                          {"a1B", true},    {"a1B0", true}, {"a1Bc", false}, {"Sword", false},
                          {"HP 99", false}, {"0000", true}, {"1234", false}};
    for (const Case& c : cases) {
        TextAnalysis a;
        analyse_text(c.text, &a);
        EXPECT_EQ(c.weak, is_weak_text(a)) << '"' << c.text << '"';
    }
}

struct ScanCase {
    const char* name;
    std::vector<uint8_t> rom;
    const char* text;
    std::vector<Found> expected;
};

// Lets GoogleTest name a case by its name instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

class WorkedExamples : public testing::TestWithParam<ScanCase> {};

TEST_P(WorkedExamples, FindsExactlyTheseMatches) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(c.expected, scan(c.rom, c.text));
}

// N is the base reported for a class the text does not use.
const int N = NO_BASE;

// Worked bases: in AsciiSword, 'S' at 0x53 gives 0x53 - 18 = 0x41 and 'w' at 0x77 gives 0x77 - 22
// = 0x61. In ShiftedSword, 0x36 - 18 = 0x24 and 0x20 - 22 = 0x0A. In "Link 2", 'L' at 0x80 gives
// 0x75, 'i', 'n' and 'k' all give 0x48, and '2' at 0x11 gives 0x10. A letter base may be at most
// 0xE6 (0xFE under 'y' is exactly that), and a digit base at most 0xF7, so that 'z' or '9' still
// fits in a byte. "wo" over 0x10 gives a negative base and is refused. The empty text matches at
// every byte.
INSTANTIATE_TEST_SUITE_P(
    RelativeScan, WorkedExamples,
    testing::Values(
        ScanCase{"AsciiSword",
                 bytes_at(0x10, {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31}),
                 "Sword",
                 {{0x10, 0x61, 0x41, N}}},
        ScanCase{"ShiftedSword",
                 bytes_at(4, {0x36, 0x20, 0x18, 0x1B, 0x0D, 0x0A, 0x24, 0x2B}),
                 "Sword",
                 {{4, 0x0A, 0x24, N}}},
        ScanCase{"AllThreeClasses",
                 {0x80, 0x50, 0x55, 0x52, 0x00, 0x11},
                 "Link 2",
                 {{0, 0x48, 0x75, 0x10}}},
        ScanCase{"SpaceAcceptsAnyByte",
                 {0x80, 0x50, 0x55, 0x52, 0xE3, 0x11},
                 "Link 2",
                 {{0, 0x48, 0x75, 0x10}}},
        // 09 - F0 is 25 modulo 256 but -231 as integers.
        ScanCase{"NoWrapAround", {0xF0, 0x09}, "az", {}},
        ScanCase{"NoWrapAroundUpward", {0xFF, 0x00}, "ab", {}},
        ScanCase{"BaseBelowZero", {0x10, 0x08}, "wo", {}},
        ScanCase{"LowerBaseAtLimit", {0xFE, 0xFF}, "yz", {{0, 0xE6, N, N}}},
        ScanCase{"LowerBaseOverLimit", {0xE7, 0xE8}, "ab", {}},
        ScanCase{"DigitBaseAtLimit", {0xF7, 0xF8}, "12", {{0, N, N, 0xF7}}},
        ScanCase{"DigitBaseOverLimit", {0xF8, 0xF9}, "12", {}},
        ScanCase{"ZeroIsNoDigit", {0x05, 0x77, 0xF8}, "10", {{0, N, N, 0x05}, {1, N, N, 0x77}}},
        ScanCase{"WordEndingOnLastByte",
                 {0x00, 0x53, 0x77, 0x6F, 0x72, 0x64},
                 "Sword",
                 {{1, 0x61, 0x41, N}}},
        ScanCase{
            "TextAsLongAsTheFile", {0x53, 0x77, 0x6F, 0x72, 0x64}, "Sword", {{0, 0x61, 0x41, N}}},
        ScanCase{"FileShorterThanText", {0x77, 0x6F, 0x72, 0x64}, "Sword", {}},
        ScanCase{"EmptyFile", {}, "", {}},
        ScanCase{"EmptyTextOneRecordPerByte",
                 {0x00, 0xFF, 0x20},
                 "",
                 {{0, N, N, N}, {1, N, N, N}, {2, N, N, N}}},
        ScanCase{"PunctuationOnly", {0x00, 0xFF}, "!?", {{0, N, N, N}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// first and second are the two ROM bytes. base is the value expected for each class the text uses;
// the other classes must report NO_BASE.
struct LimitCase {
    const char* text;
    uint8_t first, second;
    bool accepted;
    int base; // of the text's one class
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" over " << int(c.first) << " " << int(c.second);
}

class AcceptanceLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(AcceptanceLimits, WholeRangeMustFitIntoAByte) {
    const LimitCase& c = GetParam();
    std::vector<Found> found = scan({c.first, c.second}, c.text);
    if (!c.accepted) {
        EXPECT_TRUE(found.empty()) << c.text;
        return;
    }
    ASSERT_EQ(1u, found.size()) << c.text;
    int bases[] = {found[0].lower_base, found[0].upper_base, found[0].digit_base};
    TextAnalysis a;
    analyse_text(c.text, &a);
    for (int k = 0; k < CLASS_COUNT; k++)
        EXPECT_EQ(a.count[k] ? c.base : NO_BASE, bases[k]) << c.text << " class " << k;
}

// Each class is probed at both ends. The top pair uses the highest accepted base and one above it.
// The bottom pair starts at base 0 and then starts a text one character later, so its base would
// be -1. For "9!", 0xFF - 8 = 0xF7 is accepted. For "!9", the '9' at 0x07 would need base -1.
INSTANTIATE_TEST_SUITE_P(
    BothSides, AcceptanceLimits,
    testing::Values(LimitCase{"ab", 0xE6, 0xE7, true, 0xE6}, LimitCase{"ab", 0xE7, 0xE8, false, 0},
                    LimitCase{"ab", 0x00, 0x01, true, 0x00}, LimitCase{"bc", 0x00, 0x01, false, 0},
                    LimitCase{"AB", 0xE6, 0xE7, true, 0xE6}, LimitCase{"AB", 0xE7, 0xE8, false, 0},
                    LimitCase{"AB", 0x00, 0x01, true, 0x00}, LimitCase{"BC", 0x00, 0x01, false, 0},
                    LimitCase{"12", 0xF7, 0xF8, true, 0xF7}, LimitCase{"12", 0xF8, 0xF9, false, 0},
                    LimitCase{"12", 0x00, 0x01, true, 0x00}, LimitCase{"23", 0x00, 0x01, false, 0},
                    // a single member constrains nothing but its base
                    LimitCase{"z!", 0x19, 0x00, true, 0x00}, LimitCase{"z!", 0x18, 0x00, false, 0},
                    LimitCase{"9!", 0xFF, 0x00, true, 0xF7},
                    LimitCase{"!9", 0x00, 0x07, false, 0}));

TEST(RelativeScan, ClassesAreIndependent) {
    // Lower-case bases 0x10, upper-case 0x80: only differences within a class count.
    EXPECT_EQ((std::vector<Found>{{0, 0x10, 0x80, N}}), scan({0x10, 0x11, 0x80, 0x81}, "abAB"));
    // Two classes may share a base, since only distances within a class are compared.
    EXPECT_EQ((std::vector<Found>{{0, 0x10, 0x10, N}}), scan({0x10, 0x11, 0x10, 0x11}, "abAB"));
    // 0x82 breaks the upper-case distance here, and 0x12 breaks the lower-case one on the next
    // line. Either one alone refuses the match.
    EXPECT_TRUE(scan({0x10, 0x11, 0x80, 0x82}, "abAB").empty());
    EXPECT_TRUE(scan({0x10, 0x12, 0x80, 0x81}, "abAB").empty());
    // A lone member of each class fixes only its own base.
    EXPECT_EQ((std::vector<Found>{{0, 0x02, 0xC1, 0x33}}), scan({0x03, 0xC1, 0x35}, "bA3"));
}

TEST(RelativeScan, ZeroAndPunctuationAcceptAnyByte) {
    // middle steps through the bytes in steps of 15, with 255 - middle under '-', so both wildcard
    // positions sweep the byte range. The bases stay 0x40 for 'a' and 0x02 for '2' at 0x03.
    for (int middle = 0; middle < 256; middle += 15) {
        std::vector<uint8_t> rom = {0x40, uint8_t(middle), 0x41, uint8_t(255 - middle), 0x03};
        EXPECT_EQ((std::vector<Found>{{0, 0x40, N, 0x02}}), scan(rom, "a0b-2")) << middle;
    }
}

// The 100 bytes of 0x07 match "aa" at every offset from 0 to 98. The sink returns false on its
// third call, so the scan must stop there, with offset 2 as the last one reported.
TEST(RelativeScan, EndsWhenTheSinkSaysSo) {
    std::vector<uint8_t> rom(100, 0x07);
    TextAnalysis analysis;
    analyse_text("aa", &analysis);
    struct Counter {
        int calls;
        uint32_t last;
    } counter = {0, 0};
    relative_scan(
        ExactBuffer(rom).view(), analysis,
        [](void* context, uint32_t offset, const MatchBases&) {
            Counter* c = static_cast<Counter*>(context);
            c->last = offset;
            return ++c->calls < 3;
        },
        &counter);
    EXPECT_EQ(3, counter.calls);
    EXPECT_EQ(2u, counter.last);
}

TEST_F(SearchTest, StoresMatchesWithTheirLinesInOffsetOrder) {
    // The shifted copy at offset 4 and the ASCII copy at 4 + 8 = 12 give two matches, stored
    // lowest offset first.
    std::vector<uint8_t> rom = bytes_at(4, {0x36, 0x20, 0x18, 0x1B, 0x0D, 0x0A, 0x24, 0x2B});
    std::vector<uint8_t> ascii = {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31};
    rom.insert(rom.end(), ascii.begin(), ascii.end());
    search(rom, "Sword");
    ASSERT_EQ(2, table.match_count);
    EXPECT_EQ(4, table.matches[0].offset);
    EXPECT_EQ(12, table.matches[1].offset);
    EXPECT_STREQ("000004: 36 20 18 1B 0D 0A 24 2B [6 ....$+] a=0A A=24 1=?? [SwordaAH]",
                 table.matches[0].line);
    EXPECT_EQ(0x61, table.matches[1].lower_base);
    EXPECT_EQ(0, weak_notices);
    EXPECT_EQ(0, full_notices);
}

// Seven stale records are present, and the notice must see count 7, so it fires before match_count
// is reset. "wo" finds nothing in these bytes because every start gives a negative base.
TEST_F(SearchTest, WeakTextIsNoticedBeforeTheTableIsEmptied) {
    table.match_count = 7;
    table.matches[0].offset = 0x999;
    search({0x10, 0x08, 0x03, 0x04}, "wo");
    EXPECT_EQ(1, weak_notices);
    EXPECT_EQ(7, count_at_weak_notice);
    EXPECT_EQ(0, table.match_count);
    EXPECT_EQ(0x999, table.matches[0].offset); // emptied records are not cleared
}

TEST_F(SearchTest, WeakTextNoticeFollowsTheMemberCount) {
    // "a-B-3" has three members and "...." has none, so both are weak. Every strong text has at
    // least four members.
    const char* weak[] = {"", "10", "the", "a-B-3", "...."};
    const char* strong[] = {"Sword", "Link 2", "HP 99", "abcd"};
    std::vector<uint8_t> rom = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const char* text : weak) {
        weak_notices = 0;
        search(rom, text);
        EXPECT_EQ(1, weak_notices) << '"' << text << '"';
    }
    for (const char* text : strong) {
        weak_notices = 0;
        search(rom, text);
        EXPECT_EQ(0, weak_notices) << '"' << text << '"';
    }
}

// The empty text matches every offset, so 1024 bytes give exactly MAX_MATCHES records. Filling the
// table exactly is not "full", but the empty text is weak, so the weak notice still fires.
TEST_F(SearchTest, EmptyTextFillsExactly1024RecordsWithoutNotice) {
    search(std::vector<uint8_t>(1024, 0x5A), "");
    ASSERT_EQ(MAX_MATCHES, table.match_count);
    EXPECT_EQ(1023, table.matches[1023].offset);
    EXPECT_EQ(NO_BASE, table.matches[1023].lower_base);
    EXPECT_EQ(0, full_notices);
    EXPECT_EQ(1, weak_notices);
}

// 5000 offsets match, but the full notice comes once, and later matches are dropped rather than
// written over earlier ones: record 1023 still holds offset 1023.
TEST_F(SearchTest, A1025thMatchGivesOneFullNoticeAndIsNotStored) {
    search(std::vector<uint8_t>(5000, 0x5A), "");
    EXPECT_EQ(MAX_MATCHES, table.match_count);
    EXPECT_EQ(1023, table.matches[1023].offset);
    EXPECT_EQ(1, full_notices);
}

// "ab" matches only where the pattern 10 11 FF starts.
std::vector<uint8_t> repeated_ab(int copies) {
    std::vector<uint8_t> rom;
    for (int i = 0; i < copies; i++)
        rom.insert(rom.end(), {0x10, 0x11, 0xFF});
    return rom;
}

// At offset 3i + 1 the bytes 0x11 and 0xFF are not one apart, and at 3i + 2 the bytes 0xFF and
// 0x10 are not either. Only every third offset matches, so 1024 copies fill the cap exactly, with
// the last record at 3 * 1023.
TEST_F(SearchTest, CapCountsAcceptedMatchesOnly) {
    search(repeated_ab(1024), "ab");
    EXPECT_EQ(MAX_MATCHES, table.match_count);
    EXPECT_EQ(3 * 1023, table.matches[1023].offset);
    EXPECT_EQ(0, full_notices);

    search(repeated_ab(1025), "ab");
    EXPECT_EQ(MAX_MATCHES, table.match_count);
    EXPECT_EQ(3 * 1023, table.matches[1023].offset);
    EXPECT_EQ(1, full_notices);
}

// The 2000 bytes overflow the table, and the empty text is weak, so both notices would be due.
// With null pointers they are skipped and the table still fills.
TEST_F(SearchTest, NullNoticesAreSkipped) {
    ExactBuffer rom(std::vector<uint8_t>(2000, 1));
    relative_search(rom.view(), "", &table, SearchNotices{nullptr, nullptr});
    EXPECT_EQ(MAX_MATCHES, table.match_count);
}

// ---- Randomized cross-check against a deliberately naive reading of the rules ----

int naive_class(char c) {
    // Digits start at '1', so '0' falls in no class, matching analyse_text.
    if (c >= 'a' && c <= 'z') return 0;
    if (c >= 'A' && c <= 'Z') return 1;
    if (c >= '1' && c <= '9') return 2;
    return -1;
}

// For each start offset, every class member must keep its anchor's distance between ROM byte and
// character. The base is that distance plus the class's first character, masked to a byte. It must
// not exceed 230 for letters or 247 for digits.
std::vector<Found> naive_scan(const uint8_t* rom, size_t size, const std::string& text) {
    const int base_char[3] = {'a', 'A', '1'};
    const int max_base[3] = {230, 230, 247};
    std::vector<Found> found;
    size_t len = text.size();
    // max(len, 1) makes the empty text take one byte per offset, so there is one record per byte,
    // as in EmptyTextOneRecordPerByte.
    for (size_t s = 0; s + std::max<size_t>(len, 1) <= size; s++) {
        bool ok = true;
        int base[3];
        for (int k = 0; k < 3; k++) {
            int anchor = -1;
            for (size_t i = 0; i < len; i++) {
                if (naive_class(text[i]) != k) continue;
                if (anchor < 0)
                    anchor = int(i);
                else if (int(rom[s + i]) - int(uint8_t(text[i])) !=
                         int(rom[s + anchor]) - int(uint8_t(text[anchor])))
                    ok = false;
            }
            base[k] = NO_BASE;
            if (anchor >= 0) {
                // Masking turns a negative distance into a high base, which the limit then
                // refuses. For example, 0x10 under 'w' gives 0x10 - 0x77 + 0x61 = -6, masked to
                // 250, which is above 230.
                base[k] = (int(rom[s + anchor]) - int(uint8_t(text[anchor])) + base_char[k]) & 255;
                if (base[k] > max_base[k]) ok = false;
            }
        }
        if (ok) found.push_back({uint32_t(s), base[0], base[1], base[2]});
    }
    return found;
}

// Class members and characters in no class are mixed, so random texts contain wildcards.
const char TEXT_CHARACTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                               " .,!?'-:";

// A quarter of the texts are up to 64 characters long, and the rest up to 8.
std::string random_text(std::mt19937& rng) {
    // Short texts are common in use and give many accidental matches.
    int length = rng() % 4 == 0 ? int(rng() % 65) : int(rng() % 9);
    std::string text;
    for (int i = 0; i < length; i++)
        text += TEXT_CHARACTERS[rng() % (sizeof TEXT_CHARACTERS - 1)];
    return text;
}

// Writes the text at offset in an encoding with random bases; a base above the class's
// limit wraps modulo 256, which must not be taken for a match.
void plant(std::vector<uint8_t>* rom, size_t offset, const std::string& text, std::mt19937& rng) {
    int base[3];
    for (int& b : base)
        b = rng() % 8 == 0 ? int(rng() % 256) : int(rng() % 200);
    const int base_char[3] = {'a', 'A', '1'};
    for (size_t i = 0; i < text.size(); i++) {
        // A character in no class gets a random byte, since any byte may stand there.
        int k = naive_class(text[i]);
        (*rom)[offset + i] =
            k < 0 ? uint8_t(rng()) : uint8_t(base[k] + (uint8_t(text[i]) - base_char[k]));
    }
}

std::vector<uint8_t> random_rom(size_t size, const std::string& text, std::mt19937& rng) {
    std::vector<uint8_t> rom(size);
    // A narrow byte range makes accidental matches likely; a full one tests the arithmetic.
    int spread = rng() % 3 == 0 ? 4 : 256;
    for (uint8_t& b : rom)
        b = uint8_t(rng() % spread);
    // Planting needs a text that is not empty and fits in the image. last is the highest start
    // offset, and one more copy is planted for every 2048 bytes of image.
    if (text.size() > 0 && text.size() <= size) {
        size_t last = size - text.size();
        int plants = 1 + int(size / 2048) + int(rng() % 4);
        for (int i = 0; i < plants; i++)
            plant(&rom, rng() % (last + 1), text, rng);
        plant(&rom, last, text, rng); // ending on the last byte
    }
    return rom;
}

TEST(RelativeScanCrossCheck, EveryEngineAgreesWithNaiveScanOnRandomImages) {
    // A fixed seed makes a failing round repeat. Every 40th round uses an image of 65536 bytes or
    // more, and the others use fewer than 300.
    std::mt19937 rng(20240611);
    int rounds_with_matches = 0;
    for (int round = 0; round < 600; round++) {
        size_t size = round % 40 == 39 ? 65536 + rng() % 70000 : rng() % 300;
        std::string text = random_text(rng);
        std::vector<uint8_t> content = random_rom(size, text, rng);
        ExactBuffer rom(content);
        // naive_scan reads the same buffer the engines read, so both see identical bytes.
        std::vector<Found> expected = naive_scan(rom.bytes.get(), size, text);
        ASSERT_EQ(expected, scan(rom.view(), text))
            << "round " << round << " size " << size << " text \"" << text << '"';
        for (ScanEngine engine : available_engines()) {
            ASSERT_EQ(expected, scan_with(engine, rom.view(), text))
                << scan_engine_name(engine) << " round " << round << " size " << size << " text \""
                << text << '"';
        }
        rounds_with_matches += !expected.empty();
    }
    // More than half the rounds must find something, so agreement does not rest mostly on empty
    // results.
    EXPECT_GT(rounds_with_matches, 300);
}

// Image sizes around every block width, with a copy of the text ending on the last byte of
// a buffer of exactly that size: a vector load past the end would be caught by ASan.
TEST(RelativeScanCrossCheck, EveryEngineStopsAtTheEndOfTheBuffer) {
    std::mt19937 rng(4242);
    const std::string texts[] = {"Sword", "HP 99", "ab", "The princess waits in the east tower 42.",
                                 std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1"
                                             "23456789 .!")};
    for (const std::string& text : texts) {
        ASSERT_LE(text.size(), 64u); // the longest the main screen takes
        // Each size, from the text's length to 199 bytes beyond it, ends a planted copy on the
        // buffer's last byte.
        for (size_t size = text.size(); size < text.size() + 200; size++) {
            std::vector<uint8_t> content(size);
            for (uint8_t& b : content)
                b = uint8_t(rng() % 4);
            plant(&content, size - text.size(), text, rng);
            ExactBuffer rom(content);
            std::vector<Found> expected = naive_scan(rom.bytes.get(), size, text);
            for (ScanEngine engine : available_engines()) {
                ASSERT_EQ(expected, scan_with(engine, rom.view(), text))
                    << scan_engine_name(engine) << " size " << size << " \"" << text << '"';
            }
        }
    }
}

// The table must hold the first MAX_MATCHES naive matches in order, and there must be one full
// notice exactly when there were more.
TEST_F(SearchTest, SearchAgreesWithNaiveScanIncludingTheCap) {
    std::mt19937 rng(77);
    int full_searches = 0;
    for (int round = 0; round < 120; round++) {
        // A quarter of the rounds use 3000 to 5999 bytes, where short texts can pass the cap.
        size_t size = rng() % 4 == 0 ? 3000 + rng() % 3000 : rng() % 400;
        std::string text = random_text(rng);
        std::vector<uint8_t> content = random_rom(size, text, rng);
        ExactBuffer rom(content);
        std::vector<Found> expected = naive_scan(rom.bytes.get(), size, text);
        full_notices = 0;
        relative_search(rom.view(), text.c_str(), &table, NOTICES);
        size_t stored = std::min<size_t>(expected.size(), MAX_MATCHES);
        ASSERT_EQ(int(stored), table.match_count) << "round " << round << " \"" << text << '"';
        for (size_t i = 0; i < stored; i++) {
            const MATCH& m = table.matches[i];
            ASSERT_EQ(expected[i],
                      (Found{uint32_t(m.offset), m.lower_base, m.upper_base, m.digit_base}))
                << "round " << round << " record " << i;
        }
        EXPECT_EQ(expected.size() > MAX_MATCHES ? 1 : 0, full_notices) << "round " << round;
        full_searches += expected.size() > MAX_MATCHES;
    }
    // At least one round must reach the cap, or the full-notice check never ran.
    EXPECT_GT(full_searches, 0);
}

} // namespace
