/*
 * Checks how a command-line help text is split into usages, body lines, list entries and options,
 * mostly against the one sample help below. Each test calls one function and compares its result
 * with literal strings or vectors.
 */
#include "manual/help_text.h"

#include <gtest/gtest.h>

namespace {

// A help in CLI11's form (a line about the program before the usage) with a list whose second
// entry's term runs into the text column, an entry going on over a second line, and an
// example outside the lists.
const char HELP[] = "Does things.\n"
                    "Usage: tool hex ROM [--bases LIST]\n"
                    "                    [--from N]\n"
                    "       tool hex --list\n"
                    "\n"
                    "A line looks like this:\n"
                    "  000010: 53 77 [Sw]\n"
                    "\n"
                    "Options:\n"
                    "  -h,--help        say this\n"
                    "  --match TEXT[:N] take the bases of match N,\n"
                    "                   counted from 1\n"
                    "  -o, --output OUT.png  the file to write\n"
                    "\n"
                    "Commands:\n"
                    "  hex ROM          print lines\n"
                    "\n"
                    "Bytes past the end read as 0.\n";

TEST(HelpText, UsagesAreWholeLinesContinuationsJoined) {
    // The "Usage: " prefix goes. The deeper-indented "[--from N]" line is joined to the usage
    // before it with one space, while the line indented only to the usage column starts a second
    // usage.
    EXPECT_EQ(help_usages(HELP), (std::vector<std::string>{"tool hex ROM [--bases LIST] [--from N]",
                                                           "tool hex --list"}));
    // Without a "Usage:" line the result is an empty vector.
    EXPECT_TRUE(help_usages("No usage here\n").empty());
}

TEST(HelpText, BodyIsEverythingButTheUsage) {
    const std::vector<std::string> body = help_body_lines(HELP);
    // The size check guards the indexing below. body[0] is the line before the usage and body[1]
    // the one after the blank line, so all three usage lines are dropped.
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(body[0], "Does things.");
    EXPECT_EQ(body[1], "A line looks like this:");
    EXPECT_EQ(body.back(), "Bytes past the end read as 0.");
}

TEST(HelpText, EntriesOfEveryListWithTheirWholeText) {
    const std::vector<HelpEntry> entries = help_entries(HELP);
    // Three entries come from Options and one from Commands. The indented example under "A line
    // looks like this:" sits outside any list, so it adds none. A continuation line is joined to
    // its entry with one space.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].term, "-h,--help");
    EXPECT_EQ(entries[0].text, "say this");
    EXPECT_EQ(entries[1].term, "--match TEXT[:N]");
    EXPECT_EQ(entries[1].text, "take the bases of match N, counted from 1");
    EXPECT_EQ(entries[2].term, "-o, --output OUT.png");
    EXPECT_EQ(entries[2].text, "the file to write");
    EXPECT_EQ(entries[3].term, "hex ROM");
    EXPECT_EQ(entries[3].text, "print lines");
}

TEST(HelpText, TermsNameOptionsAndTheirValues) {
    struct Case {
        const char* term;
        std::vector<std::string> names;
        const char* value;
    } cases[] = {
        {"-h,--help", {"-h", "--help"}, ""},
        {"-o, --output OUT.png", {"-o", "--output"}, "OUT.png"},
        {"--format F", {"--format"}, "F"},
        {"--match TEXT[:N]", {"--match"}, "TEXT[:N]"},
        {"hex ROM", {}, ""},
        {"FILE TEXT", {}, ""},
    };
    // Option names split at a comma, with or without a space after it, and stop before the value.
    // A term without a leading dash, such as "hex ROM", yields neither names nor a value.
    for (const Case& c : cases) {
        EXPECT_EQ(term_option_names(c.term), c.names) << c.term;
        EXPECT_EQ(term_value_name(c.term), c.value) << c.term;
    }
}

TEST(HelpText, HeadingsAreShortWordsAtTheMarginWithAColon) {
    for (const char* line : {"Options:", "Commands:", "Exit status:"})
        EXPECT_TRUE(is_heading(line)) << line;
    // Each of these is rejected: an indented line, text after the colon, a word holding digits,
    // and a lone colon.
    for (const char* line : {"  Options:", "Exit status: 0 done", "Numbers 0x10:", ":"})
        EXPECT_FALSE(is_heading(line)) << line;
}

TEST(HelpText, ValuesNamedAsFilesAreFiles) {
    for (const char* name : {"FILE", "OUT.png", "OUT.tbl", "IN", "OUT", "ROM", "TABLE.tbl"})
        EXPECT_TRUE(value_name_is_file(name)) << name;
    for (const char* name : {"N", "R", "F", "WxH", "TEXT[:N]", "LIST", "OFFSET", ""})
        EXPECT_FALSE(value_name_is_file(name)) << name;
}

TEST(HelpText, OptionsKnownOnlyFromTheHelp) {
    // Only the three Options entries count, since the "hex ROM" entry has no option names.
    // "OUT.png" marks a file value; "TEXT[:N]" is a value but not a file.
    const std::vector<ReferenceOption> options = help_options(HELP);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].names, (std::vector<std::string>{"-h", "--help"}));
    EXPECT_FALSE(options[0].takes_value);
    EXPECT_EQ(options[1].names, std::vector<std::string>{"--match"});
    EXPECT_TRUE(options[1].takes_value);
    EXPECT_FALSE(options[1].file_value);
    EXPECT_EQ(options[2].names, (std::vector<std::string>{"-o", "--output"}));
    EXPECT_TRUE(options[2].file_value);
}

} // namespace
