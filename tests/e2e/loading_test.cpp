// Choosing the ROM and what the program remembers: a file chosen in the file selector and the
// search text come back at the next start; a load that fails says why and keeps the image
// loaded before; a cancelled selector changes nothing; the window's close button and a
// request to end by signal end the program as "Exit" does, from every screen.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

// The program started on the dialogue ROM through the settings file, "Sword" in the field.
SessionOptions with_dialogue() {
    SessionOptions options;
    options.files = {{"dialogue.rom", dialogue_rom()},
                     {"Vandrel2.ini", settings_file("dialogue.rom", "Sword")}};
    return options;
}

// Searching for "Sword" proves which image is loaded.
bool search_finds_the_dialogue_swords(Session& session) {
    const std::string rom = dialogue_rom();
    return press_button(session, SEARCH_BUTTON) &&
           wait_for_rows(session,
                         {match_line(rom, uint32_t(rom.find(game_text("Sword"))), GAME_LETTERS),
                          match_line(rom, uint32_t(rom.find("Sword")), ASCII_LETTERS)});
}

// The text of a settings field up to its NUL, and that NUL.
std::string settings_field(const std::string& settings, int field) {
    std::string bytes = settings.substr(size_t(field) * 256, 256);
    return bytes.substr(0, bytes.find('\0') + 1);
}

TEST(Loading, TheChosenFileAndTheSearchTextComeBackAtTheNextStart) {
    TempDir roms;
    const std::string rom = dialogue_rom(), path = roms.file("dialogue.rom");
    ASSERT_TRUE(write_file(path, rom));

    std::string settings;
    {
        Session first;
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(open_main_screen(first));
        // Without a file the selector opens in the current directory.
        ASSERT_TRUE(type_into_file_selector(first, first.work_dir() + "/", path));
        ASSERT_TRUE(first.key("Return"));
        ASSERT_TRUE(wait_for_loaded_file(first, path));
        ASSERT_TRUE(replace_search_text(first, "150 gold"));
        ASSERT_TRUE(press_button(first, EXIT_BUTTON));
        ASSERT_EQ(first.wait_exit(), 0);
        settings = read_file(first.work_file("Vandrel2.ini"));
    }
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings_field(settings, 0), path + '\0');
    EXPECT_EQ(settings_field(settings, 1), std::string("150 gold\0", 9));

    SessionOptions options;
    options.files = {{"Vandrel2.ini", settings}};
    Session second(options);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(open_main_screen(second));
    ASSERT_TRUE(wait_for_loaded_file(second, path));
    EXPECT_EQ(search_field_text(second.shot()), "150 gold");
    ASSERT_TRUE(press_button(second, SEARCH_BUTTON));
    EXPECT_TRUE(wait_for_rows(
        second, {match_line(rom, uint32_t(rom.find(game_text("150 gold"))), GAME_LOWER_AND_DIGITS),
                 match_line(rom, uint32_t(rom.find("150 gold")), ASCII_LOWER_AND_DIGITS)}));
}

struct FailedLoad {
    const char* name;
    std::string entry;  // in the working directory
    bool directory;     // else an empty file
    size_t path_length; // the entry's name is padded out to this whole path length; 0: as is
    std::string first_line;
    bool path_follows; // the second line is the path, else "is 0 bytes"
};

void PrintTo(const FailedLoad& c, std::ostream* out) {
    *out << c.name;
}

class FailedLoading : public ::testing::TestWithParam<FailedLoad> {};

TEST_P(FailedLoading, SaysWhyAndKeepsTheImageLoadedBefore) {
    const FailedLoad& c = GetParam();
    Session session(with_dialogue());
    std::string path = session.work_file(c.entry);
    // The selector's path field takes at most 79 characters.
    if (c.path_length > path.size()) path += std::string(c.path_length - path.size(), 'x');
    ASSERT_LE(path.size(), 79u);
    ASSERT_TRUE(c.directory ? make_dir(path) : write_file(path, ""));
    // An alert line holds 76 characters: a longer path keeps its end behind "...".
    const std::string shown_path = path.size() > 76 ? "..." + path.substr(path.size() - 73) : path;

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, "dialogue.rom"));
    ASSERT_TRUE(type_into_file_selector(session, session.work_file("dialogue.rom"), path));
    ASSERT_TRUE(press_selector_button(session, "OK"));

    const std::string second_line = c.path_follows ? shown_path : "is 0 bytes";
    ASSERT_TRUE(wait_for_alert(session, {c.first_line, second_line}, "OK"));
    ASSERT_TRUE(dismiss_alert(session, c.first_line));
    EXPECT_TRUE(wait_for_loaded_file(session, path));
    EXPECT_TRUE(search_finds_the_dialogue_swords(session));
}

INSTANTIATE_TEST_SUITE_P(
    Loading, FailedLoading,
    ::testing::Values(FailedLoad{"EmptyFile", "empty.rom", false, 0, "Error filesize", false},
                      FailedLoad{"Directory", "saves", true, 0, "Not a file:", true},
                      FailedLoad{"DirectoryWithALongPath", "a-folder-whose-name-runs-on-", true, 79,
                                 "Not a file:", true}),
    CaseName());

class CancellingTheFileSelector : public ::testing::TestWithParam<NamedStep> {};

TEST_P(CancellingTheFileSelector, ChangesNothing) {
    SessionOptions options = with_dialogue();
    options.files.push_back({"other.rom", plain_sword_rom()});
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, "dialogue.rom"));
    ASSERT_TRUE(type_into_file_selector(session, session.work_file("dialogue.rom"),
                                        session.work_file("other.rom")));

    ASSERT_TRUE(GetParam().run(session));
    ASSERT_TRUE(session.wait_until(
        [](const Screenshot& s) {
            return main_screen_shown(s) && !find_text(s, "Select a file", white());
        },
        "the main screen without the file selector"));
    EXPECT_TRUE(wait_for_loaded_file(session, "dialogue.rom"));
    EXPECT_TRUE(search_finds_the_dialogue_swords(session));
}

INSTANTIATE_TEST_SUITE_P(
    Loading, CancellingTheFileSelector,
    ::testing::Values(NamedStep{"CancelButton",
                                [](Session& s) { return press_selector_button(s, "Cancel"); }},
                      NamedStep{"Escape", [](Session& s) { return s.key("Escape"); }}),
    CaseName());

// The "no result" warning the hex view's button gives on a fresh start.
bool open_no_result_warning(Session& s) {
    return press_button(s, HEX_VIEW_BUTTON) &&
           wait_for_alert(s, {"Warning:", "No Result Selected or"}, "Who Cares?");
}

bool open_hex_view(Session& s) {
    return open_no_result_warning(s) && dismiss_alert(s, "No Result Selected or") &&
           s.wait_until(hex_view_shown, "the hex view");
}

bool open_tile_view(Session& s) {
    return press_button(s, GFX_VIEW_BUTTON) && s.wait_for_mode(320, 240);
}

std::function<bool(Session&)> send_signal(int number) {
    return [number](Session& s) { return s.send_signal(number); };
}

// Where the program is when it is asked to end, and how it is asked.
struct WayToEnd {
    const char* name;
    std::function<bool(Session&)> open_screen;
    std::function<bool(Session&)> ask_to_end;
};

void PrintTo(const WayToEnd& way, std::ostream* out) {
    *out << way.name;
}

// The session on the dialogue ROM with "Farewell" typed into the search field.
bool start_with_new_search_text(Session& session) {
    return session.start() && open_main_screen(session) &&
           wait_for_loaded_file(session, "dialogue.rom") &&
           replace_search_text(session, "Farewell");
}

void expect_ended_as_exit_does(Session& session) {
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.program_stdout(), "");
    std::string settings = read_file(session.work_file("Vandrel2.ini"));
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings_field(settings, 0), std::string("dialogue.rom\0", 13));
    EXPECT_EQ(settings_field(settings, 1), std::string("Farewell\0", 9));
}

class EndingTheProgram : public ::testing::TestWithParam<WayToEnd> {};

TEST_P(EndingTheProgram, EndsAsExitDoesAndStoresTheSettings) {
    Session session(with_dialogue());
    ASSERT_TRUE(start_with_new_search_text(session));
    ASSERT_TRUE(GetParam().open_screen(session));

    ASSERT_TRUE(GetParam().ask_to_end(session));
    expect_ended_as_exit_does(session);
}

const auto on_main_screen = [](Session&) { return true; };
const auto close_button = [](Session& s) { return s.close_window(); };

// The file selector, open on the loaded file's directory.
bool open_file_selector(Session& s) {
    return press_button(s, CHANGE_FILE_BUTTON) &&
           s.wait_for_text_anywhere("Select a file", white());
}

INSTANTIATE_TEST_SUITE_P(
    Loading, EndingTheProgram,
    ::testing::Values(WayToEnd{"CloseButtonOnMainScreen", on_main_screen, close_button},
                      WayToEnd{"CloseButtonInHexView", open_hex_view, close_button},
                      WayToEnd{"CloseButtonInTileView", open_tile_view, close_button},
                      WayToEnd{"HangupOnMainScreen", on_main_screen, send_signal(SIGHUP)},
                      WayToEnd{"InterruptInHexView", open_hex_view, send_signal(SIGINT)},
                      WayToEnd{"TerminateInTileView", open_tile_view, send_signal(SIGTERM)},
                      // An open box closes as Esc would close it, then every screen.
                      WayToEnd{"CloseButtonOnAnAlert", open_no_result_warning, close_button},
                      WayToEnd{"TerminateOnAnAlert", open_no_result_warning, send_signal(SIGTERM)},
                      WayToEnd{"CloseButtonInTheFileSelector", open_file_selector, close_button},
                      WayToEnd{"InterruptInTheFileSelector", open_file_selector,
                               send_signal(SIGINT)}),
    CaseName());

// Asked to end while the about box is up, before any screen has opened, the program still
// ends as Exit does: the box closes, the ROM named in the settings loads, and the settings
// file is written again.
TEST(Loading, ARequestToEndDuringTheAboutBoxEndsTheProgramAsExitDoes) {
    Session session(with_dialogue());
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.wait_for_text_anywhere("Vandrel v2.10", white()));
    ASSERT_TRUE(session.close_window());
    EXPECT_EQ(session.wait_exit(), 0);
    std::string settings = read_file(session.work_file("Vandrel2.ini"));
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings_field(settings, 0), std::string("dialogue.rom\0", 13));
    EXPECT_EQ(settings_field(settings, 1), std::string("Sword\0", 6));
}

// A second request ends the program at once, without writing the settings. Two signals of
// different kinds sent while the program is stopped arrive together when it goes on, so the
// second always finds the first still being carried out.
TEST(Loading, ASecondRequestToEndEndsTheProgramAtOnce) {
    Session session(with_dialogue());
    ASSERT_TRUE(start_with_new_search_text(session));
    ASSERT_TRUE(open_no_result_warning(session));

    ASSERT_EQ(kill(session.pid(), SIGSTOP), 0);
    ASSERT_TRUE(session.wait_until_stopped());
    ASSERT_EQ(kill(session.pid(), SIGINT), 0);
    ASSERT_EQ(kill(session.pid(), SIGTERM), 0);
    ASSERT_EQ(kill(session.pid(), SIGCONT), 0);
    std::optional<int> status = session.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(*status == 128 + SIGINT || *status == 128 + SIGTERM) << *status;
    std::string settings = read_file(session.work_file("Vandrel2.ini"));
    EXPECT_EQ(settings_field(settings, 1), std::string("Sword\0", 6)) << "settings were written";
}

// "vandrel FILE" opens FILE instead of the ROM the settings name, and remembers it.
TEST(Loading, AFileNamedOnTheCommandLineOpensInsteadOfTheRememberedOne) {
    SessionOptions options = with_dialogue();
    options.files.push_back({"plain.rom", plain_sword_rom()});
    options.args = {"plain.rom"};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, "plain.rom"));
    const std::string rom = plain_sword_rom();
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    ASSERT_TRUE(wait_for_rows(
        session, {match_line(rom, 0x10, ASCII_LETTERS), match_line(rom, 0x20, ASCII_LETTERS)}));

    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    std::string settings = read_file(session.work_file("Vandrel2.ini"));
    EXPECT_EQ(settings_field(settings, 0), std::string("plain.rom\0", 10));
    EXPECT_EQ(settings_field(settings, 1), std::string("Sword\0", 6));
}

// A file named on the command line that cannot be loaded is said, as for "Change File", and
// remembered: the ROM the settings name stays unloaded.
TEST(Loading, AFileNamedOnTheCommandLineThatCannotBeLoadedIsSaid) {
    SessionOptions options = with_dialogue();
    options.args = {"missing.rom"};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(dismiss_about_box(session));
    ASSERT_TRUE(session.park_mouse()); // off the button, which lies where the about box's did
    ASSERT_TRUE(wait_for_alert(session, {"Error filesize", "is 0 bytes"}, "OK"));
    ASSERT_TRUE(dismiss_alert(session, "Error filesize"));
    ASSERT_TRUE(session.wait_until(main_screen_shown, "the main screen"));
    ASSERT_TRUE(wait_for_loaded_file(session, "missing.rom"));
    ASSERT_TRUE(press_button(session, SEARCH_BUTTON));
    EXPECT_TRUE(wait_for_alert(session, {"Error: No file", "is loaded"}, "OK"));
}

// A path of 200 characters shows "..." and its end, which names the file, on the main screen
// and in the hex view.
TEST(Loading, ALongPathShowsItsEndOnTheLoadedFileLine) {
    Session session;
    std::string dir = session.work_dir();
    while (dir.size() < 150) {
        dir += "/translations-in-progress";
        ASSERT_TRUE(make_dir(dir));
    }
    const std::string path = dir + "/" + std::string(200 - dir.size() - 5, 'q') + ".sfc";
    ASSERT_EQ(path.size(), 200u);
    ASSERT_TRUE(write_file(path, dialogue_rom()));
    ASSERT_TRUE(write_file(session.work_file("Vandrel2.ini"), settings_file(path, "Sword")));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));

    const std::string shown = "..." + path.substr(path.size() - 62);
    ASSERT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, shown + " ", light_yellow()));
    ASSERT_TRUE(open_hex_view(session));
    EXPECT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, shown + " ", light_yellow()));
}

} // namespace
} // namespace e2e
