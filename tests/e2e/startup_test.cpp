// A user's first sessions: the about box, the main screen with its defaults, leaving the
// program, and the two ways start-up can fail.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

// Every pixel of the w x h rectangle at (x, y) has one of the two colours.
bool only_colours(const Screenshot& shot, int x, int y, int w, int h, Rgb a, Rgb b) {
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            if (!shot.contains(px, py) || (shot.at(px, py) != a && shot.at(px, py) != b))
                return false;
    return true;
}

// The clock of the title line as seconds since midnight, if it reads as "HH:MM:SS".
std::optional<int> title_clock(const Screenshot& shot) {
    std::string t = read_text(shot, TITLE_TIME_X, 0, 8, light_yellow());
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit((unsigned char)t[size_t(i)])) return std::nullopt;
    if (t[2] != ':' || t[5] != ':') return std::nullopt;
    int h = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2)), s = std::stoi(t.substr(6, 2));
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

int seconds_since_midnight_now() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// b - a on a 24-hour clock, in -43200..43199.
int clock_difference(int a, int b) {
    return ((b - a) % 86400 + 86400 + 43200) % 86400 - 43200;
}

TEST(Startup, FirstRunShowsTheAboutBoxWhiteOnBlack) {
    Session session;
    ASSERT_TRUE(session.start());
    std::optional<Point> heading = session.wait_for_text_anywhere("Vandrel v2.10", white());
    ASSERT_TRUE(heading);

    // The program's pointer starts on the box's button.
    ASSERT_TRUE(session.park_mouse());
    std::optional<Point> button = session.wait_for_text_anywhere("OK", white());
    ASSERT_TRUE(button);
    Screenshot shot = session.shot();
    EXPECT_TRUE(only_colours(shot, heading->x, heading->y, 13 * 8, 8, white(), black()));
    EXPECT_GT(button->y, heading->y);
    // The main screen waits until the box is dismissed.
    EXPECT_NE(read_text(shot, 0, 0, 14, light_yellow()), " Vandrel v2.10");
    EXPECT_FALSE(session.exit_status());
}

TEST(Startup, MainScreenShowsTheDefaultsOfAFirstRun) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()));

    Screenshot shot = session.shot();
    // The title line: product and version, blanks up to the clock, on red.
    EXPECT_EQ(read_text(shot, 0, 0, 69, light_yellow()), " Vandrel v2.10" + std::string(55, ' '));
    EXPECT_TRUE(only_colours(shot, 0, 0, 624, 8, red(), light_yellow()));
    EXPECT_TRUE(only_colours(shot, 624, 0, 16, 8, dark_red(), dark_red()));
    // The search field holds "Sword" and nothing behind it.
    EXPECT_EQ(read_text(shot, SEARCH_FIELD_X, SEARCH_FIELD_Y, 16, white()),
              "Sword" + std::string(11, ' '));
    EXPECT_EQ(read_text(shot, 8, SEARCH_FIELD_Y, 11, light_yellow()), "SearchText:");
    EXPECT_EQ(read_text(shot, 8, LOADED_FILE_Y, 11, light_yellow()), "LoadedFile:");
    // No file is loaded: the loaded-file line is bare background.
    EXPECT_TRUE(only_colours(shot, LOADED_FILE_X, LOADED_FILE_Y, 320, 8, dark_red(), dark_red()));
}

TEST(Startup, TitleLineClockShowsTheLocalTimeAndAdvances) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));

    std::optional<int> first = title_clock(session.shot());
    ASSERT_TRUE(first) << "the clock reads \""
                       << read_text(session.shot(), TITLE_TIME_X, 0, 8, light_yellow()) << "\"";
    EXPECT_LE(std::abs(clock_difference(*first, seconds_since_midnight_now())), 2);

    std::optional<int> later;
    ASSERT_TRUE(session.wait_until(
        [&](const Screenshot& shot) {
            later = title_clock(shot);
            return later && *later != *first;
        },
        "the clock to advance", Millis(3000)));
    EXPECT_GE(clock_difference(*first, *later), 1);
    EXPECT_LE(clock_difference(*first, *later), 2);
}

class LeavingTheMainScreen : public ::testing::TestWithParam<NamedStep> {};

TEST_P(LeavingTheMainScreen, EndsWithStatusZeroAndWritesTheSettingsFile) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()));

    ASSERT_TRUE(GetParam().run(session));
    EXPECT_EQ(session.wait_exit(), 0);

    EXPECT_EQ(list_dir(session.work_dir()), std::vector<std::string>{"Vandrel2.ini"});
    std::string settings = read_file(session.work_file("Vandrel2.ini"));
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings[0], '\0'); // no ROM path
    EXPECT_EQ(settings.substr(256, 6), std::string("Sword\0", 6));
    EXPECT_EQ(session.program_stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Startup, LeavingTheMainScreen,
    ::testing::Values(NamedStep{"Escape", [](Session& s) { return s.key("Escape"); }},
                      NamedStep{"ExitButton",
                                [](Session& s) { return s.click_button(8, 440, 48, 16); }}),
    CaseName());

TEST(StartupFailure, WithoutTheDataFileTheProgramSaysSoAndEnds) {
    TempDir dir;
    const std::string program = dir.file("vandrel");
    ASSERT_TRUE(copy_file(vandrel_program(), program));

    RunResult run =
        run_program({program, {program}, {"PATH=/usr/bin:/bin", "HOME=" + dir.path()}, dir.path()});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.out, "Error Loading: Mornu.dat!\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"vandrel"}); // no settings file
}

TEST(StartupFailure, WithoutADisplayTheProgramSaysSoAndEnds) {
    TempDir dir;
    ASSERT_TRUE(file_exists(vandrel_data_file()));

    RunResult run = run_program({vandrel_program(),
                                 {vandrel_program()},
                                 {"PATH=/usr/bin:/bin", "HOME=" + dir.path()},
                                 dir.path()});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.out, "Unable to open 640x480x8bpp VESA2L screen\n");
    EXPECT_EQ(run.err, "No X display could be opened: is DISPLAY set?\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(list_dir(dir.path()).empty()); // no settings file
}

// The command line is read before anything else: --help and --version need no display and
// write no settings; anything not understood is the usage and status 2.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out_starts, err_starts;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersWithoutOpeningAWindow) {
    const CommandLineCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> argv{vandrel_program()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult run = run_program(
        {vandrel_program(), argv, {"PATH=/usr/bin:/bin", "HOME=" + dir.path()}, dir.path()});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts) << run.out;
    EXPECT_EQ(run.err.substr(0, c.err_starts.size()), c.err_starts) << run.err;
    if (c.out_starts.empty()) {
        EXPECT_EQ(run.out, "");
    }
    if (c.err_starts.empty()) {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(list_dir(dir.path()).empty()); // no settings file
}

INSTANTIATE_TEST_SUITE_P(
    Startup, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Relative search, hex and tile views", ""},
        CommandLineCase{"Version", {"--version"}, 0, "Vandrel v2.10\n", ""},
        CommandLineCase{"UnknownOption",
                        {"--fullscreen"},
                        2,
                        "",
                        "vandrel: The following argument was not expected: --fullscreen\n"
                        "Usage: vandrel [OPTIONS] [FILE]\n"},
        CommandLineCase{"TwoFiles", {"a.rom", "b.rom"}, 2, "", "vandrel: "}),
    CaseName());

} // namespace
} // namespace e2e
