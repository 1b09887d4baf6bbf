// A translator's visits to the tile view with the console layouts and palettes: a layout
// chosen in the tile format dialog's second column, the palette key, a palette read from the
// ROM or from a file set on the dialog's palette page, and the offset of the tile under the
// pointer. The tile area is always read back pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "data/app_font.h"
#include "palette/palette.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/screens.h"
#include "tileview/tile_decode.h"

namespace e2e {
namespace {

constexpr int AREA_X = 64;
constexpr int POINTER_TEXT_Y = 106; // the offset of the tile under the pointer, white
constexpr int PALETTE_NAME_Y = 134; // "Ramp", "Grey", "ROM", "File", white
constexpr int MODE_BUTTON[4] = {0, 160, 48, 16};
constexpr int DIALOG_BACK[4] = {80, 190, 48, 16};
constexpr int PALETTE_BUTTON[4] = {80, 212, 64, 16};
constexpr int PAGE_BACK[4] = {80, 212, 48, 16};

// Pixel values to display colours: what the tile area must show for each value.
using ValueColours = std::function<Rgb(int value)>;

Rgb ramp_colour(int value) {
    static const std::vector<Rgb> colours = tile_view_colours();
    return colours[value];
}

// Red, green and blue, 0..255.
using Rgb8 = std::array<uint8_t, 3>;

// An 8-bit colour as the 6-bit display shows it.
Rgb shown(const uint8_t rgb[3]) {
    return display_rgb(rgb[0] >> 2, rgb[1] >> 2, rgb[2] >> 2);
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& buffer, uint32_t offset,
                             const TileFormat& format) {
    std::vector<uint8_t> pixels(size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT);
    EXPECT_EQ(decode_tiles(buffer.data(), buffer.size(), offset, format, pixels.data()),
              TILES_DRAWN);
    return pixels;
}

// The first pixel of the tile area that does not show its value's colour; "" when none.
std::string area_mismatch(const Screenshot& shot, const std::vector<uint8_t>& pixels,
                          const ValueColours& colour_of) {
    if (shot.width != 320 || shot.height != 240) return "the screen is not 320x240";
    for (int y = 0; y < TILE_AREA_HEIGHT; ++y)
        for (int x = 0; x < TILE_AREA_WIDTH; ++x) {
            const int value = pixels[size_t(y) * TILE_AREA_WIDTH + x];
            const Rgb seen = shot.at(AREA_X + x, y), expected = colour_of(value);
            if (seen != expected)
                return "pixel (" + std::to_string(AREA_X + x) + ", " + std::to_string(y) +
                       ") of value " + std::to_string(value) + " shows " + std::to_string(seen.r) +
                       "," + std::to_string(seen.g) + "," + std::to_string(seen.b) + ", not " +
                       std::to_string(expected.r) + "," + std::to_string(expected.g) + "," +
                       std::to_string(expected.b);
        }
    return "";
}

bool wait_for_area(Session& session, const std::vector<uint8_t>& pixels,
                   const ValueColours& colour_of, const std::string& what) {
    std::string problem;
    if (session.wait_until(
            [&](const Screenshot& shot) {
                problem = area_mismatch(shot, pixels, colour_of);
                return problem.empty();
            },
            what))
        return true;
    ADD_FAILURE() << problem;
    return false;
}

// A radio button of the dialogs, pressed on the right end of its box (so that the pointer
// leaves its square in view) until it is drawn selected.
bool choose_radio(Session& session, int x, int y, const std::string& label) {
    return session.click_until(
        x + 56, y + 5,
        [&](const Screenshot& shot) {
            for (int py = y + 3; py < y + 7; ++py)
                for (int px = x + 2; px < x + 6; ++px)
                    if (shot.at(px, py) != white()) return false;
            return true;
        },
        "\"" + label + "\" to be drawn selected");
}

// An edit field of the palette page: where its text starts and how many cells it shows.
struct Field {
    int x, y, cells;
};
constexpr Field OFFSET_FIELD{144, 90, 11}, FILE_FIELD{80, 150, 28};

// The field shows `text` with the cursor behind it: it has the keyboard.
bool field_shows(const Screenshot& shot, Field field, const std::string& text) {
    return read_text(shot, field.x, field.y, int(text.size()) + 1, white()) == text + EDIT_CURSOR;
}

// Replaces what a field holds as a user does: a click into the field past its text (the
// cursor goes to the end; the keyboard goes where the click was), Backspace over the old
// text, the new text typed. The pointer stays at the field's right end, clear of the text.
bool type_into_field(Session& session, Field field, const std::string& old_text,
                     const std::string& text) {
    const int x = field.x + 8 * (field.cells - 1) + 4, y = field.y + 4;
    return session.click_until(
               x, y, [&](const Screenshot& shot) { return field_shows(shot, field, old_text); },
               "the cursor behind \"" + old_text + "\" in the field at (" +
                   std::to_string(field.x) + ", " + std::to_string(field.y) + ")") &&
           session.key_times("BackSpace", int(old_text.size())) && session.type(text) &&
           session.wait_until(
               [&](const Screenshot& shot) { return field_shows(shot, field, text); },
               "the field at (" + std::to_string(field.x) + ", " + std::to_string(field.y) +
                   ") to read \"" + text + "\"");
}

bool click(Session& session, const int (&button)[4]) {
    return session.click_button_apart(button[0], button[1], button[2], button[3]);
}

bool rest(Session& session) {
    return session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y);
}

// ---- A console layout from the dialog's second column ----

// Text in the program's own font, glyph cells from the top-left: set bits `fg`, clear bits
// `bg`, the rest 0.
std::vector<uint8_t> text_picture(const std::string& line, uint8_t fg, uint8_t bg) {
    std::vector<uint8_t> picture(size_t(TILE_AREA_WIDTH) * 16, 0);
    for (size_t i = 0; i < line.size(); ++i) {
        const uint8_t* glyph = app_font_glyph((unsigned char)line[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                picture[size_t(r) * TILE_AREA_WIDTH + 8 * i + size_t(c)] =
                    (glyph[r] & (0x80 >> c)) ? fg : bg;
    }
    return picture;
}

struct ConsoleLayout {
    const char* name;
    const char* label; // in the dialog's second column
    int radio_y;
    int size_radio_y; // the tile size radio button in the first column, or 0 for 8x8
    TileFormat format;
    const char* word;
    uint8_t fg, bg;
};
// clang-format off
const ConsoleLayout CONSOLE_LAYOUTS[] = {
    // name        label                 y    size  format                                    word        fg    bg
    {"Nes",        "NES (nes)",          170, 0,    {2, 0, 0, 8, 8, EXTRA_NES},               "NES FONT", 2,    1},
    {"VirtualBoy", "VB (2bpp-rev)",      180, 0,    {2, 1, 0, 8, 8, EXTRA_2BPP_REVERSED},     "VB",       1,    2},
    {"Gba16x16",   "GBA (4bpp-rev)",     190, 170,  {4, 1, 0, 16, 16, EXTRA_4BPP_REVERSED},   "GBA",      9,    6},
    {"Snes3bpp",   "Snes (snes3bpp)",    200, 0,    {3, 0, 0, 8, 8, EXTRA_SNES_3BPP},         "SNES 3",   5,    2},
    {"Snes8bpp",   "Snes (snes8bpp)",    210, 150,  {8, 0, 0, 8, 16, EXTRA_SNES_8BPP},        "SNES 8",   0xC5, 0x3A},
};
// clang-format on

class ConsoleLayouts : public ::testing::TestWithParam<size_t> {};

TEST_P(ConsoleLayouts, LettersStoredInTheLayoutReadBackOnTheScreen) {
    const ConsoleLayout& l = CONSOLE_LAYOUTS[GetParam()];
    // The word encoded tile by tile at the start of a ROM of noise.
    const std::vector<uint8_t> picture = text_picture(l.word, l.fg, l.bg);
    std::string rom = noise(70000, 11);
    const uint32_t tile = tile_bytes(l.format);
    const int columns = TILE_AREA_WIDTH / l.format.width;
    for (int r = 0; r < 16 / l.format.height; ++r)
        for (int c = 0; c < columns; ++c) {
            std::vector<uint8_t> bytes(tile);
            ASSERT_TRUE(encode_tile(picture.data() + size_t(r) * l.format.height * TILE_AREA_WIDTH +
                                        size_t(c) * l.format.width,
                                    TILE_AREA_WIDTH, l.format, bytes.data()));
            rom.replace(size_t(r * columns + c) * tile, tile,
                        std::string(bytes.begin(), bytes.end()));
        }
    const std::vector<uint8_t> buffer = rom_buffer(rom);

    Session session;
    place_rom(session, "console.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(click(session, MODE_BUTTON));
    ASSERT_TRUE(session.wait_for_text_anywhere(l.label, white()));
    ASSERT_TRUE(choose_radio(session, 160, l.radio_y, l.label));
    if (l.size_radio_y) {
        ASSERT_TRUE(choose_radio(session, 80, l.size_radio_y, "tile size"));
    }
    ASSERT_TRUE(click(session, DIALOG_BACK));
    ASSERT_TRUE(rest(session));
    ASSERT_TRUE(wait_for_tile_view(session, buffer, 0, l.format));
    const Screenshot shot = session.shot();
    EXPECT_EQ(read_text(shot, AREA_X, 0, int(std::strlen(l.word)), ramp_colour(l.fg)), l.word);
}

INSTANTIATE_TEST_SUITE_P(TileView, ConsoleLayouts,
                         ::testing::Range(size_t(0),
                                          sizeof CONSOLE_LAYOUTS / sizeof CONSOLE_LAYOUTS[0]),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(CONSOLE_LAYOUTS[info.param].name);
                         });

// ---- Palettes ----

// Two planes (Game Boy, 4 colours) from the dialog's first column.
const TileFormat TWO_PLANES = {2, 0, 0, 8, 8};

// A start on `rom`, the tile view, two planes chosen.
bool open_two_planes(Session& session, const std::string& rom) {
    place_rom(session, "game.bin", rom);
    return session.start() && open_main_screen(session) && open_tile_view(session) &&
           click(session, MODE_BUTTON) &&
           session.wait_for_text_anywhere("  4 Colour (2planes)", white()).has_value() &&
           choose_radio(session, 80, 100, "  4 Colour (2planes)") && click(session, DIALOG_BACK) &&
           rest(session);
}

TEST(TilePalette, ThePaletteKeyCyclesRampAndGreyAndTheChoiceIsKept) {
    Session session;
    const std::string rom = noise(70000, 12);
    const std::vector<uint8_t> pixels = decoded(rom_buffer(rom), 0, TWO_PLANES);
    ASSERT_TRUE(open_two_planes(session, rom));
    ASSERT_TRUE(wait_for_area(session, pixels, ramp_colour, "the ramp"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "Ramp", white()));

    // Grey for four colours: 0, 85, 170, 255, each through the 6-bit display.
    ASSERT_TRUE(session.key("p"));
    const Palette grey = grey_palette(2);
    ASSERT_TRUE(wait_for_area(
        session, pixels, [&](int v) { return shown(grey.rgb[v]); }, "the grey ramp"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "Grey", white()));
    EXPECT_NE(read_file(session.work_file("Vandrel2.opt")).find("tileview.palette=grey\n"),
              std::string::npos);

    // The interface keeps its colours: the buttons are still white on black.
    EXPECT_TRUE(session.wait_for_text(0, 80, "$000000", light_yellow()));

    ASSERT_TRUE(session.key("p"));
    ASSERT_TRUE(wait_for_area(session, pixels, ramp_colour, "the ramp again"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "Ramp", white()));
}

// What a two-plane tile shows when its four values take these 8-bit colours.
ValueColours four_colours(const Rgb8 (&colours)[4]) {
    return [&colours](int v) { return shown(colours[v].data()); };
}

// A Super Nintendo game's four colour words at 0x100 (little-endian, red in the low bits) and
// a Genesis game's at 0x200 (big-endian, 0000 BBB0 GGG0 RRR0), and the colours they stand for:
// black, red, green, blue; white, blue, green, red.
const uint16_t BGR15_WORDS[4] = {0x0000, 0x001F, 0x03E0, 0x7C00};
const Rgb8 BGR15_COLOURS[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const uint16_t GENESIS_WORDS[4] = {0x0EEE, 0x0E00, 0x00E0, 0x000E};
const Rgb8 GENESIS_COLOURS[4] = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};

std::string rom_with_colour_words() {
    std::string rom = noise(70000, 13);
    for (int i = 0; i < 4; ++i) {
        rom[size_t(0x100 + 2 * i)] = char(BGR15_WORDS[i] & 0xFF);
        rom[size_t(0x101 + 2 * i)] = char(BGR15_WORDS[i] >> 8);
        rom[size_t(0x200 + 2 * i)] = char(GENESIS_WORDS[i] >> 8);
        rom[size_t(0x201 + 2 * i)] = char(GENESIS_WORDS[i] & 0xFF);
    }
    return rom;
}

// The tile format dialog, then its palette page.
bool open_palette_page(Session& session) {
    return click(session, MODE_BUTTON) &&
           session.wait_for_text_anywhere("  4 Colour (2planes)", white()).has_value() &&
           click(session, PALETTE_BUTTON) &&
           session.wait_for_text_anywhere("ROM colours at the offset", white()).has_value();
}

// "Back" on the page, then on the dialog, and the pointer to its resting place.
bool close_palette_page(Session& session) {
    return click(session, PAGE_BACK) &&
           session.wait_for_text_anywhere("  4 Colour (2planes)", white()).has_value() &&
           click(session, DIALOG_BACK) && rest(session);
}

TEST(TilePalette, RomColoursAtAnOffsetTypedOnThePalettePage) {
    Session session;
    const std::string rom = rom_with_colour_words();
    const std::vector<uint8_t> pixels = decoded(rom_buffer(rom), 0, TWO_PLANES);
    ASSERT_TRUE(open_two_planes(session, rom));

    // bgr15 is chosen as the page first opens.
    ASSERT_TRUE(open_palette_page(session));
    ASSERT_TRUE(choose_radio(session, 80, 62, "ROM colours at the offset"));
    ASSERT_TRUE(type_into_field(session, OFFSET_FIELD, "", "100"));
    ASSERT_TRUE(close_palette_page(session));
    ASSERT_TRUE(wait_for_area(session, pixels, four_colours(BGR15_COLOURS), "the bgr15 colours"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "ROM", white()));

    // The page shows the offset in use; Genesis words elsewhere.
    ASSERT_TRUE(open_palette_page(session));
    ASSERT_TRUE(choose_radio(session, 88, 114, "Genesis"));
    ASSERT_TRUE(type_into_field(session, OFFSET_FIELD, "100", "0x200"));
    ASSERT_TRUE(close_palette_page(session));
    ASSERT_TRUE(
        wait_for_area(session, pixels, four_colours(GENESIS_COLOURS), "the Genesis colours"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "ROM", white()));
    const std::string options = read_file(session.work_file("Vandrel2.opt"));
    EXPECT_NE(options.find("tileview.palette=rom\n"), std::string::npos) << options;
    EXPECT_NE(options.find("tileview.palette_offset=0x200\n"), std::string::npos) << options;
    EXPECT_NE(options.find("tileview.palette_kind=genesis\n"), std::string::npos) << options;
}

TEST(TilePalette, APaletteFileNamedOnThePalettePageAndTheKeyCyclesEveryChoice) {
    Session session;
    const std::string rom = rom_with_colour_words();
    ASSERT_TRUE(write_file(session.work_file("font.pal"),
                           "JASC-PAL\r\n0100\r\n4\r\n10 20 30\r\n200 0 100\r\n0 128 255\r\n"
                           "255 255 0\r\n"));
    const Rgb8 file_colours[4] = {{10, 20, 30}, {200, 0, 100}, {0, 128, 255}, {255, 255, 0}};
    const std::vector<uint8_t> pixels = decoded(rom_buffer(rom), 0, TWO_PLANES);
    ASSERT_TRUE(open_two_planes(session, rom));

    // Both fields filled on one visit; the file is the choice. Its name is relative to where
    // the program runs.
    ASSERT_TRUE(open_palette_page(session));
    ASSERT_TRUE(choose_radio(session, 80, 72, "Palette file"));
    ASSERT_TRUE(type_into_field(session, OFFSET_FIELD, "", "$100"));
    ASSERT_TRUE(type_into_field(session, FILE_FIELD, "", "font.pal"));
    ASSERT_TRUE(close_palette_page(session));
    const ValueColours file = four_colours(file_colours);
    ASSERT_TRUE(wait_for_area(session, pixels, file, "the file's colours"));
    ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, "File", white()));

    // The key goes round all four and back to the file.
    const Palette grey = grey_palette(2);
    const struct {
        const char* name;
        ValueColours colours;
    } cycle[] = {
        {"Ramp", ramp_colour},
        {"Grey", [&](int v) { return shown(grey.rgb[v]); }},
        {"ROM", four_colours(BGR15_COLOURS)},
        {"File", file},
    };
    for (const auto& step : cycle) {
        ASSERT_TRUE(session.key("p"));
        ASSERT_TRUE(session.wait_for_text(0, PALETTE_NAME_Y, step.name, white()));
        ASSERT_TRUE(wait_for_area(session, pixels, step.colours, step.name));
    }
}

// ---- The offset under the pointer ----

TEST(TileView, ThePanelShowsTheOffsetOfTheTileUnderThePointer) {
    Session session;
    const std::string rom = noise(100000, 14);
    place_rom(session, "game.bin", rom);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(session.key("Right")); // the view from offset 1

    // One bit per pixel, 8x8 tiles: tile (5, 2) is tile 69, 8 bytes each.
    struct Spot {
        int x, y;
        const char* text;
    } spots[] = {
        {AREA_X + 5 * 8 + 3, 2 * 8 + 1, "$000229"},
        {AREA_X, 0, "$000001"},
        {319, 239, "$001DF9"},
        {AREA_X - 1, 100, "       "}, // in the panel: nothing
    };
    for (const Spot& spot : spots) {
        ASSERT_TRUE(session.move_mouse(spot.x, spot.y));
        ASSERT_TRUE(session.wait_for_text(0, POINTER_TEXT_Y, spot.text, white()));
    }
}

} // namespace
} // namespace e2e
