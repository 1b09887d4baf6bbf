// A translator's searches: a word of the game's dialogue found under the game's own encoding
// and in plain ASCII, the two warnings a search can give, and a search with no file loaded.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

enum class Press { click, alt_l };

bool press_search(Session& session, Press how) {
    return how == Press::click ? press_button(session, SEARCH_BUTTON) : session.key("alt+l");
}

// Starts the program on `rom` through the settings file, with `text` in the search field.
SessionOptions with_rom(const std::string& rom, const std::string& text) {
    SessionOptions options;
    options.files = {{"game.rom", rom}, {"Vandrel2.ini", settings_file("game.rom", text)}};
    return options;
}

struct SearchCase {
    const char* name;
    std::string rom;
    std::string text; // typed over what the field holds
    Press press;
    std::vector<std::string> lines; // the result list, top to bottom
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<SearchCase> search_cases() {
    const std::string dialogue = dialogue_rom(), plain = plain_sword_rom();
    const uint32_t game_sword = uint32_t(dialogue.find(game_text("Sword")));
    const uint32_t ascii_sword = uint32_t(dialogue.find("Sword"));
    const uint32_t game_price = uint32_t(dialogue.find(game_text("150 gold")));
    const uint32_t ascii_price = uint32_t(dialogue.find("150 gold"));
    return {
        {"WordByClick",
         dialogue,
         "Sword",
         Press::click,
         {match_line(dialogue, game_sword, GAME_LETTERS),
          match_line(dialogue, ascii_sword, ASCII_LETTERS)}},
        {"PriceByAltL",
         dialogue,
         "150 gold",
         Press::alt_l,
         {match_line(dialogue, game_price, GAME_LOWER_AND_DIGITS),
          match_line(dialogue, ascii_price, ASCII_LOWER_AND_DIGITS)}},
        {"PlainAsciiByAltL",
         plain,
         "Sword",
         Press::alt_l,
         {"000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]",
          match_line(plain, 0x20, ASCII_LETTERS)}},
    };
}

class SearchingTheRom : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchingTheRom, ListsEveryPlaceTheTextFitsWithItsBases) {
    const SearchCase& c = GetParam();
    Session session(with_rom(c.rom, "Farewell"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, "game.rom"));
    ASSERT_TRUE(wait_for_rows(session, {NO_MATCHES_ROW}));

    ASSERT_TRUE(replace_search_text(session, c.text));
    ASSERT_TRUE(press_search(session, c.press));
    ASSERT_TRUE(wait_for_rows(session, c.lines));
    EXPECT_TRUE(row_highlighted(session.shot(), 0)); // the selection stays on the first line

    // Selecting the last result shows the first one without the highlight.
    const int last = int(c.lines.size()) - 1;
    ASSERT_TRUE(select_row(session, last));
    ASSERT_TRUE(session.wait_until(
        [&](const Screenshot& s) { return row_highlighted(s, last) && !row_highlighted(s, 0); },
        "the last result to be selected"));
    ASSERT_TRUE(wait_for_rows(session, c.lines));

    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Search, SearchingTheRom, ::testing::ValuesIn(search_cases()), CaseName());

TEST(Search, AShortTextIsSearchedAfterAWarning) {
    const std::string plain = plain_sword_rom();
    Session session(with_rom(plain, "Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(replace_search_text(session, "Swo"));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));

    ASSERT_TRUE(wait_for_alert(
        session, {"Warning:", "This string may produce", "too many matches!"}, "Who Cares?"));
    // The warning comes before the scan.
    EXPECT_TRUE(rows_show(session.shot(), {NO_MATCHES_ROW}));
    ASSERT_TRUE(dismiss_alert(session, "This string may produce"));
    EXPECT_TRUE(wait_for_rows(
        session, {match_line(plain, 0x10, ASCII_LETTERS), match_line(plain, 0x20, ASCII_LETTERS)}));
}

TEST(Search, MoreThan1024MatchesKeepTheFirst1024) {
    const std::string ramps = ramp_rom();
    auto ramp_line = [&](uint32_t offset) {
        return match_line(ramps, offset, {int(offset % 256), NO_BASE, NO_BASE});
    };
    Session session(with_rom(ramps, "abcd"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));

    ASSERT_TRUE(dismiss_table_full_warning(session));
    std::vector<std::string> first_page;
    for (uint32_t offset = 0; offset < LIST_ROWS; ++offset)
        first_page.push_back(ramp_line(offset));
    ASSERT_TRUE(wait_for_rows(session, first_page));

    // 231 matches in each of the first four ramps, so the 1024th lies 99 bytes into the fifth.
    // The list has had the keys since the screen opened; the pointer rests clear of the rows
    // read below.
    ASSERT_TRUE(session.move_mouse(list_row_point(5).x, list_row_point(5).y));
    ASSERT_TRUE(session.key("End"));
    const std::vector<std::string> last_two{ramp_line(4 * 256 + 98), ramp_line(4 * 256 + 99)};
    ASSERT_TRUE(wait_for_rows(session, last_two, LIST_ROWS - 2));
    EXPECT_TRUE(row_highlighted(session.shot(), LIST_ROWS - 1));
    ASSERT_TRUE(session.key("Up"));
    ASSERT_TRUE(
        session.wait_until([](const Screenshot& s) { return row_highlighted(s, LIST_ROWS - 2); },
                           "the selection to move up"));
    EXPECT_TRUE(wait_for_rows(session, last_two, LIST_ROWS - 2));
}

TEST(Search, WithoutAFileSaysSo) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));

    ASSERT_TRUE(wait_for_alert(session, {"Error: No file", "is loaded"}, "OK"));
    ASSERT_TRUE(dismiss_alert(session, "Error: No file"));
    EXPECT_TRUE(wait_for_rows(session, {NO_MATCHES_ROW}));
    EXPECT_FALSE(session.exit_status());
}

} // namespace
} // namespace e2e
