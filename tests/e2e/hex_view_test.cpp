// Reading the ROM around a match: the hex view opened on a selected result, decoded through
// that result's bases, and opened with no result to show.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

SessionOptions with_dialogue(const std::string& text) {
    SessionOptions options;
    options.files = {{"dialogue.rom", dialogue_rom()},
                     {"Vandrel2.ini", settings_file("dialogue.rom", text)}};
    return options;
}

// Every line of the dialogue ROM's hex view: 128 bytes make 128 / 16 + 1 lines.
std::vector<std::string> hex_lines(Bases bases) {
    std::vector<std::string> lines;
    for (uint32_t line = 0; line <= 0x80 / 16; ++line)
        lines.push_back(hex_line(dialogue_rom(), line, bases));
    return lines;
}

// Waits until exactly row `row` of the list is highlighted.
bool wait_for_highlight(Session& session, int row) {
    return session.wait_until(
        [&](const Screenshot& s) {
            for (int r = 0; r < LIST_ROWS; ++r)
                if (row_highlighted(s, r) != (r == row)) return false;
            return true;
        },
        "row " + std::to_string(row) + " alone to be highlighted");
}

enum class WayBack { escape, back_button };

struct MatchCase {
    const char* name;
    int result_row;   // in the result list for "Sword"
    std::string word; // as the ROM stores it
    Bases bases;
    WayBack way_back;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class HexViewOfAMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(HexViewOfAMatch, OpensAtItsLineDecodedThroughItsBases) {
    const MatchCase& c = GetParam();
    const std::string rom = dialogue_rom();
    const uint32_t offset = uint32_t(rom.find(c.word));
    const int line = int(offset / 16);
    const std::vector<std::string> lines = hex_lines(c.bases);
    // The word reads as itself in the relative text, which starts at character 57.
    ASSERT_EQ(lines[size_t(line)].substr(57 + offset % 16, 5), "Sword");

    Session session(with_dialogue("Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    const std::vector<std::string> results{
        match_line(rom, uint32_t(rom.find(game_text("Sword"))), GAME_LETTERS),
        match_line(rom, uint32_t(rom.find("Sword")), ASCII_LETTERS)};
    ASSERT_TRUE(wait_for_rows(session, results));
    ASSERT_TRUE(select_row(session, c.result_row));

    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(wait_for_highlight(session, line));
    ASSERT_TRUE(wait_for_rows(session, lines));
    Screenshot shot = session.shot();
    EXPECT_EQ(read_text(shot, 8, LOADED_FILE_Y, 11, light_yellow()), "LoadedFile:");
    EXPECT_EQ(read_text(shot, LOADED_FILE_X, LOADED_FILE_Y, 13, light_yellow()), "dialogue.rom ");

    // One line down, the match's line shows without the highlight. The list takes the keys
    // while the pointer rests on it, below the lines of the file.
    ASSERT_TRUE(session.move_mouse(list_row_point(20).x, list_row_point(20).y));
    ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_highlight(session, line + 1));
    ASSERT_TRUE(wait_for_rows(session, lines));

    ASSERT_TRUE(c.way_back == WayBack::escape ? session.key("Escape")
                                              : press_button(session, HEX_BACK_BUTTON));
    ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen"));
    ASSERT_TRUE(session.park_mouse());
    EXPECT_TRUE(wait_for_rows(session, results));
    EXPECT_FALSE(session.exit_status());
}

INSTANTIATE_TEST_SUITE_P(
    HexView, HexViewOfAMatch,
    ::testing::Values(MatchCase{"GameEncodingThenEscape", 0, game_text("Sword"), GAME_LETTERS,
                                WayBack::escape},
                      MatchCase{"AsciiThenBack", 1, "Sword", ASCII_LETTERS, WayBack::back_button}),
    CaseName());

TEST(HexView, WithoutAFileWarnsAndSaysSo) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));

    ASSERT_TRUE(wait_for_alert(session, {"Warning:", "No Result Selected or", "no file loaded."},
                               "Who Cares?"));
    ASSERT_TRUE(dismiss_alert(session, "No Result Selected or"));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    EXPECT_TRUE(wait_for_rows(session, {NO_FILE_ROW}));
    EXPECT_TRUE(row_highlighted(session.shot(), 0));

    ASSERT_TRUE(press_button(session, HEX_BACK_BUTTON));
    EXPECT_TRUE(session.wait_until(main_screen_shown, "the main screen"));
}

TEST(HexView, ASelectionLeftFromALongerSearchCountsAsNoResult) {
    const std::string rom = dialogue_rom();
    Session session(with_dialogue("Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(wait_for_rows(
        session, {match_line(rom, uint32_t(rom.find(game_text("Sword"))), GAME_LETTERS),
                  match_line(rom, uint32_t(rom.find("Sword")), ASCII_LETTERS)}));
    ASSERT_TRUE(select_row(session, 1));

    // "Welcome" is found once: the second line is gone and nothing is highlighted.
    ASSERT_TRUE(replace_search_text(session, "Welcome"));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(wait_for_rows(session, {match_line(rom, 0x10, GAME_LETTERS)}));
    ASSERT_TRUE(wait_for_highlight(session, -1));

    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(wait_for_alert(session, {"Warning:", "No Result Selected or", "no file loaded."},
                               "Who Cares?"));
    ASSERT_TRUE(dismiss_alert(session, "No Result Selected or"));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    // Opened at the top, with no bases: every relative character is a dot.
    ASSERT_TRUE(wait_for_highlight(session, 0));
    EXPECT_TRUE(wait_for_rows(session, hex_lines(NO_BASES)));
}

} // namespace
} // namespace e2e
