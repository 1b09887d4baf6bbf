/*
 * Tests the search options. parse_options and format_options read and write a key=value options
 * file. search_options_from takes the search.* keys out of that file, and store_search_options
 * writes them back. window_search turns the text typed into the search window into a ClassSearch
 * and ClassQuery, or into two lines of error text. Keys of other subsystems, such as
 * hexview.table, must survive a store untouched.
 */
#include "search/search_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(SearchOptions, KeptUnderSearchKeysAndDamagedValuesMeanDefaults) {
    OptionsFile file = parse_options("hexview.table=x.tbl\nsearch.units=16be\nsearch.kana=jis\n"
                                     "search.classes=/tmp/c.txt\nsearch.numbers=1\n");
    SearchOptions options = search_options_from(file);
    EXPECT_EQ(options.units, UNITS_16BE);
    EXPECT_EQ(options.kana, KANA_JIS);
    EXPECT_EQ(options.classes_path, "/tmp/c.txt");
    EXPECT_TRUE(options.numbers);
    EXPECT_FALSE(is_default_search(options));

    SearchOptions damaged = search_options_from(
        parse_options("search.units=12\nsearch.kana=katakana\nsearch.numbers=yes\n"));
    // A value that cannot be read (units 12, kana katakana, numbers yes) gives that option's
    // default instead of failing the whole file.
    EXPECT_TRUE(is_default_search(damaged));

    // Storing keeps the other subsystems' keys and round-trips.
    options.classes_path.clear();
    options.numbers = false;
    store_search_options(options, &file);
    EXPECT_EQ(*find_option(file, "hexview.table"), "x.tbl");
    // An empty classes path is stored by removing its key, not by writing an empty value.
    EXPECT_EQ(find_option(file, "search.classes"), nullptr);
    SearchOptions again = search_options_from(parse_options(format_options(file)));
    EXPECT_EQ(again.units, UNITS_16BE);
    EXPECT_EQ(again.kana, KANA_JIS);
    EXPECT_FALSE(again.numbers);
}

TEST(SearchOptions, WindowTextIsRomajiInKanaModeAndNumbersWhenAsked) {
    ClassSearch search;
    ClassQuery query;
    std::string line1, line2;
    SearchOptions kana;
    kana.kana = KANA_GOJUON;
    ASSERT_TRUE(window_search(kana, "sakura HP", &search, &query, &line1, &line2));
    EXPECT_EQ(query.length, 6); // さくら, blank, H, P
    EXPECT_EQ(query.class_at[0], 3);
    EXPECT_EQ(query.index_at[1], 7); // く
    EXPECT_EQ(query.class_at[4], 1); // 'H' stays Latin

    SearchOptions wide;
    wide.units = UNITS_16LE;
    ASSERT_TRUE(window_search(wide, "sakura", &search, &query, &line1, &line2));
    EXPECT_EQ(query.class_at[0], 0) << "without kana the letters stay Latin";

    SearchOptions numbers;
    numbers.numbers = true;
    // Blank runs of any length separate numbers, and 0x64 is read as hex 100. index_at holds each
    // number less the first, so the last is 100 - 10 = 90, while first_number keeps 10.
    ASSERT_TRUE(window_search(numbers, " 10 20  35 0x64", &search, &query, &line1, &line2));
    EXPECT_EQ(query.length, 4);
    EXPECT_EQ(query.index_at[3], 90);
    EXPECT_EQ(search.first_number, 10u);
    // A letter O for zero, a minus sign, a comma and a value too large are each refused with the
    // same two-line hint.
    for (const char* bad : {"10 2O", "-5 3", "10,20", "99999999999"}) {
        EXPECT_FALSE(window_search(numbers, bad, &search, &query, &line1, &line2)) << bad;
        EXPECT_EQ(line1, "Numbers: whole numbers");
        EXPECT_EQ(line2, "separated by blanks");
    }
}

TEST(SearchOptions, ABadClassFileIsNamedWithItsLineAndReason) {
    char path[] = "/tmp/vandrel-search-classes-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc\nbcd\n", 8), 8);
    close(fd);
    SearchOptions options;
    options.classes_path = path;
    ClassSearch search;
    ClassQuery query;
    std::string line1, line2;
    // 'b' stands in both lines of the class file, so the search is refused. The two lines name the
    // file, then the duplicate with its line and code point.
    EXPECT_FALSE(window_search(options, "x", &search, &query, &line1, &line2));
    EXPECT_EQ(line1, "Class file " + std::string(path));
    EXPECT_EQ(line2, "line 2: 'b' (U+0062) already stands in line 1");
    unlink(path);
    // A class file of kana makes the text romaji even without a kana order.
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string kana_class = "らりるれろ\n";
    ASSERT_EQ(write(fd, kana_class.data(), kana_class.size()), ssize_t(kana_class.size()));
    close(fd);
    ASSERT_TRUE(window_search(options, "riru", &search, &query, &line1, &line2));
    EXPECT_EQ(query.class_at[0], 0);
    // る is the third character of the only class line, so it has class 0 and index 2.
    EXPECT_EQ(query.index_at[1], 2);
    unlink(path);
}

} // namespace
