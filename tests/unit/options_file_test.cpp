/*
 * Checks the key=value options file. parse_options skips remarks, blank lines, lines with no '='
 * and keys that aren't in option form. It splits each kept line at its first '=', and a later line
 * replaces an earlier one with the same key. set_option refuses bad keys and values, formatting
 * and parsing round-trip the entries in order, and reading a path that can't be read yields no
 * entries.
 */
#include "options/options_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(OptionsFile, ReadsKeysAndSkipsWhatIsNotAnOption) {
    // Three entries survive. Lines without '=' and keys with spaces or upper case are dropped.
    // Only the first '=' splits a line, so the table path keeps its own '='. A key with an empty
    // value is kept with an empty string.
    OptionsFile options = parse_options("# remark\n"
                                        "search.units=16le\r\n"
                                        "\n"
                                        "no equals sign\n"
                                        "Bad Key=1\n"
                                        "hexview.table=/roms/a=b.tbl\n"
                                        "search.units=16be\n" // a later line wins
                                        "tileview.palette=");
    ASSERT_EQ(3u, options.entries.size());
    EXPECT_EQ("16be", option_or(options, "search.units", "8"));
    EXPECT_EQ("/roms/a=b.tbl", option_or(options, "hexview.table", ""));
    ASSERT_NE(nullptr, find_option(options, "tileview.palette"));
    EXPECT_EQ("", *find_option(options, "tileview.palette"));
    EXPECT_EQ("gojuon", option_or(options, "search.kana", "gojuon"));
}

TEST(OptionsFile, DamagedBytesNeverFail) {
    // The length is given explicitly because the literal holds NUL bytes. Bytes that aren't text
    // give no entries and no failure.
    const std::string damaged("\xFF\xFE\0\0=\n=x\n\x01\x02key=\x80\x81", 16);
    OptionsFile options = parse_options(damaged);
    EXPECT_TRUE(options.entries.empty());
}

// Setting search.kana again replaces the value but keeps the key's first position, so it is still
// entry 0 after the round trip. Values containing a newline, upper-case keys and empty keys are
// refused. Removing a missing key does nothing.
TEST(OptionsFile, WrittenOptionsReadBackInOrder) {
    OptionsFile options;
    ASSERT_TRUE(set_option(&options, "search.kana", "jis"));
    ASSERT_TRUE(set_option(&options, "hexview.table", "/home/ユーザー/game.tbl"));
    ASSERT_TRUE(set_option(&options, "search.kana", "gojuon"));
    EXPECT_FALSE(set_option(&options, "search.kana", "two\nlines"));
    EXPECT_FALSE(set_option(&options, "Upper", "x"));
    EXPECT_FALSE(set_option(&options, "", "x"));
    remove_option(&options, "missing");
    OptionsFile again = parse_options(format_options(options));
    EXPECT_EQ(options.entries, again.entries);
    EXPECT_EQ("search.kana", again.entries[0].first);
    remove_option(&again, "search.kana");
    EXPECT_EQ(nullptr, find_option(again, "search.kana"));
}

// A FIFO, a missing path and a directory all read as an empty set of options. A written file then
// reads back the same entries.
TEST(OptionsFile, FileThatCannotBeReadMeansDefaults) {
    char pattern[] = "/tmp/vandrel-options-XXXXXX";
    std::string directory = mkdtemp(pattern);
    std::string pipe = directory + "/pipe", file = directory + "/" + OPTIONS_FILE_NAME;
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    EXPECT_TRUE(read_options_file(pipe).entries.empty()); // returns at once, no writer waited for
    EXPECT_TRUE(read_options_file(directory + "/missing").entries.empty());
    EXPECT_TRUE(read_options_file(directory).entries.empty());

    OptionsFile options;
    set_option(&options, "search.units", "16be");
    std::string error;
    ASSERT_TRUE(write_options_file(file, options, &error)) << error;
    EXPECT_EQ(options.entries, read_options_file(file).entries);
    unlink(file.c_str());
    unlink(pipe.c_str());
    rmdir(directory.c_str());
}

} // namespace
