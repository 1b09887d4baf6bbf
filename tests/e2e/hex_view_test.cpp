// Reading the ROM around a match: the hex view opened on a selected result, decoded through
// that result's bases, and opened with no result to show.
#include <gtest/gtest.h>
#include <unistd.h>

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

    // One line down, the match's line shows without the highlight. The list has the keys from
    // the start; the pointer rests below the lines of the file.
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

    ASSERT_TRUE(dismiss_no_result_warning(session));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    EXPECT_TRUE(wait_for_rows(session, {NO_FILE_ROW}));
    EXPECT_TRUE(row_highlighted(session.shot(), 0));

    ASSERT_TRUE(press_button(session, HEX_BACK_BUTTON));
    EXPECT_TRUE(session.wait_until(main_screen_shown, "the main screen"));
}

// The dialogue ROM, then five ramps where "abcd" fits 1155 times.
std::string dialogue_and_ramps() {
    return dialogue_rom() + ramp_rom();
}

// Scrolled to the end of a long result list, a new search with fewer results shows them from
// the top with the first selected, and the hex view opens on it.
TEST(HexView, ANewSearchShowsItsFirstResultSelectedAtTheTop) {
    const std::string rom = dialogue_and_ramps();
    SessionOptions options;
    options.files = {{"game.rom", rom}, {"Vandrel2.ini", settings_file("game.rom", "abcd")}};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(dismiss_table_full_warning(session));
    ASSERT_TRUE(session.key("End"));
    ASSERT_TRUE(wait_for_highlight(session, LIST_ROWS - 1));

    // "Welcome" is found once.
    ASSERT_TRUE(replace_search_text(session, "Welcome"));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(wait_for_rows(session, {match_line(rom, 0x10, GAME_LETTERS)}));
    ASSERT_TRUE(wait_for_highlight(session, 0));

    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(wait_for_highlight(session, 1));
    EXPECT_TRUE(row_shows(session.shot(), 1, hex_line(rom, 1, GAME_LETTERS)));
    EXPECT_FALSE(find_text(session.shot(), "No Result Selected or", white()));
}

// A hex view of more than 10.7 million lines: the scroll bar's thumb lies inside the list, at
// its bottom once the view is at the end, and nothing is drawn above the list.
TEST(HexView, TheScrollBarStaysInsideTheListOfA180MiBImage) {
    Session session;
    const std::string path = session.work_file("big.bin");
    ASSERT_TRUE(write_file(path, ""));
    ASSERT_EQ(truncate(path.c_str(), 180 << 20), 0); // sparse: no disk space taken
    ASSERT_TRUE(write_file(session.work_file("Vandrel2.ini"), settings_file(path, "Sword")));
    ASSERT_TRUE(session.start(Millis(20000)));
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, path));

    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(dismiss_no_result_warning(session));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(session.park_mouse());
    ASSERT_TRUE(session.key("End"));
    ASSERT_TRUE(wait_for_highlight(session, LIST_ROWS - 1));

    // 180 MiB (0xB400000 bytes) make 11796481 lines, the last one past the file's end, 25 of
    // them shown: the thumb is the track's last pixel row or two, its checkered pattern in the
    // bar's 9 columns at x 621..629; the rest of the track is black. The rows are drawn before
    // the bar, so a shot can catch the frame between the two: the bar is waited for.
    constexpr int BAR_LEFT = 621, BAR_RIGHT = 629, TRACK_TOP = 92, TRACK_BOTTOM = 293;
    // The highest and lowest pixel rows of the track with the thumb's pattern, or -1.
    const auto thumb_rows = [](const Screenshot& shot) {
        std::pair<int, int> rows{-1, -1};
        for (int y = TRACK_TOP; y <= TRACK_BOTTOM; ++y) {
            for (int x = BAR_LEFT; x <= BAR_RIGHT; ++x) {
                if (shot.at(x, y) != white()) continue;
                if (rows.first < 0) rows.first = y;
                rows.second = y;
                break;
            }
        }
        return rows;
    };
    Screenshot shot;
    const auto at_the_end = [&](const Screenshot& seen) {
        shot = seen;
        return read_list_row(seen, LIST_ROWS - 2).substr(0, 8) == "B3FFFF0:" &&
               thumb_rows(seen).second == TRACK_BOTTOM;
    };
    EXPECT_TRUE(session.wait_until(at_the_end, "the last lines with the thumb at the track's end"));
    EXPECT_EQ(read_list_row(shot, LIST_ROWS - 2).substr(0, 8), "B3FFFF0:")
        << read_list_row(shot, LIST_ROWS - 2);
    EXPECT_GE(thumb_rows(shot).first, TRACK_BOTTOM - 2)
        << "the thumb reaches up to y " << thumb_rows(shot).first;
    EXPECT_EQ(thumb_rows(shot).second, TRACK_BOTTOM) << "no thumb at the track's end";
    // Above the list: the column headings and the screen's background, as on any screen.
    EXPECT_EQ(read_text(shot, HEADING_X, HEADING_Y, 72, light_yellow()), HEX_TITLES);
    for (int y = 8; y < HEADING_Y; ++y)
        for (int x = BAR_LEFT; x <= BAR_RIGHT; ++x)
            ASSERT_EQ(shot.at(x, y), dark_red()) << "(" << x << ", " << y << ")";
}

} // namespace
} // namespace e2e
