/*
 * Checks how tile_view_colours maps each decoded value to a display index and 6-bit colour, with
 * or without a chosen palette. Small depths place their values from index 32 on. At 8 bits, values
 * keep their own index except where the interface holds its colours. Also checks how the palette
 * source cycles and how the choice is written to and read back from options text, with damaged
 * entries falling back to defaults.
 */
#include "tileview/tile_view_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "tileview/tile_navigation.h"

namespace {

std::vector<int> display(const TileViewColours& colours, int index) {
    return {colours.display[index][0], colours.display[index][1], colours.display[index][2]};
}

// Red rises with the index, green falls and blue is half of it, so the closest colour to entry i
// is i-1 or i+1.
Palette ascending() {
    Palette palette = {};
    for (int i = 0; i < 256; ++i) {
        palette.rgb[i][0] = uint8_t(i);
        palette.rgb[i][1] = uint8_t(255 - i);
        palette.rgb[i][2] = uint8_t(i / 2);
    }
    palette.count = 256;
    return palette;
}

TEST(TileViewColours, WithoutAChoiceTheRampDrawsEveryValueAsItself) {
    TileViewColours colours;
    // With no palette given, depth 4 still leaves every value on its own index with the built-in
    // ramp colour.
    tile_view_colours(nullptr, 4, &colours);
    uint8_t ramp[256][3];
    build_tile_palette(ramp);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(colours.index_of_value[v], v);
        EXPECT_EQ(display(colours, v), (std::vector<int>{ramp[v][0], ramp[v][1], ramp[v][2]}));
    }
}

TEST(TileViewColours, FewColoursAreDrawnFrom32OnAndTheInterfaceKeepsItsOwn) {
    const Palette palette = ascending();
    TileViewColours colours;
    tile_view_colours(&palette, 2, &colours);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(colours.index_of_value[v], 32 + v);
        // Palette components are 8-bit and the display keeps 6 bits, so each is shifted right by
        // 2: value 3 shows 0, 252 >> 2 = 63 and 1 >> 2 = 0.
        EXPECT_EQ(display(colours, 32 + v), (std::vector<int>{v >> 2, (255 - v) >> 2, v / 2 >> 2}));
    }
    // Indices 0, 23 and 255 keep the interface's own colours whatever the palette holds.
    EXPECT_EQ(display(colours, 255), (std::vector<int>{63, 63, 63}));
    EXPECT_EQ(display(colours, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(display(colours, 23), (std::vector<int>{15, 0, 0}));
}

TEST(TileViewColours, AtEightBitsInterfaceValuesTakeTheNearestOtherColour) {
    const Palette palette = ascending();
    TileViewColours colours;
    tile_view_colours(&palette, 8, &colours);
    EXPECT_EQ(colours.index_of_value[100], 100);
    // Value 100 keeps its index and shows 100 >> 2 = 25, 155 >> 2 = 38 and 50 >> 2 = 12.
    EXPECT_EQ(display(colours, 100), (std::vector<int>{25, 38, 12}));
    // Values on an index the interface keeps go to the closest remaining entry: 0 to 1, 23 to 22,
    // and 255 to 253 because 254 stays the interface's too.
    EXPECT_EQ(colours.index_of_value[0], 1);
    EXPECT_EQ(colours.index_of_value[23], 22);
    EXPECT_EQ(colours.index_of_value[255], 253);
    EXPECT_EQ(display(colours, 254), (std::vector<int>{63, 63, 31})); // the interface's own
}

TEST(PaletteKey, CyclesThroughTheChoicesThatAreReady) {
    struct Case {
        PaletteSource from;
        bool rom_ready, file_ready;
        PaletteSource to;
    } cases[] = {
        {PALETTE_SOURCE_VIEW, false, false, PALETTE_SOURCE_GREY},
        {PALETTE_SOURCE_GREY, false, false, PALETTE_SOURCE_VIEW},
        {PALETTE_SOURCE_GREY, true, false, PALETTE_SOURCE_ROM},
        {PALETTE_SOURCE_GREY, false, true, PALETTE_SOURCE_FILE},
        {PALETTE_SOURCE_ROM, true, true, PALETTE_SOURCE_FILE},
        {PALETTE_SOURCE_FILE, true, true, PALETTE_SOURCE_VIEW},
    };
    // The order is view, grey, rom, file and back to view, and rom and file are skipped unless
    // ready, so grey goes to file when only the file is ready.
    for (const Case& c : cases)
        EXPECT_EQ(next_palette_source(c.from, c.rom_ready, c.file_ready), c.to)
            << palette_source_name(c.from) << " " << c.rom_ready << c.file_ready;
}

TEST(PaletteOptions, StoredChoicesComeBack) {
    PaletteChoice choice;
    choice.source = PALETTE_SOURCE_ROM;
    choice.rom_offset = 0x1234ABCDEull;
    choice.rom_kind = ROM_PALETTE_GENESIS;
    choice.file = "/home/me/font.pal";
    choice.subpalette = 7;
    OptionsFile options;
    set_option(&options, "search.units", "16");
    store_palette_choice(choice, true, true, &options);
    EXPECT_EQ(option_or(options, "tileview.palette_offset", ""), "0x1234ABCDE");
    EXPECT_EQ(option_or(options, "search.units", ""), "16");

    // The choice survives being formatted as text and parsed back, and both sources read as ready.
    bool rom_ready = false, file_ready = false;
    const PaletteChoice back = palette_choice_from_options(parse_options(format_options(options)),
                                                           &rom_ready, &file_ready);
    EXPECT_TRUE(rom_ready);
    EXPECT_TRUE(file_ready);
    EXPECT_EQ(back.source, PALETTE_SOURCE_ROM);
    EXPECT_EQ(back.rom_offset, choice.rom_offset);
    EXPECT_EQ(back.rom_kind, ROM_PALETTE_GENESIS);
    EXPECT_EQ(back.file, choice.file);
    EXPECT_EQ(back.subpalette, 7);
}

TEST(PaletteOptions, DamagedOrMissingValuesGiveTheDefaults) {
    OptionsFile options;
    // Each damaged value falls back on its own: a file source with no file gives view, a bad
    // offset gives 0, an unknown kind gives BGR15 and subpalette 999 gives 0, and both ready flags
    // are cleared.
    set_option(&options, "tileview.palette", "file"); // but no file stored
    set_option(&options, "tileview.palette_offset", "0xZZ");
    set_option(&options, "tileview.palette_kind", "purple");
    set_option(&options, "tileview.subpalette", "999");
    bool rom_ready = true, file_ready = true;
    const PaletteChoice choice = palette_choice_from_options(options, &rom_ready, &file_ready);
    EXPECT_FALSE(rom_ready);
    EXPECT_FALSE(file_ready);
    EXPECT_EQ(choice.source, PALETTE_SOURCE_VIEW);
    EXPECT_EQ(choice.rom_offset, 0u);
    EXPECT_EQ(choice.rom_kind, ROM_PALETTE_BGR15);
    EXPECT_EQ(choice.subpalette, 0);
}

} // namespace
