// A user's visits to the tile view: opening it on a ROM, moving with each button and key,
// leaving and coming back, changing the tile format, and finding letters stored in each layout.
// The tile area is always compared pixel by pixel with the decoder's own picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "data/app_font.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/screens.h"
#include "tileview/tile_decode.h"

namespace e2e {
namespace {

const TileFormat ONE_BIT = TILE_FORMAT_AT_START;

// The buttons of the tile view by label, and their rectangles.
struct TileButton {
    const char* label;
    int x, y, w, h;
};
// clang-format off
const TileButton TILE_BUTTONS[] = {
    // label    x   y    w   h
    {"PGUp",    4,  0,   48, 16},
    {"Up",      0,  20,  32, 16},
    {"-1",      40, 20,  16, 16},
    {"+1",      0,  40,  16, 16},
    {"Down",    24, 40,  32, 16},
    {"PGDn",    4,  60,  48, 16},
    {"&Mode",   0,  160, 48, 16},
};
// clang-format on

// Clicks a button of the tile view; the pointer then goes back to rest in the left column.
bool press(Session& session, const std::string& label) {
    for (const TileButton& b : TILE_BUTTONS)
        if (label == b.label)
            return session.click_button_apart(b.x, b.y, b.w, b.h) &&
                   session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y);
    ADD_FAILURE() << "no tile view button \"" << label << "\"";
    return false;
}

// What is wrong with the main screen as a user sees it with a ROM loaded from `rom_path`:
// the five UI colours in their places, and no other colour, the pointer's included.
std::string main_screen_problem(const Screenshot& shot, const std::string& rom_path) {
    if (shot.width != 640 || shot.height != 480) return "the screen is not 640x480";
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (ui_palette_index(shot.at(x, y)) < 0)
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") is in none of the UI colours";
    struct Place {
        const char* what;
        int x, y;
        Rgb colour;
    };
    const Place places[] = {
        {"title line", 200, 2, red()},       {"screen background", 600, 330, dark_red()},
        {"result list", 300, 200, black()},  {"list frame", 8, 200, white()},
        {"search field", 200, 362, black()},
    };
    for (const Place& p : places)
        if (shot.at(p.x, p.y) != p.colour) return std::string("the ") + p.what + " changed colour";
    const std::string path = loaded_file_shown(rom_path);
    struct Line {
        int x, y;
        std::string text;
        Rgb fg;
    };
    const Line lines[] = {
        {0, 0, " Vandrel v2.10", light_yellow()},
        {8, SEARCH_FIELD_Y, "SearchText:", light_yellow()},
        {SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()},
        {LOADED_FILE_X, LOADED_FILE_Y, path, light_yellow()},
    };
    for (const Line& l : lines)
        if (read_text(shot, l.x, l.y, int(l.text.size()), l.fg) != l.text)
            return "\"" + l.text + "\" is not drawn as before";
    return "";
}

// ---- Moving through a ROM ----

enum class Input { key, button };

struct Move {
    Input input;
    const char* name;  // xdotool key name or button label
    uint32_t expected; // offset afterwards
};

void PrintTo(const Move& move, std::ostream* out) {
    *out << (move.input == Input::key ? "key " : "button ") << move.name;
}

TEST(TileView, EachButtonAndKeyMovesTheViewByItsStep) {
    Session session;
    const std::string rom = noise(100000, 1);
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    place_rom(session, "game.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, ONE_BIT));

    // One bit per pixel, 8x8 tiles: a row is 256 bytes, a page 7680 bytes ($1E00). A move that
    // leaves the offset where it was is followed by one that shows it did not move.
    // clang-format off
    const Move moves[] = {
        // input        name          offset after
        {Input::key,     "Down",       0x000100},
        {Input::button,  "Down",       0x000200},
        {Input::key,     "Right",      0x000201},
        {Input::button,  "+1",         0x000202},
        {Input::key,     "Left",       0x000201},
        {Input::button,  "-1",         0x000200},
        {Input::key,     "Up",         0x000100},
        {Input::button,  "Up",         0x000000},
        {Input::button,  "Up",         0x000000},
        {Input::key,     "Right",      0x000001},
        {Input::button,  "-1",         0x000000},
        {Input::button,  "-1",         0x000000},
        {Input::key,     "Left",       0x000000},
        {Input::button,  "PGUp",       0x000000},
        {Input::key,     "Page_Up",    0x000000},
        {Input::key,     "Page_Down",  0x001E00},
        {Input::button,  "PGDn",       0x003C00},
        {Input::key,     "Page_Up",    0x001E00},
        {Input::button,  "PGUp",       0x000000},
        {Input::key,     "Up",         0x000000},
        {Input::button,  "Down",       0x000100},
    };
    // clang-format on
    for (const Move& move : moves) {
        SCOPED_TRACE(::testing::PrintToString(move));
        ASSERT_TRUE(move.input == Input::key ? session.key(move.name) : press(session, move.name));
        ASSERT_TRUE(wait_for_tile_view(session, buffer, move.expected, ONE_BIT));
    }
}

TEST(TileView, PageDownStopsAtTheLastPageAndReenteringShowsTheLast61440Bytes) {
    Session session;
    const std::string rom = noise(100000, 2);
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    const std::string path = place_rom(session, "game.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_EQ(main_screen_problem(session.shot(), path), "");
    ASSERT_TRUE(open_tile_view(session));

    // 100000 - 7680 = 92320 ($0168A0): a page that starts there ends with the ROM's last byte.
    for (uint32_t page = 1; page <= 14; ++page) {
        SCOPED_TRACE("Page Down number " + std::to_string(page));
        ASSERT_TRUE(session.key("Page_Down"));
        ASSERT_TRUE(wait_for_tile_view(session, buffer, std::min(page * 7680, 0x168A0u), ONE_BIT));
    }

    // Back on the main screen everything is drawn in its own colours again.
    ASSERT_TRUE(leave_tile_view(session));
    std::string problem;
    EXPECT_TRUE(session.wait_until(
        [&](const Screenshot& shot) { return (problem = main_screen_problem(shot, path)).empty(); },
        "the main screen in its own colours"))
        << problem;

    // On entry the view is held to the last 61440 bytes: 100000 - 61440 = 38560 ($0096A0).
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x0096A0, ONE_BIT));
}

TEST(TileView, ARomShorterThanAPageRunsOnToItsEndThenStartsAgain) {
    Session session;
    const std::string rom = noise(5000, 3);
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    place_rom(session, "short.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, ONE_BIT));

    // 7680 passes 5000: Page Down goes back to 0.
    ASSERT_TRUE(press(session, "PGDn"));
    ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x100, ONE_BIT));
    // Rows run on up to 4864 ($1300), where the tiles past the ROM's end are black; the next
    // row would pass 5000 and starts again at 0.
    for (int row = 2; row <= 19; ++row)
        ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1300, ONE_BIT));
    ASSERT_TRUE(press(session, "Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, ONE_BIT));
    for (int row = 1; row <= 19; ++row)
        ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1300, ONE_BIT));

    // Entering again keeps the offset of a ROM shorter than 61440 bytes.
    ASSERT_TRUE(leave_tile_view(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1300, ONE_BIT));
}

TEST(TileView, WithoutAFileAnAlertSaysThereIsNothingToView) {
    Session session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.click_button_apart(240, 420, 72, 16)); // "&Gfx View"
    ASSERT_TRUE(wait_for_texts(session, {"Error:", "No File loaded", "Nothing to view.", "Oops!"},
                               white()));
    ASSERT_TRUE(session.key("Return"));
    // The main screen is drawn again, still at 640x480.
    EXPECT_TRUE(session.wait_until(
        [](const Screenshot& shot) {
            return shot.width == 640 && shot.height == 480 &&
                   !find_text(shot, "No File loaded", white()) &&
                   read_text(shot, 0, 0, 14, light_yellow()) == " Vandrel v2.10";
        },
        "the main screen without the alert"));
    EXPECT_FALSE(session.exit_status());
}

// What is wrong with the pointer whose tip is at (x, y), over a black area: it should be a
// white arrow, every pixel of it in one of the UI colours, so that it shows on every screen.
// The library's arrow is 10x16 pixels with its tip one pixel in from its corner.
std::string pointer_problem(const Screenshot& shot, int x, int y) {
    int white_pixels = 0;
    for (int py = y - 1; py < y + 15; ++py)
        for (int px = x - 1; px < x + 9; ++px) {
            const Rgb c = shot.at(px, py);
            if (ui_palette_index(c) < 0)
                return "pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                       ") of the pointer is in none of the UI colours";
            white_pixels += c == white();
        }
    if (white_pixels < 30)
        return "the pointer has " + std::to_string(white_pixels) + " white pixels";
    return "";
}

bool wait_for_pointer(Session& session, int x, int y) {
    std::string problem;
    if (session.wait_until(
            [&](const Screenshot& shot) { return (problem = pointer_problem(shot, x, y)).empty(); },
            "a white pointer at (" + std::to_string(x) + ", " + std::to_string(y) + ")"))
        return true;
    ADD_FAILURE() << problem;
    return false;
}

TEST(TileView, ThePointerIsAWhiteArrowBeforeDuringAndAfterTheVisit) {
    Session session;
    place_rom(session, "game.bin", noise(70000, 6));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    // Over the result list, which is black.
    ASSERT_TRUE(session.move_mouse(300, 200));
    EXPECT_TRUE(wait_for_pointer(session, 300, 200));

    // In the left column of the tile view, below its buttons.
    ASSERT_TRUE(open_tile_view(session));
    EXPECT_TRUE(wait_for_pointer(session, TILE_VIEW_REST_X, TILE_VIEW_REST_Y));

    ASSERT_TRUE(leave_tile_view(session));
    ASSERT_TRUE(session.move_mouse(300, 200));
    EXPECT_TRUE(wait_for_pointer(session, 300, 200));
}

// The library's buttons and boxes have a one-pixel shadow along their right and bottom edges.
// Black is entry 0 of every palette of the program; the library, left alone, takes the nearest
// other entry, which after a visit to the tile view is dark red.
constexpr Rgb TRUE_BLACK{0, 0, 0};

// The shadow pixel under the bottom edge of the button whose rectangle is given.
Rgb button_shadow(const Screenshot& shot, int x, int y, int w, int h) {
    return shot.at(x + w / 2, y + h - 1);
}

// The shadow pixel under the bottom edge of the alert whose line `text` is shown: the frame's
// left edge is the first white pixel left of the text, its bottom the last white one below.
std::optional<Rgb> alert_shadow(const Screenshot& shot, const std::string& text) {
    std::optional<Point> at = find_text(shot, text, white());
    if (!at) return std::nullopt;
    int left = at->x - 1;
    while (left > 0 && shot.at(left, at->y + 4) != white())
        --left;
    int bottom = at->y + 4;
    while (bottom + 1 < shot.height && shot.at(left, bottom + 1) == white())
        ++bottom;
    return shot.at(left + 4, bottom + 1);
}

TEST(TileView, ButtonShadowsAndBoxFramesAreBlackOnEveryScreen) {
    Session session;
    place_rom(session, "game.bin", noise(70000, 8));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    EXPECT_EQ(button_shadow(session.shot(), 8, 440, 48, 16), TRUE_BLACK); // "Exit"

    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(session.wait_until(
        [](const Screenshot& s) { return button_shadow(s, 0, 180, 48, 16) == TRUE_BLACK; },
        "a black shadow under \"Back\" on the tile view"));

    ASSERT_TRUE(leave_tile_view(session));
    ASSERT_TRUE(session.wait_until(
        [](const Screenshot& s) { return button_shadow(s, 8, 440, 48, 16) == TRUE_BLACK; },
        "a black shadow under \"Exit\" after the tile view"));
    ASSERT_TRUE(session.click_button_apart(160, 420, 72, 16)); // "&Hex View", no result
    std::optional<Rgb> shadow;
    EXPECT_TRUE(session.wait_until(
        [&](const Screenshot& s) {
            shadow = alert_shadow(s, "No Result Selected or");
            return shadow && *shadow == TRUE_BLACK;
        },
        "the alert with a black shadow"))
        << (shadow ? std::to_string(shadow->r) + "," + std::to_string(shadow->g) + "," +
                         std::to_string(shadow->b)
                   : "no alert");
}

// The pointer stays where it was on the picture when the screen changes its size: clicked on
// "&Gfx View", it is on the same spot of the half-size tile view, and back on the main screen
// it is where "&Back" was pressed, scaled up.
TEST(TileView, ThePointerKeepsItsPlaceWhenTheScreenChangesSize) {
    Session session;
    place_rom(session, "game.bin", noise(70000, 10));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));

    ASSERT_TRUE(session.click_button_apart(240, 420, 72, 16)); // pressed at (276, 428)
    ASSERT_TRUE(session.wait_for_mode(320, 240));
    std::optional<Point> pointer = session.pointer_position();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->x, 138);
    EXPECT_EQ(pointer->y, 214);

    ASSERT_TRUE(session.click_button_apart(0, 180, 48, 16)); // "&Back", pressed at (24, 188)
    ASSERT_TRUE(session.wait_for_mode(640, 480));
    pointer = session.pointer_position();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->x, 48);
    EXPECT_EQ(pointer->y, 376);
}

// ---- The tile format dialog ----

// The dialog's radio buttons by the top-left corner of their 64x10 objects.
struct RadioButton {
    const char* label;
    int x, y;
};
// clang-format off
enum Radio { R_1BPP, R_2BPP, R_4BPP, R_8BPP, R_1PLANE, R_2PLANES, R_4PLANES, R_8PLANES,
             R_8X8, R_8X16, R_16X8, R_16X16, R_NORMAL, R_SNES };
const RadioButton RADIO_BUTTONS[] = {
    // label                   x    y
    {"  2 Colour (1bpp)",      80,  40},
    {"  4 Colour (2bpp)",      80,  50},
    {" 16 Colour (4bpp)",      80,  60},
    {"256 Colour (8bpp)",      80,  70},
    {"  2 Colour (1plane)",    80,  90},
    {"  4 Colour (2planes)",   80,  100},
    {" 16 Colour (4planes)",   80,  110},
    {"256 Colour (8planes)",   80,  120},
    {"8x8",                    80,  140},
    {"8x16",                   80,  150},
    {"16x8",                   80,  160},
    {"16x16",                  80,  170},
    {"Normal",                 160, 140},
    {"Snes",                   160, 150},
};
// clang-format on
static_assert(sizeof RADIO_BUTTONS / sizeof RADIO_BUTTONS[0] == R_SNES + 1, "one row per button");

// A selected radio button has the middle of its square box filled: 4x4 pixels.
bool drawn_selected(const Screenshot& shot, Radio radio) {
    const RadioButton& r = RADIO_BUTTONS[radio];
    for (int y = r.y + 3; y < r.y + 7; ++y)
        for (int x = r.x + 2; x < r.x + 6; ++x)
            if (!shot.contains(x, y) || shot.at(x, y) != white()) return false;
    return true;
}

bool open_mode_dialog(Session& session) {
    return press(session, "&Mode") &&
           session.wait_for_text_anywhere(" 16 Colour (4planes)", white());
}

enum class CloseBy { back_button, escape, b_key };

// Opens the dialog, selects the radio buttons one by one and closes it.
bool choose_format(Session& session, const std::vector<Radio>& radios,
                   CloseBy close_by = CloseBy::back_button) {
    if (!open_mode_dialog(session)) return false;
    for (Radio radio : radios) {
        // Pressed on the right end of its label, so that the pointer leaves its box in view.
        const RadioButton& r = RADIO_BUTTONS[radio];
        if (!session.click_until(
                r.x + 56, r.y + 5,
                [&](const Screenshot& shot) { return drawn_selected(shot, radio); },
                std::string("\"") + r.label + "\" to be drawn selected"))
            return false;
    }
    bool closed = close_by == CloseBy::escape  ? session.key("Escape")
                  : close_by == CloseBy::b_key ? session.key("b")
                                               : session.click_button_apart(80, 190, 48, 16);
    return closed && session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y);
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& buffer, uint32_t offset,
                             const TileFormat& format) {
    std::vector<uint8_t> pixels(size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT);
    decode_tiles(buffer.data(), buffer.size(), offset, format, pixels.data());
    return pixels;
}

// The radio buttons selected: those of `on`, and no other.
bool drawn_with_only(const Screenshot& shot, const std::vector<Radio>& on) {
    for (int radio = R_1BPP; radio <= R_SNES; ++radio) {
        const bool wanted = std::find(on.begin(), on.end(), Radio(radio)) != on.end();
        if (drawn_selected(shot, Radio(radio)) != wanted) return false;
    }
    return true;
}

TEST(TileFormatDialog, OpensOnTheFormatInUseAndClosedUntouchedChangesNothing) {
    Session session;
    const std::string rom = noise(70000, 4);
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    place_rom(session, "game.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(session.key("Page_Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1E00, ONE_BIT));

    // One bit per pixel, packed, 8x8, normal order: "&Back" leaves it so.
    ASSERT_TRUE(open_mode_dialog(session));
    ASSERT_TRUE(session.wait_until(
        [](const Screenshot& s) {
            return drawn_with_only(s, {R_1BPP, R_8X8, R_NORMAL});
        },
        "the dialog to show the format in use"));
    ASSERT_TRUE(session.click_button_apart(80, 190, 48, 16));
    ASSERT_TRUE(session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1E00, ONE_BIT));

    // Esc applies a choice as "&Back" does; the offset stays.
    const TileFormat one_bit_tall = {1, 1, 0, 8, 16};
    ASSERT_NE(decoded(buffer, 0x1E00, one_bit_tall), decoded(buffer, 0x1E00, ONE_BIT));
    ASSERT_TRUE(choose_format(session, {R_8X16}, CloseBy::escape));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1E00, one_bit_tall));
    // The steps follow the new format: a row of 8x16 tiles at one bit is 512 bytes.
    ASSERT_TRUE(session.key("Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0x1E00 + 512, one_bit_tall));

    // Reopened, the dialog shows that choice; B closes it as "&Back" does.
    ASSERT_TRUE(open_mode_dialog(session));
    ASSERT_TRUE(session.wait_until(
        [](const Screenshot& s) {
            return drawn_with_only(s, {R_1BPP, R_8X16, R_NORMAL});
        },
        "the dialog to show the format in use"));
    const TileFormat four_planes_tall = {4, 0, 0, 8, 16};
    ASSERT_TRUE(session.click_until(
        RADIO_BUTTONS[R_4PLANES].x + 56, RADIO_BUTTONS[R_4PLANES].y + 5,
        [](const Screenshot& shot) { return drawn_selected(shot, R_4PLANES); },
        "\" 16 Colour (4planes)\" to be drawn selected"));
    ASSERT_TRUE(session.key("b"));
    ASSERT_TRUE(session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y));
    EXPECT_TRUE(wait_for_tile_view(session, buffer, 0x1E00 + 512, four_planes_tall));
}

// Each radio button is pressed on the last letter of its label, far right of its square.
TEST(TileFormatDialog, ARadioButtonTakesAClickOnTheEndOfItsLabel) {
    Session session;
    const std::string rom = noise(70000, 7);
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    place_rom(session, "game.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(open_mode_dialog(session));
    for (Radio radio : {R_8PLANES, R_16X16, R_SNES, R_2BPP}) {
        const RadioButton& r = RADIO_BUTTONS[radio];
        std::optional<Point> label = find_text(session.shot(), r.label, white());
        ASSERT_TRUE(label) << r.label;
        const int last_letter_x = label->x + 8 * int(std::strlen(r.label)) - 4;
        ASSERT_TRUE(session.click_until(
            last_letter_x, r.y + 5,
            [&](const Screenshot& shot) { return drawn_selected(shot, radio); },
            std::string("\"") + r.label + "\" to be drawn selected"));
    }
    ASSERT_TRUE(session.click_button_apart(80, 190, 48, 16));
    ASSERT_TRUE(session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y));
    EXPECT_TRUE(wait_for_tile_view(session, buffer, 0, {2, 1, 1, 16, 16}));
}

// ---- Letters stored in each layout ----

// Writes a 256-pixel-wide picture of pixel values as the bytes that the tile view draws as
// that picture, tile after tile; the inverse of the layouts the tile view decodes. The Snes
// layout is written for 8x8 tiles only, where its bytes serve one row each.
std::string encode_tiles(const std::vector<uint8_t>& picture, int height, const TileFormat& f) {
    auto pixel = [&](int x, int y) { return picture[size_t(y) * TILE_AREA_WIDTH + size_t(x)]; };
    const bool snes = f.bpp == 4 && f.packed == 0 && f.snes == 1;
    EXPECT_TRUE(!snes || (f.width == 8 && f.height == 8));
    std::string bytes;
    for (int ty = 0; ty < height; ty += f.height)
        for (int tx = 0; tx < TILE_AREA_WIDTH; tx += f.width) {
            const size_t tile_start = bytes.size();
            if (snes) bytes.resize(bytes.size() + 32, '\0');
            for (int y = ty; y < ty + f.height; ++y)
                for (int gx = tx; gx < tx + f.width; gx += 8) {
                    uint8_t v[8];
                    for (int p = 0; p < 8; ++p)
                        v[p] = pixel(gx + p, y);
                    uint8_t b[8] = {};
                    for (int p = 0; p < 8; ++p) {
                        const int bit = 7 - p;
                        if (f.bpp == 1) b[0] |= uint8_t((v[p] & 1) << bit);
                        if (f.bpp == 2 && f.packed == 1)
                            b[p / 4] |= uint8_t((v[p] & 3) << (6 - 2 * (p % 4)));
                        if (f.bpp == 4 && f.packed == 1)
                            b[p / 2] |= uint8_t((v[p] & 15) << (p % 2 ? 0 : 4));
                        if (f.bpp == 8) b[p] = v[p];
                        if ((f.bpp == 2 || f.bpp == 4) && f.packed == 0)
                            for (int plane = 0; plane < f.bpp; ++plane)
                                b[plane] |= uint8_t(((v[p] >> plane) & 1) << bit);
                    }
                    if (snes) {
                        // Planes 0 and 1 row by row in the first 16 bytes, 2 and 3 in the next 16.
                        const size_t row = tile_start + 2 * size_t(y - ty);
                        bytes[row] = char(b[0]);
                        bytes[row + 1] = char(b[1]);
                        bytes[row + 16] = char(b[2]);
                        bytes[row + 17] = char(b[3]);
                    } else {
                        const int group_bytes = f.bpp == 8 ? 8 : f.bpp;
                        bytes.append(reinterpret_cast<const char*>(b), size_t(group_bytes));
                    }
                }
        }
    return bytes;
}

// Two lines of text in the program's own font, one glyph per 8x8 cell from the top-left:
// set bits in `fg`, clear bits of the cells in `bg`, every other pixel 0.
std::vector<uint8_t> text_picture(const std::string& line1, const std::string& line2, uint8_t fg,
                                  uint8_t bg) {
    std::vector<uint8_t> picture(size_t(TILE_AREA_WIDTH) * 16, 0);
    const std::string lines[2] = {line1, line2};
    for (int l = 0; l < 2; ++l)
        for (size_t i = 0; i < lines[l].size(); ++i) {
            const uint8_t* glyph = app_font_glyph((unsigned char)lines[l][i]);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    picture[size_t(8 * l + r) * TILE_AREA_WIDTH + 8 * i + size_t(c)] =
                        (glyph[r] & (0x80 >> c)) ? fg : bg;
        }
    return picture;
}

struct Lettering {
    const char* name;
    std::vector<Radio> radios; // clicked in the tile format dialog
    TileFormat format;         // what they choose
    const char* line1;
    const char* line2;
    uint8_t fg, bg; // pixel values of the letters and of the rest of their cells
};

// Each block lies at a multiple of 7680, the page step of the start-up format, so that a user
// reaches block k with k presses of Page Down before choosing its format. The values of the
// letters and their background differ in every bit the layout stores, so that a swapped plane,
// half or bit pair shows.
// clang-format off
const Lettering LETTERINGS[] = {
    // name               radios                     format           line 1    line 2        fg    bg
    {"OneBitPlane",       {R_1PLANE},                {1, 0, 0, 8, 8},  "MONO",   "1 BIT",      1,    0},
    {"TwoBitPacked",      {R_2BPP},                  {2, 1, 0, 8, 8},  "PACKED", "2 BITS",     2,    1},
    {"TwoPlanes",         {R_2PLANES},               {2, 0, 0, 8, 8},  "PLANES", "GAME BOY",   2,    1},
    {"FourBitPacked",     {R_4BPP},                  {4, 1, 0, 8, 8},  "PACKED", "GENESIS",    9,    6},
    {"FourPlanes",        {R_4PLANES},               {4, 0, 0, 8, 8},  "PLANES", "MASTER SYS", 9,    6},
    {"SnesFourPlanes",    {R_4PLANES, R_SNES},       {4, 0, 1, 8, 8},  "SNES",   "4 PLANES",   13,   2},
    {"EightBit",          {R_8BPP},                  {8, 1, 0, 8, 8},  "BYTES",  "8 BITS",     0xC5, 0x3A},
    {"TwoPlanesTall",     {R_2PLANES, R_8X16},       {2, 0, 0, 8, 16}, "TALL",   "TILES",      1,    2},
    {"FourBitPackedWide", {R_4BPP, R_16X16},         {4, 1, 0, 16, 16},"WIDE",   "TILES",      10,   5},
};
// clang-format on
constexpr uint32_t LETTERING_SPACING = 7680;
constexpr size_t LETTERING_COUNT = sizeof LETTERINGS / sizeof LETTERINGS[0];

// One ROM holds every block; the rest is noise, so that nothing but the chosen layout reads
// as letters. It ends one page behind the last block, so Page Down can reach every block.
std::string lettering_rom() {
    std::string rom = noise(LETTERING_COUNT * LETTERING_SPACING + 7680, 5);
    for (size_t k = 0; k < LETTERING_COUNT; ++k) {
        const Lettering& l = LETTERINGS[k];
        std::string block = encode_tiles(text_picture(l.line1, l.line2, l.fg, l.bg), 16, l.format);
        EXPECT_LE(block.size(), LETTERING_SPACING);
        rom.replace(k * LETTERING_SPACING, block.size(), block);
    }
    return rom;
}

class TileLayouts : public ::testing::TestWithParam<size_t> {};

TEST_P(TileLayouts, LettersStoredInTheChosenFormatReadBackOnTheScreen) {
    const size_t k = GetParam();
    const Lettering& l = LETTERINGS[k];
    const uint32_t offset = uint32_t(k) * LETTERING_SPACING;
    const std::string rom = lettering_rom();
    const std::vector<uint8_t> buffer = rom_buffer(rom);
    const std::vector<Rgb> colours = tile_view_colours();
    ASSERT_NE(colours[l.fg], colours[l.bg]);

    Session session;
    place_rom(session, "letters.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    for (uint32_t page = 1; page <= k; ++page)
        ASSERT_TRUE(session.key("Page_Down"));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, offset, ONE_BIT));

    // The picture changes, except for the one-bit layout, which the view shows at start-up.
    if (l.format.bpp != 1) {
        ASSERT_NE(decoded(buffer, offset, l.format), decoded(buffer, offset, ONE_BIT));
    }
    ASSERT_TRUE(choose_format(session, l.radios));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, offset, l.format));

    // The letters stand in the first two rows of cells, in the colour of their pixel value.
    const Screenshot shot = session.shot();
    EXPECT_EQ(read_text(shot, 64, 0, int(std::strlen(l.line1)), colours[l.fg]), l.line1);
    EXPECT_EQ(read_text(shot, 64, 8, int(std::strlen(l.line2)), colours[l.fg]), l.line2);
}

INSTANTIATE_TEST_SUITE_P(TileView, TileLayouts, ::testing::Range(size_t(0), LETTERING_COUNT),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(LETTERINGS[info.param].name);
                         });

} // namespace
} // namespace e2e
