/*
 * Checks the palette building blocks. It covers grey ramps that repeat every 2^bpp entries, and
 * the conversion of BGR15 and Genesis words to RGB. rom_palette must read up to 256 words from an
 * offset and stop at the buffer's end. Sub-palette selection and the number of sub-palettes per
 * depth are also checked.
 */
#include "palette/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/exact_buffer.h"

namespace {

std::vector<int> colour(const Palette& palette, int index) {
    return {palette.rgb[index][0], palette.rgb[index][1], palette.rgb[index][2]};
}

// The ramp spans 0 to 255 over 2^bpp entries and then repeats. At 2 bpp the levels are 0, 85, 170
// and 255, so entry 7 (7 mod 4 = 3) is 255. At 3 bpp entry 1 is 36, and at 1 bpp entry 2 starts
// again at 0.
TEST(GreyPalette, RampSuitsTheDepthAndRepeatsPerSubPalette) {
    struct Case {
        int bpp;
        int index;
        int grey;
    } cases[] = {
        {1, 0, 0},    {1, 1, 255}, {1, 2, 0},     {2, 1, 85},    {2, 2, 170},  {2, 3, 255},
        {2, 7, 255},  {3, 1, 36},  {3, 7, 255},   {4, 1, 17},    {4, 15, 255}, {4, 16, 0},
        {4, 31, 255}, {8, 1, 1},   {8, 200, 200}, {8, 255, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour(grey_palette(c.bpp), c.index), (std::vector<int>{c.grey, c.grey, c.grey}))
            << c.bpp << " bpp, entry " << c.index;
    EXPECT_EQ(grey_palette(2).count, 4);
    EXPECT_EQ(grey_palette(8).count, 256);
}

// Five-bit components widen to eight bits: 31 becomes 255, 10 becomes 82 and 1 becomes 8, as the
// next case shows.
TEST(RomPalette, Bgr15WordsAreLittleEndianRedLowest) {
    uint8_t rgb[3];
    bgr15_to_rgb(0x001F, rgb); // red 31
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 0, 0}));
    bgr15_to_rgb(0x7C00, rgb); // blue 31
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 255}));
    bgr15_to_rgb(0x0141, rgb); // red 1, green 10 -> (1 << 3 | 0), (10 << 3 | 2)
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{8, 82, 0}));

    // Words 0x7FFF (white), 0x03E0 (green) and a lone byte at the end.
    const ExactBuffer rom({0xAA, 0xFF, 0x7F, 0xE0, 0x03, 0x1F});
    // From offset 1 the words are bytes 1-2 and 3-4. The lone byte 5 can't form a word, so the
    // count is 2 and entry 2 stays black.
    const Palette palette = rom_palette(rom.bytes.get(), rom.length, 1, ROM_PALETTE_BGR15);
    EXPECT_EQ(palette.count, 2);
    EXPECT_EQ(colour(palette, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(colour(palette, 1), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(colour(palette, 2), (std::vector<int>{0, 0, 0}));
}

// Each component is a three-bit value in bits 1 to 3 of its nibble. 0xE is 7 and gives 255. In
// 0x0042, green 2 gives 73 and red 1 gives 36.
TEST(RomPalette, GenesisWordsAreBigEndianBgrNibbles) {
    uint8_t rgb[3];
    genesis_to_rgb(0x000E, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 0, 0}));
    genesis_to_rgb(0x0E00, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 255}));
    genesis_to_rgb(0x0042, rgb); // green 2, red 1
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{36, 73, 0}));

    // Read big-endian, the words are 0x0E00, which is blue, and 0x00E0, which is green.
    const ExactBuffer rom({0x0E, 0x00, 0x00, 0xE0});
    const Palette palette = rom_palette(rom.bytes.get(), rom.length, 0, ROM_PALETTE_GENESIS);
    EXPECT_EQ(palette.count, 2);
    EXPECT_EQ(colour(palette, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(colour(palette, 1), (std::vector<int>{0, 255, 0}));
}

// 1000 bytes hold 500 words, but only 256 are read. From offset 999 a single byte remains, so no
// word is read. An offset far past the end gives a count of 0 and black entries.
TEST(RomPalette, ReadsAtMost256WordsAndNothingPastTheBuffer) {
    const ExactBuffer rom = ExactBuffer::filled(1000, 0xFF);
    EXPECT_EQ(rom_palette(rom.bytes.get(), rom.length, 0, ROM_PALETTE_BGR15).count, 256);
    EXPECT_EQ(rom_palette(rom.bytes.get(), rom.length, 999, ROM_PALETTE_BGR15).count, 0);
    EXPECT_EQ(rom_palette(rom.bytes.get(), rom.length, 1000, ROM_PALETTE_GENESIS).count, 0);
    const Palette far =
        rom_palette(rom.bytes.get(), rom.length, uint64_t(1) << 40, ROM_PALETTE_BGR15);
    EXPECT_EQ(far.count, 0);
    EXPECT_EQ(colour(far, 0), (std::vector<int>{0, 0, 0}));
}

// Entry i of sub-palette n at b bpp comes from source entry n*2^b + i. For example, 5*4+1=21 at 2
// bpp. The number of sub-palettes is 256 >> bpp.
TEST(SubPalette, ValuesKeepTheirIndexInTheChosenRun) {
    Palette source = {};
    for (int i = 0; i < PALETTE_COLOURS; ++i)
        source.rgb[i][0] = uint8_t(i);
    struct Case {
        int bpp, n, index, source_index;
    } cases[] = {{4, 0, 3, 3},     {4, 2, 3, 35},    {4, 15, 15, 255}, {2, 5, 1, 21},
                 {1, 127, 1, 255}, {8, 0, 200, 200}, {4, 15, 16, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(select_subpalette(source, c.bpp, c.n).rgb[c.index][0], c.source_index)
            << c.bpp << " bpp, sub-palette " << c.n << ", entry " << c.index;
    EXPECT_EQ(subpalette_count(1), 128);
    EXPECT_EQ(subpalette_count(3), 32);
    EXPECT_EQ(subpalette_count(4), 16);
    EXPECT_EQ(subpalette_count(8), 1);
}

} // namespace
