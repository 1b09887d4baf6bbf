/*
 * Checks build_palette. It takes colours from one of four sources: the view's palette, a grey
 * ramp, words in the ROM at an offset in a chosen encoding, or a palette file. It then selects the
 * sub-palette that the tile depth and the chosen index give. On failure it returns false with a
 * message and leaves the output palette as it was.
 */
#include "palette/palette_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Entry i has red i, so a red value shows which source entry landed in a slot.
Palette numbered() {
    Palette palette = {};
    for (int i = 0; i < PALETTE_COLOURS; ++i)
        palette.rgb[i][0] = uint8_t(i);
    palette.count = PALETTE_COLOURS;
    return palette;
}

PaletteChoice choose(PaletteSource source, uint64_t offset = 0,
                     RomPaletteKind kind = ROM_PALETTE_BGR15, const std::string& file = "",
                     int subpalette = 0) {
    PaletteChoice choice;
    choice.source = source;
    choice.rom_offset = offset;
    choice.rom_kind = kind;
    choice.file = file;
    choice.subpalette = subpalette;
    return choice;
}

TEST(BuildPalette, EachSourceWithItsSubPalette) {
    // These are little-endian BGR15 words 0x0000, 0x001F, 0x03E0 and 0x7C00: black, red, green and
    // blue. At 4 bpp, sub-palette 2, entry 5 takes view entry 2*16+5=37. At 2 bpp from offset 2,
    // entry 1 is the word at byte 4, which is green. At 1 bpp, sub-palette 1, entry 1 is colour 3,
    // which is blue.
    const std::vector<uint8_t> rom = {0x00, 0x00, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C};
    const Palette view = numbered();
    struct Case {
        const char* name;
        PaletteChoice choice;
        int bpp, index;
        std::vector<int> expected;
    } cases[] = {
        {"view", choose(PALETTE_SOURCE_VIEW), 4, 5, {5, 0, 0}},
        {"view, sub-palette 2",
         choose(PALETTE_SOURCE_VIEW, 0, ROM_PALETTE_BGR15, "", 2),
         4,
         5,
         {37, 0, 0}},
        {"grey", choose(PALETTE_SOURCE_GREY), 2, 2, {170, 170, 170}},
        {"ROM bgr15 from 2", choose(PALETTE_SOURCE_ROM, 2), 2, 1, {0, 255, 0}},
        {"ROM bgr15, sub-palette 1 of 1 bpp",
         choose(PALETTE_SOURCE_ROM, 0, ROM_PALETTE_BGR15, "", 1),
         1,
         1,
         {0, 0, 255}},
        {"ROM genesis, blue 7 in 0x1F00",
         choose(PALETTE_SOURCE_ROM, 2, ROM_PALETTE_GENESIS),
         2,
         0,
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        Palette palette;
        std::string error;
        ASSERT_TRUE(build_palette(c.choice, c.bpp, rom.data(), rom.size(), view, &palette, &error))
            << c.name << ": " << error;
        EXPECT_EQ((std::vector<int>{palette.rgb[c.index][0], palette.rgb[c.index][1],
                                    palette.rgb[c.index][2]}),
                  c.expected)
            << c.name;
    }
}

// A sub-palette must be in range for the depth: 0 to 15 at 4 bpp, only 0 at 8 bpp, and never
// negative. A ROM offset equal to the image length is refused. The error only needs to start with
// the message. Entry 7 keeping red 7 shows the palette wasn't touched.
TEST(BuildPalette, RefusesWhatTheDepthOrTheImageDoesNotHave) {
    const std::vector<uint8_t> rom(100, 0);
    struct Case {
        PaletteChoice choice;
        int bpp;
        const char* message;
    } cases[] = {
        {choose(PALETTE_SOURCE_VIEW, 0, ROM_PALETTE_BGR15, "", 16), 4,
         "sub-palette 16: tiles of 4 bits per pixel have sub-palettes 0 to 15"},
        {choose(PALETTE_SOURCE_GREY, 0, ROM_PALETTE_BGR15, "", 1), 8,
         "sub-palette 1: tiles of 8 bits per pixel have sub-palettes 0 to 0"},
        {choose(PALETTE_SOURCE_GREY, 0, ROM_PALETTE_BGR15, "", -1), 2, "sub-palette -1"},
        {choose(PALETTE_SOURCE_ROM, 100), 4,
         "the palette offset 0x64 is past the end of the image (0x64 bytes)"},
        {choose(PALETTE_SOURCE_FILE, 0, ROM_PALETTE_BGR15, "/nonexistent/x.pal"), 4,
         "/nonexistent/x.pal: "},
    };
    for (const Case& c : cases) {
        Palette palette = numbered();
        std::string error;
        EXPECT_FALSE(
            build_palette(c.choice, c.bpp, rom.data(), rom.size(), numbered(), &palette, &error))
            << c.message;
        EXPECT_EQ(error.compare(0, std::string(c.message).size(), c.message), 0) << error;
        EXPECT_EQ(palette.rgb[7][0], 7);
    }
}

// The file has five colours. At 2 bpp, sub-palette 1 covers colours 4 to 7, so entry 0 is (10, 11,
// 12). Entries past the file's colours are black. No ROM is passed, since the source is the file.
TEST(BuildPalette, ReadsAPaletteFile) {
    char pattern[] = "/tmp/vandrel-choice-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string path = directory + "/font.gpl";
    std::ofstream(path) << "GIMP Palette\n0 0 0\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n";
    PaletteChoice choice;
    choice.source = PALETTE_SOURCE_FILE;
    choice.file = path;
    choice.subpalette = 1;
    Palette palette;
    std::string error;
    EXPECT_TRUE(build_palette(choice, 2, nullptr, 0, numbered(), &palette, &error)) << error;
    EXPECT_EQ(palette.rgb[0][2], 12); // colour 4 is entry 0 of sub-palette 1
    EXPECT_EQ(palette.rgb[1][0], 0);  // behind the file's five colours: black
    ASSERT_EQ(0, system(("rm -rf '" + directory + "'").c_str()));
}

} // namespace
