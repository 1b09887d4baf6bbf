// The keyboard and the mouse as a new user tries them: typed keys go where the focus was put
// (a click or Tab, not the pointer resting somewhere), Enter in the search field searches, the
// underlined letter presses every button, the first arrow key moves the list's selection, and a
// click on a list row selects it wherever it lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

SessionOptions with_rom(const std::string& rom, const std::string& text) {
    SessionOptions options;
    options.files = {{"game.rom", rom}, {"Vandrel2.ini", settings_file("game.rom", text)}};
    return options;
}

std::vector<std::string> sword_lines() {
    const std::string rom = dialogue_rom();
    return {match_line(rom, uint32_t(rom.find(game_text("Sword"))), GAME_LETTERS),
            match_line(rom, uint32_t(rom.find("Sword")), ASCII_LETTERS)};
}

TEST(KeysAndClicks, TypingWithThePointerOverTheListGoesToTheSearchField) {
    Session session(with_rom(dialogue_rom(), "Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(replace_search_text(session, "Farewell"));

    // "h" is the shortcut of "Hex View": resting on the list, the pointer used to take the
    // keyboard there, and the letter pressed the button.
    ASSERT_TRUE(session.move_mouse(list_row_point(10).x, list_row_point(10).y));
    ASSERT_TRUE(session.type("Sh"));
    ASSERT_TRUE(
        session.wait_until([](const Screenshot& s) { return search_field_text(s) == "FarewellSh"; },
                           "the search field to read \"FarewellSh\""));
    EXPECT_TRUE(main_screen_shown(session.shot()));
    EXPECT_FALSE(find_text(session.shot(), "No Result Selected or", white()));
}

TEST(KeysAndClicks, EnterInTheSearchFieldSearches) {
    const std::string rom = dialogue_rom();
    Session session(with_rom(rom, "Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(replace_search_text(session, "150 gold"));

    ASSERT_TRUE(session.key("Return"));
    ASSERT_TRUE(wait_for_rows(
        session, {match_line(rom, uint32_t(rom.find(game_text("150 gold"))), GAME_LOWER_AND_DIGITS),
                  match_line(rom, uint32_t(rom.find("150 gold")), ASCII_LOWER_AND_DIGITS)}));
    EXPECT_TRUE(search_field_focused(session.shot())); // typing can go on
}

TEST(KeysAndClicks, TheFirstArrowKeyMovesTheSelectionOfAScreenJustOpened) {
    const std::string rom = dialogue_rom();
    Session session(with_rom(rom, "Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.key("alt+l"));
    ASSERT_TRUE(wait_for_rows(session, sword_lines()));
    ASSERT_TRUE(wait_for_highlight(session, 0));

    ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_highlight(session, 1));

    // The hex view opens on the second result's line; Down moves to the next line.
    const int line = int(rom.find("Sword") / 16);
    ASSERT_TRUE(session.key("alt+h"));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(wait_for_highlight(session, line));
    ASSERT_TRUE(session.key("Down"));
    EXPECT_TRUE(wait_for_highlight(session, line + 1));
}

// "&Back" on the hex view and the tile view, by its letter alone and with Alt.
TEST(KeysAndClicks, TheUnderlinedLetterPressesBack) {
    Session session(with_rom(noise(70000, 9), "Sword"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));

    ASSERT_TRUE(session.key("h"));
    ASSERT_TRUE(dismiss_no_result_warning(session));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(session.key("b"));
    ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen"));

    ASSERT_TRUE(session.key("alt+h"));
    ASSERT_TRUE(dismiss_no_result_warning(session));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(session.key("alt+b"));
    ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen"));

    ASSERT_TRUE(session.key("g"));
    ASSERT_TRUE(session.wait_for_mode(320, 240));
    ASSERT_TRUE(session.key("b"));
    ASSERT_TRUE(session.wait_for_mode(640, 480));
    EXPECT_TRUE(session.wait_until(main_screen_shown, "the main screen"));
}

// The title line's clock lies over the first rows of both lists, in the "Hex Data" column.
constexpr int UNDER_THE_CLOCK_X = 220;

TEST(KeysAndClicks, AClickUnderTheClockSelectsTheRow) {
    Session session(with_rom(ramp_rom(), "abcd"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(dismiss_table_full_warning(session));
    ASSERT_TRUE(wait_for_highlight(session, 0));

    ASSERT_TRUE(select_row(session, 3, UNDER_THE_CLOCK_X));
    ASSERT_TRUE(wait_for_highlight(session, 3));

    // The fourth match lies on the hex view's first line.
    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(wait_for_highlight(session, 0));
    ASSERT_TRUE(session.click_until(
        UNDER_THE_CLOCK_X, list_row_y(2) + 4,
        [](const Screenshot& s) { return row_highlighted(s, 2); },
        "row 2 of the hex view to be highlighted"));
    // The pointer stays: moved at once, it could still be followed by the list's selection.
    EXPECT_TRUE(wait_for_highlight(session, 2));
}

} // namespace
} // namespace e2e
