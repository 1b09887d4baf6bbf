// Reading the hex view through a table file: loaded with the hex view's "&Table" button
// through the file selector, shown in the text column one cell per byte, and left again with
// a second press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hexview/hex_table_line.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"
#include "tests/unit/text_table_fixture.h"

namespace e2e {
namespace {

constexpr Button HEX_TABLE_BUTTON{64, 440, 56, 16};

// The game's letters, its blank and '!', "Sword" as one entry of two bytes (so it is cut to
// "S»"), its line break and end token, and a wait mark whose text has no glyph in the font.
std::string dialogue_table() {
    std::string table = "\xEF\xBB\xBF# the dialogue's encoding\n";
    char line[32];
    for (int k = 0; k < 26; ++k) {
        std::snprintf(line, sizeof line, "%02X=%c\n%02X=%c\n", 0x80 + k, 'A' + k, 0x9A + k,
                      'a' + k);
        table += line;
    }
    table += "BE= \nBF=!\n";
    table += "92B0=Sword\n"; // "Sw" in the game's letters
    table += "*01\n/00=<end>\n";
    table += "02=\xE2\x96\xB6\n"; // ▶, not in code page 437
    return table;
}

std::vector<std::string> table_lines(const std::string& file, const TextTable& table) {
    std::vector<std::string> lines;
    for (uint32_t line = 0; line <= uint32_t(file.size()) / 16; ++line) {
        char text[HEX_LINE_SIZE];
        format_hex_table_line(text, sizeof text, HeldRom(file).view(), line, table);
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> relative_lines(const std::string& file, Bases bases) {
    std::vector<std::string> lines;
    for (uint32_t line = 0; line <= uint32_t(file.size()) / 16; ++line)
        lines.push_back(hex_line(file, line, bases));
    return lines;
}

// Presses "&Table", waits for the selector showing `shown_path` and chooses `path`.
bool choose_table(Session& session, const std::string& shown_path, const std::string& path) {
    return press_button(session, HEX_TABLE_BUTTON) &&
           type_into_open_selector(session, "Load a table file", shown_path, path) &&
           press_selector_button(session, "OK");
}

TEST(HexViewTable, ShowsTheTablesTextAndASecondPressTheBasesAgain) {
    const std::string rom = dialogue_rom();
    const std::string table_text = dialogue_table();
    SessionOptions options;
    options.files = {{"dialogue.rom", rom},
                     {"dialogue.tbl", table_text},
                     {"Vandrel2.ini", settings_file("dialogue.rom", "Sword")}};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(wait_for_rows(
        session, {match_line(rom, uint32_t(rom.find(game_text("Sword"))), GAME_LETTERS),
                  match_line(rom, uint32_t(rom.find("Sword")), ASCII_LETTERS)}));
    ASSERT_TRUE(select_row(session, 0));
    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(session.park_mouse());
    ASSERT_TRUE(wait_for_rows(session, relative_lines(rom, GAME_LETTERS)));

    const std::string path = session.work_file("dialogue.tbl");
    ASSERT_TRUE(choose_table(session, session.work_dir() + "/", path));
    // The remark line is no table line: said, and the table shows all the same.
    ASSERT_TRUE(wait_for_alert(
        session,
        {"1 line skipped, the first:", "line 1: not a table line (HH=text, /HH or *HH); skipped"},
        "OK"));
    ASSERT_TRUE(dismiss_alert(session, "1 line skipped, the first:"));
    const std::vector<std::string> lines = table_lines(rom, table_of(table_text));
    // Read off the screen below: "Welcome, hero!" (no ',' in the table), the line break, "T";
    // then "ake this ", "Sword" cut to its two bytes, "ord", '.' not in the table and the
    // wait mark, which the font cannot draw.
    ASSERT_EQ(lines[1].substr(56), "[Welcome. hero!\xAAT] ");
    ASSERT_EQ(lines[2].substr(56), "[ake this S\xAFord.\xB1] ");
    ASSERT_TRUE(wait_for_rows(session, lines));
    EXPECT_TRUE(session.wait_for_text(HEADING_X, HEADING_Y,
                                      " Offset                      Hex Data"
                                      "                      Table Text   ",
                                      light_yellow()));
    // Remembered for the next time, in the options file beside the settings.
    EXPECT_NE(read_file(session.work_file("Vandrel2.opt")).find("hexview.table=" + path + "\n"),
              std::string::npos);

    ASSERT_TRUE(press_button(session, HEX_TABLE_BUTTON));
    ASSERT_TRUE(session.park_mouse());
    EXPECT_TRUE(wait_for_rows(session, relative_lines(rom, GAME_LETTERS)));
    EXPECT_TRUE(session.wait_for_text(HEADING_X, HEADING_Y, HEX_TITLES, light_yellow()));

    // Pressed once more, the selector opens on the table chosen before.
    ASSERT_TRUE(press_button(session, HEX_TABLE_BUTTON));
    EXPECT_TRUE(session.wait_for_text_anywhere(path, white()));
    ASSERT_TRUE(press_selector_button(session, "Cancel"));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
}

TEST(HexViewTable, ARefusedTableIsReportedWithItsLine) {
    SessionOptions options;
    options.files = {{"dialogue.rom", dialogue_rom()},
                     {"Vandrel2.ini", settings_file("dialogue.rom", "Sword")}};
    Session session(options);
    ASSERT_TRUE(session.start());
    // In a folder named as the selector's button: the path shown above the button reads "OK"
    // too, and the press must still find the button.
    const std::string folder = session.work_file("OK");
    ASSERT_TRUE(make_dir(folder));
    ASSERT_TRUE(write_file(folder + "/bad.tbl", "80=A\n81=B\n80=C\n"));
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
    ASSERT_TRUE(wait_for_alert(session, {"Warning:", "No Result Selected or", "no file loaded."},
                               "Who Cares?"));
    ASSERT_TRUE(dismiss_alert(session, "No Result Selected or"));
    ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
    ASSERT_TRUE(choose_table(session, session.work_dir() + "/", folder + "/bad.tbl"));
    EXPECT_TRUE(wait_for_alert(
        session, {"The table cannot be read:", "line 3: key 80 is given twice (first on line 1)"},
        "OK"));
}

} // namespace
} // namespace e2e
