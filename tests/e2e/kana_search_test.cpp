// A translator with a Japanese game: the search options dialog set to kana, a search typed
// in romaji that finds the game's kana, its hex view in romaji, the options kept in the
// options file across a restart, and a damaged options file that leaves the defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

constexpr Button OPTIONS_BUTTON{320, 420, 72, 16};
constexpr Button OPTIONS_OK_BUTTON{176, 292, 64, 16};
constexpr int OPTIONS_TITLE_X = 168, OPTIONS_TITLE_Y = 128;
constexpr int GOJUON_RADIO_X = 328, GOJUON_RADIO_Y = 172;

// "さくらがさいた。" in a game whose table holds the 46 plain kana in gojuon order from 0x40
// (さ 0x4A, く 0x47, ら 0x66, い 0x41, た 0x4F); が and 。 lie elsewhere (0xB0, 0xFE).
std::string kana_rom() {
    std::string rom(64, '\0');
    rom.replace(0x12, 8, "\x4A\x47\x66\xB0\x4A\x41\x4F\xFE");
    return rom;
}

const std::string KANA_RESULT =
    "000012: 4A 47 66 B0 4A 41 4F FE [JGf.JAO.] h=40           [sakura.saita.]";
const std::string KANA_HEX_ROW =
    "000010: 00 00 4A 47 66 B0 4A 41 4F FE 00 00 00 00 00 00 [..sakura.saita.>] ";

SessionOptions with_kana_rom(const std::string& options_file) {
    SessionOptions options;
    options.files = {{"game.rom", kana_rom()},
                     {"Vandrel2.ini", settings_file("game.rom", "Sword")}};
    if (!options_file.empty()) options.files.push_back({"Vandrel2.opt", options_file});
    return options;
}

bool search_for(Session& session, const std::string& text) {
    return replace_search_text(session, text) && press_button(session, SEARCH_BUTTON);
}

TEST(KanaSearch, ARomajiSearchFindsTheKanaAndTheOptionsOutliveTheRun) {
    std::string kept_options;
    {
        Session session(with_kana_rom(""));
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(open_main_screen(session));
        ASSERT_TRUE(wait_for_loaded_file(session, "game.rom"));

        // Gojuon in the options dialog, then OK.
        ASSERT_TRUE(press_button(session, OPTIONS_BUTTON));
        ASSERT_TRUE(session.wait_for_text(OPTIONS_TITLE_X, OPTIONS_TITLE_Y, "Search options",
                                          light_yellow()));
        // Clicked on its label, so that the pointer covers nothing of the box, which the
        // library fills when the button is selected.
        ASSERT_TRUE(session.click_until(
            GOJUON_RADIO_X + 40, GOJUON_RADIO_Y + 5,
            [](const Screenshot& s) {
                return s.at(GOJUON_RADIO_X + 4, GOJUON_RADIO_Y + 4) == white();
            },
            "Gojuon to be selected"));
        ASSERT_TRUE(press_button(session, OPTIONS_OK_BUTTON));
        ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen again"));

        // Typed in romaji, found as kana, shown in romaji in the result list's columns.
        ASSERT_TRUE(search_for(session, "sakuragasaita"));
        ASSERT_TRUE(wait_for_rows(session, {KANA_RESULT}));

        // The hex view reads the text around it through the match's kana.
        ASSERT_TRUE(press_button(session, HEX_VIEW_BUTTON));
        ASSERT_TRUE(session.wait_until(hex_view_shown, "the hex view"));
        auto zero_row = [](const std::string& offset) {
            std::string row = offset + ": ";
            for (int k = 0; k < 16; k++)
                row += "00 ";
            return row + "[" + std::string(16, '.') + "] ";
        };
        const std::vector<std::string> rows = {zero_row("000000"), KANA_HEX_ROW, zero_row("000020"),
                                               zero_row("000030"), zero_row("000040")};
        ASSERT_TRUE(wait_for_rows(session, rows));
        ASSERT_TRUE(session.key("Escape"));
        ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen again"));
        ASSERT_TRUE(session.key("Escape"));
        ASSERT_EQ(session.wait_exit(), 0);
        kept_options = read_file(session.work_file("Vandrel2.opt"));
    }
    EXPECT_NE(kept_options.find("search.kana=gojuon\n"), std::string::npos) << kept_options;
    EXPECT_NE(kept_options.find("search.units=8\n"), std::string::npos) << kept_options;

    // A new run with that options file searches in kana at once.
    Session session(with_kana_rom(kept_options));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(search_for(session, "sakuragasaita"));
    ASSERT_TRUE(wait_for_rows(session, {KANA_RESULT}));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(KanaSearch, ADamagedOptionsFileMeansTheDefaults) {
    const std::string plain = plain_sword_rom();
    SessionOptions options;
    options.files = {{"game.rom", plain},
                     {"Vandrel2.ini", settings_file("game.rom", "Sword")},
                     {"Vandrel2.opt", std::string("\xFF\xFE\x00junk\nsearch.kana=klingon\n"
                                                  "search.units=99\nsearch.numbers=maybe\n",
                                                  65)}};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    // The Latin search, line for line.
    ASSERT_TRUE(wait_for_rows(
        session, {"000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]",
                  match_line(plain, 0x20, ASCII_LETTERS)}));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
}

} // namespace
} // namespace e2e
