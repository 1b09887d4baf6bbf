// Checks of the harness itself on screens drawn in memory, so that a fault in the text reader
// cannot make the end-to-end tests pass or fail for the wrong reason.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <stdexcept>

#include "data/app_font.h"

namespace e2e {
namespace {

// Gives a screen of a known size, so that read_text's bound checks have edges to hit.
Screenshot blank_screen(int width, int height, Rgb colour) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.assign(size_t(width) * size_t(height), colour);
    return shot;
}

// Sets the pixels of each character's 8 rows from the program's own font, bit 0x80 being the
// leftmost column and cells 8 pixels apart; unset bits leave the background as it is. Nothing is
// clipped, so the text must lie wholly on the screen.
void draw_text(Screenshot& shot, int x, int y, const std::string& text, Rgb fg) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = app_font_glyph((unsigned char)text[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyph[r] & (0x80 >> c))
                    shot.pixels[size_t(y + r) * size_t(shot.width) + size_t(x + 8 * int(i) + c)] =
                        fg;
    }
}

// 63 shows as 255 and 31 as 125, so YELLOW is {255, 255, 125}, the colour the next test finds as
// UI_LIGHT_YELLOW.
const Rgb WHITE = display_rgb(63, 63, 63);
const Rgb YELLOW = display_rgb(63, 63, 31);
const Rgb BLACK = display_rgb(0, 0, 0);

TEST(HarnessColours, SixBitComponentsMapToTheDisplayAndBack) {
    // display_component copies the top two bits into the bottom two: 3 gives 12 | 0 = 12, and 31
    // gives 124 | 1 = 125.
    EXPECT_EQ(display_component(0), 0);
    EXPECT_EQ(display_component(3), 12);
    EXPECT_EQ(display_component(15), 60);
    EXPECT_EQ(display_component(31), 125);
    EXPECT_EQ(display_component(63), 255);
    EXPECT_EQ(ui_palette_index(Rgb{60, 0, 0}), UI_DARK_RED);
    EXPECT_EQ(ui_palette_index(Rgb{125, 12, 12}), UI_RED);
    EXPECT_EQ(ui_palette_index(Rgb{255, 255, 125}), UI_LIGHT_YELLOW);
    EXPECT_EQ(ui_palette_index(Rgb{0, 0, 0}), UI_BLACK);
    EXPECT_EQ(ui_palette_index(Rgb{255, 255, 255}), UI_WHITE);
    // One unit below red's 125 matches no UI colour exactly, so the search gives -1.
    EXPECT_EQ(ui_palette_index(Rgb{124, 12, 12}), -1);
    EXPECT_EQ(ui_rgb(UI_RED), (Rgb{125, 12, 12}));
}

TEST(HarnessText, ReadsCellsInTheForegroundColourOnly) {
    Screenshot shot = blank_screen(64, 24, BLACK);
    draw_text(shot, 3, 5, "Ab9~", WHITE);
    // The four white cells end at x 3 + 32 = 35, right where "Zz" starts, so the two words touch.
    draw_text(shot, 35, 5, "Zz", YELLOW); // beside the white text, in another colour

    // The cells at x 35..50 hold yellow "Zz", which reads as two blanks when the foreground is
    // white.
    EXPECT_EQ(read_text(shot, 3, 5, 6, WHITE), "Ab9~  ");
    EXPECT_EQ(read_text(shot, 35, 5, 2, YELLOW), "Zz");
    // One pixel off, the cells no longer match a glyph.
    EXPECT_NE(read_text(shot, 4, 5, 4, WHITE), "Ab9~");
    EXPECT_NE(read_text(shot, 3, 6, 4, WHITE), "Ab9~");
}

TEST(HarnessText, ExtendedCodesReadBackAsTheirBytes) {
    Screenshot shot = blank_screen(40, 8, BLACK);
    const std::string codes = "\xB0\xC4\xDB\xFE";
    // draw_text casts each char to unsigned char, so codes above 0x7F index the glyph table as the
    // same bytes that read_text gives back.
    draw_text(shot, 0, 0, codes, WHITE);
    EXPECT_EQ(read_text(shot, 0, 0, 4, WHITE), codes);
}

TEST(HarnessText, UnknownPatternsAndCellsOffTheScreenReadAsQuestionMarks) {
    Screenshot shot = blank_screen(20, 10, BLACK);
    draw_text(shot, 0, 0, "A", WHITE);
    shot.pixels[size_t(7) * 20 + 7] = WHITE; // a stray pixel in the gap corner of the cell
    // With the one extra pixel, the cell's pattern equals no glyph of the font.
    EXPECT_EQ(read_text(shot, 0, 0, 1, WHITE), "?");
    // The second cell is blank; the third would reach past the right edge.
    EXPECT_EQ(read_text(shot, 0, 0, 3, WHITE), "? ?");
    // Starting at y 3, the cell's rows reach y 10, one past the last row of a screen 10 high.
    EXPECT_EQ(read_text(shot, 0, 3, 1, WHITE), "?"); // past the bottom
}

TEST(HarnessText, ReadLineDropsTrailingBlanks) {
    Screenshot shot = blank_screen(80, 16, BLACK);
    draw_text(shot, 16, 8, "Hi", WHITE);
    // Reading starts at x 0, so the two blank cells before x 16 give two leading spaces.
    EXPECT_EQ(read_line(shot, 8, WHITE), "  Hi");
}

TEST(HarnessText, FindTextGivesTheFirstPlaceInTheForegroundColour) {
    Screenshot shot = blank_screen(120, 60, BLACK);
    draw_text(shot, 2, 3, "OK", YELLOW); // same word, wrong colour: skipped
    draw_text(shot, 41, 27, "OK", WHITE);
    draw_text(shot, 9, 50, "OK", WHITE);

    // The search runs top to bottom, so the word at y 27 is found before the one at y 50, even
    // though that one lies further left.
    std::optional<Point> found = find_text(shot, "OK", WHITE);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->x, 41);
    EXPECT_EQ(found->y, 27);
    EXPECT_FALSE(find_text(shot, "KO", WHITE).has_value());
}

TEST(HarnessProcesses, RunProgramGivesStatusAndOutput) {
    TempDir dir;
    RunResult r =
        run_program({"/bin/sh", {"sh", "-c", "pwd; echo oops >&2; exit 3"}, {}, dir.path()});
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, dir.path() + "\n");
    EXPECT_EQ(r.err, "oops\n");
}

TEST(HarnessProcesses, RunProgramKillsAProgramThatOverstaysItsBound) {
    RunResult r = run_program({"/bin/sleep", {"sleep", "10"}, {}, "", Millis(200)});
    EXPECT_FALSE(r.finished);
}

bool process_gone(int pid) {
    // Signal 0 only checks that the pid still exists. ESRCH means it does not, and a process not
    // yet reaped would still count as existing.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(HarnessSession, EndsEverythingItStartedEvenWhenATestThrows) {
    int program = 0, xvfb = 0;
    std::string dir;
    try {
        SessionOptions options;
        options.files = {{"a.rom", "ABC"}};
        Session session(options);
        ASSERT_TRUE(session.start());
        program = session.pid();
        xvfb = session.xvfb_pid();
        dir = session.work_dir();
        EXPECT_EQ(read_file(session.work_file("a.rom")), "ABC");
        // The throw runs the Session destructor before the catch, so the checks below see only
        // what that destructor left behind.
        throw std::runtime_error("a failing step");
    } catch (const std::runtime_error&) {
    }
    ASSERT_GT(program, 0);
    ASSERT_GT(xvfb, 0);
    EXPECT_TRUE(process_gone(program));
    EXPECT_TRUE(process_gone(xvfb));
    // The working directory lies under the session's TempDir, so it must be gone along with it.
    EXPECT_FALSE(file_exists(dir));
}

} // namespace
} // namespace e2e
