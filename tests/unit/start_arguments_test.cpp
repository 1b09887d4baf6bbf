/*
 * Tests read_start_arguments, which turns the command-line words into a StartRequest. The request
 * either runs, with an optional ROM file, or stops with an exit status and text for standard
 * output or standard error. Help and version write to out with status 0. Any other unusable word
 * gives a usage message on err with USAGE_EXIT_STATUS.
 */
#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct RunCase {
    const char* name;
    Words words;
    std::string rom_file;
};

TEST(StartArguments, RunsWithTheFileGivenOrNone) {
    const RunCase cases[] = {
        {"nothing", {}, ""},
        {"a file", {"game.sfc"}, "game.sfc"},
        {"a path with blanks", {"/roms/My Game (J).smc"}, "/roms/My Game (J).smc"},
        {"a file named like an option, after --", {"--", "--help"}, "--help"},
        {"a file named -", {"-"}, "-"},
    };
    for (const RunCase& c : cases) {
        StartRequest request = read_start_arguments(c.words);
        EXPECT_TRUE(request.run) << c.name << ": " << request.err;
        EXPECT_EQ(request.options.rom_file, c.rom_file) << c.name;
        EXPECT_EQ(request.out, "") << c.name;
        EXPECT_EQ(request.err, "") << c.name;
    }
}

TEST(StartArguments, HelpNamesTheUsageTheFileAndEveryOption) {
    // Help is honoured even after a file name.
    for (const Words& words : {Words{"--help"}, Words{"-h"}, Words{"game.sfc", "--help"}}) {
        StartRequest request = read_start_arguments(words);
        EXPECT_FALSE(request.run);
        EXPECT_EQ(request.exit_status, 0);
        EXPECT_EQ(request.err, "");
        // Each part is searched for anywhere in out, so the text around the parts can change
        // without failing the test.
        for (const char* part : {"Usage: vandrel [OPTIONS] [FILE]", "FILE", "--help", "--version",
                                 "remembered from the last run"})
            EXPECT_NE(request.out.find(part), std::string::npos) << words[0] << ": " << part;
    }
}

TEST(StartArguments, VersionIsTheTitleLine) {
    StartRequest request = read_start_arguments({"--version"});
    EXPECT_FALSE(request.run);
    EXPECT_EQ(request.exit_status, 0);
    EXPECT_EQ(request.out, "Vandrel v2.10\n");
    EXPECT_EQ(request.err, "");
}

struct UsageCase {
    const char* name;
    Words words;
    std::string reason_part; // in the first line
};

TEST(StartArguments, AnythingElseIsTheUsageAndStatusTwo) {
    const UsageCase cases[] = {
        {"an unknown long option", {"--frobnicate"}, "--frobnicate"},
        {"an unknown short option", {"-x"}, "-x"},
        {"an unknown option beside a file", {"game.sfc", "--full-screen"}, "--full-screen"},
        {"two files", {"one.sfc", "two.sfc"}, "two.sfc"},
    };
    for (const UsageCase& c : cases) {
        StartRequest request = read_start_arguments(c.words);
        EXPECT_FALSE(request.run) << c.name;
        EXPECT_EQ(request.exit_status, USAGE_EXIT_STATUS) << c.name;
        EXPECT_EQ(request.out, "") << c.name;
        // The first line starts with "vandrel: " and names the offending word, and the full usage
        // follows on a line of its own.
        const std::string first_line = request.err.substr(0, request.err.find('\n'));
        EXPECT_EQ(first_line.rfind("vandrel: ", 0), 0u) << c.name << ": " << request.err;
        EXPECT_NE(first_line.find(c.reason_part), std::string::npos)
            << c.name << ": " << request.err;
        EXPECT_NE(request.err.find("\nUsage: vandrel [OPTIONS] [FILE]\n"), std::string::npos)
            << c.name << ": " << request.err;
    }
}

} // namespace
