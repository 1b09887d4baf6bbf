// A Genesis cartridge stored interleaved, restored from the settings file at start-up: the
// question comes before the main screen, and the answer decides what the search and the tile
// view see.
#include <gtest/gtest.h>

#include "data/app_font.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr size_t HEADER = 512, BLOCK = 16384;

// Two blocks of cartridge data: the vectors as zeros, the header's "SEGA MEGA DRIVE" at 0x100,
// then bytes that differ from their neighbours, so that an interleaved image looks different.
std::string cartridge() {
    std::string cart(2 * BLOCK, '\0');
    uint32_t x = 7;
    for (size_t i = 0x200; i < cart.size(); ++i) {
        x = x * 1103515245u + 12345u;
        cart[i] = char(x >> 23);
    }
    const std::string name = "SEGA MEGA DRIVE ";
    cart.replace(0x100, name.size(), name);
    return cart;
}

// The file as it is stored: a header of its own, then each block with its odd bytes first and
// its even bytes second.
std::string interleaved(const std::string& cart) {
    std::string file(HEADER, '\xAA');
    for (size_t block = 0; block < cart.size(); block += BLOCK) {
        std::string odd, even;
        for (size_t k = 0; k < BLOCK / 2; ++k) {
            even += cart[block + 2 * k];
            odd += cart[block + 2 * k + 1];
        }
        file += odd + even;
    }
    return file;
}

// The result list's selected line is drawn black on white, all eight pixel rows of each glyph.
bool selected_line_reads(const Screenshot& shot, const std::string& line) {
    constexpr int LIST_TEXT_X = 18, LIST_TEXT_Y = 92;
    for (size_t i = 0; i < line.size(); ++i) {
        const uint8_t* glyph = app_font_glyph((unsigned char)line[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int x = LIST_TEXT_X + 8 * int(i) + c, y = LIST_TEXT_Y + r;
                const Rgb expected = (glyph[r] & (0x80 >> c)) ? black() : white();
                if (!shot.contains(x, y) || shot.at(x, y) != expected) return false;
            }
    }
    return true;
}

// The first line reads `line` and the second is empty: the list holds that one line.
bool wait_for_only_line(Session& session, const std::string& line) {
    auto only_line = [&](const Screenshot& shot) {
        for (int y = 100; y < 108; ++y)
            for (int x = 10; x < 620; ++x)
                if (shot.at(x, y) != black()) return false;
        return selected_line_reads(shot, line);
    };
    return session.wait_until(only_line, "the result list to hold just \"" + line + "\"");
}

const std::string QUESTION_LINE = "Looks like an interleaved Genesis ROM";

// Starts the program with the interleaved file named in the settings file and the search text
// "SEGA", and waits for the question, which comes before the main screen.
void start_at_the_question(Session& session, const std::string& file, std::string* path) {
    *path = place_rom(session, "sonic.bin", file, "SEGA");
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(dismiss_about_box(session));
    ASSERT_TRUE(wait_for_texts(
        session, {*path, QUESTION_LINE, "Deinterleave the ROM?", " Yes ", " No "}, white()));
    EXPECT_NE(read_text(session.shot(), 0, 0, 14, light_yellow()), " Vandrel v2.10");
}

TEST(GenesisAtStartUp, YesRestoresThePlainCartridgeForTheSearchAndTheTileView) {
    const std::string cart = cartridge(), file = interleaved(cart);
    ASSERT_EQ(file.size(), 33280u);
    ASSERT_EQ(file.substr(0x280, 2), "EA");
    ASSERT_EQ(file.substr(0x2280, 2), "SG");

    Session session;
    std::string path;
    start_at_the_question(session, file, &path);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click_alert_button(session, "Yes", 3));
    ASSERT_TRUE(wait_for_texts(
        session, {"Successfully Deinterleaved!", "(512 byte header also removed)", "Thanks"},
        white()));
    ASSERT_TRUE(session.key("Return"));
    ASSERT_TRUE(session.wait_for_text(0, 0, " Vandrel v2.10", light_yellow()));
    ASSERT_TRUE(session.park_mouse());
    ASSERT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, path, light_yellow()));

    // The search finds the cartridge's own "SEGA", in one piece at 0x100, and nothing else.
    ASSERT_TRUE(session.click_button_apart(8, 420, 72, 16)); // "Vandre&l"
    ASSERT_TRUE(wait_for_only_line(
        session, "000100: 53 45 47 41 20 4D 45 47 [SEGA MEG] a=?? A=41 1=?? [SEGA.MEG]"));

    // The tile view shows the plain cartridge: 32768 bytes, then the last 512 bytes of the file
    // as it was read, then zeros. Its last page ends with the second block.
    std::vector<uint8_t> buffer = rom_buffer(cart + file.substr(file.size() - HEADER));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, TILE_FORMAT_AT_START));
    for (int page = 1; page <= 4; ++page)
        ASSERT_TRUE(session.key("Page_Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 32768 - 7680, TILE_FORMAT_AT_START));
}

TEST(GenesisAtStartUp, NoLeavesTheImageInterleavedWithItsHeader) {
    const std::string file = interleaved(cartridge());
    Session session;
    std::string path;
    start_at_the_question(session, file, &path);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click_alert_button(session, "No", 3));
    ASSERT_TRUE(session.wait_for_text(0, 0, " Vandrel v2.10", light_yellow()));
    ASSERT_TRUE(session.park_mouse());
    ASSERT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, path, light_yellow()));
    EXPECT_FALSE(find_text(session.shot(), "Successfully Deinterleaved!", white()));

    // The search finds nothing: the letters lie apart.
    ASSERT_TRUE(session.click_button_apart(8, 420, 72, 16)); // "Vandre&l"
    ASSERT_TRUE(wait_for_only_line(session, std::string(31, ' ') + "<No Matches>"));

    // The tile view shows the file as it was read, header first; its last page ends with the
    // file's last byte.
    const std::vector<uint8_t> buffer = rom_buffer(file);
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, TILE_FORMAT_AT_START));
    for (int page = 1; page <= 4; ++page)
        ASSERT_TRUE(session.key("Page_Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 33280 - 7680, TILE_FORMAT_AT_START));
}

// Closed by a request to end, the question is answered as Esc answers it ("No"), and the
// program ends as Exit does, the settings kept.
TEST(GenesisAtStartUp, ARequestToEndDuringTheQuestionEndsAsExitDoes) {
    const std::string file = interleaved(cartridge());
    Session session;
    std::string path;
    start_at_the_question(session, file, &path);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.close_window());
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(read_file(session.work_file("Vandrel2.ini")), settings_bytes(path, "SEGA"));
}

} // namespace
} // namespace e2e
