/*
 * Checks the tile sheet helpers built on decode_tiles. tile_sheet_layout gives the columns, rows
 * and byte sizes of one decoded screen. decode_tile_sheet stacks consecutive screens, each read
 * screen_bytes further into the buffer, into one pixel array of the requested number of rows.
 * Screens past the buffer come out zero and bad requests return false. tile_palette_rgb8 widens
 * the 6-bit display palette to 8 bits.
 */
#include "tools/vandrel_tool/tile_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/unit/noise.h"
#include "tileview/tile_navigation.h"

namespace {

// One byte per pixel of the tile area, so a decoded screen and each screen-sized slice of a sheet
// compare byte for byte.
constexpr size_t SCREEN = size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT;

std::vector<uint8_t> screen_at(const std::vector<uint8_t>& buffer, uint32_t offset,
                               const TileFormat& format) {
    // Filled with 0xEE so that any pixel the decoder leaves unwritten differs from a sheet's
    // zeros.
    std::vector<uint8_t> pixels(SCREEN, 0xEE);
    EXPECT_EQ(decode_tiles(buffer.data(), buffer.size(), offset, format, pixels.data()),
              TILES_DRAWN);
    return pixels;
}

TEST(TileSheetLayout, FollowsTileSizeAndTileBytes) {
    struct Case {
        TileFormat format;
        int columns, rows;
        uint32_t row_bytes, screen_bytes;
    };
    // Columns and rows are the area size over the tile size, and row_bytes is columns times bytes
    // per tile. For 8bpp 16x16, 16 tiles of 256 bytes give 4096, and 15 rows give 61440.
    const Case cases[] = {
        {{1, 1, 0, 8, 8}, 32, 30, 256, 7680},
        {{2, 0, 0, 16, 8}, 16, 30, 512, 15360},
        {{4, 1, 0, 8, 16}, 32, 15, 2048, 30720},
        {{4, 0, 1, 8, 16}, 32, 15, 1536, 23040}, // Snes: 48-byte tiles
        {{4, 0, 1, 16, 16}, 16, 15, 1280, 19200},
        {{8, 1, 0, 16, 16}, 16, 15, 4096, 61440},
    };
    for (const Case& c : cases) {
        const TileSheetLayout layout = tile_sheet_layout(c.format);
        EXPECT_EQ(layout.columns, c.columns) << c.format.bpp << " " << c.format.width;
        EXPECT_EQ(layout.rows_per_screen, c.rows) << c.format.bpp << " " << c.format.height;
        EXPECT_EQ(layout.row_bytes, c.row_bytes) << c.format.bpp << " snes " << c.format.snes;
        EXPECT_EQ(layout.screen_bytes, c.screen_bytes) << c.format.bpp << " " << c.format.snes;
    }
    EXPECT_EQ(tile_sheet_layout({3, 1, 0, 8, 8}).screen_bytes, 0u);
}

TEST(DecodeTileSheet, OneScreenIsTheDecoderArray) {
    const std::vector<uint8_t> buffer = noise(70000, 1);
    const TileFormat format = {2, 0, 0, 8, 8};
    std::vector<uint8_t> sheet;
    // 30 rows of 8-pixel tiles are exactly one screen.
    ASSERT_TRUE(decode_tile_sheet(buffer.data(), buffer.size(), 3, format, 30, &sheet));
    EXPECT_EQ(sheet, screen_at(buffer, 3, format));
}

TEST(DecodeTileSheet, TallSheetStacksTheFollowingScreens) {
    // Snes 4-plane at 8x16: 15 rows a screen of 23040 bytes; 37 rows are two screens and 7
    // rows of a third.
    const std::vector<uint8_t> buffer = noise(80000, 2);
    const TileFormat format = {4, 0, 1, 8, 16};
    const uint32_t offset = 0x11;
    std::vector<uint8_t> sheet;
    ASSERT_TRUE(decode_tile_sheet(buffer.data(), buffer.size(), offset, format, 37, &sheet));
    const size_t row_pixels = size_t(TILE_AREA_WIDTH) * 16;
    ASSERT_EQ(sheet.size(), 37 * row_pixels);
    // Screen k is decoded from offset + k*23040, and the third screen contributes only its first 7
    // rows.
    for (int screen = 0; screen < 3; screen++) {
        const std::vector<uint8_t> expected = screen_at(buffer, offset + screen * 23040, format);
        const size_t rows = screen < 2 ? 15 : 7;
        EXPECT_EQ(0, std::memcmp(sheet.data() + screen * 15 * row_pixels, expected.data(),
                                 rows * row_pixels))
            << "screen " << screen;
    }
}

TEST(DecodeTileSheet, ScreensPastTheBufferAreZero) {
    const std::vector<uint8_t> buffer = noise(65536, 3);
    const TileFormat format = {8, 1, 0, 16, 16};
    std::vector<uint8_t> sheet;
    // The second screen starts past the end; near the top of the 32-bit range the start of a
    // later screen no longer fits in 32 bits and must not wrap round to the buffer's start.
    ASSERT_TRUE(
        decode_tile_sheet(buffer.data(), buffer.size(), 65536 - 61440 + 100, format, 30, &sheet));
    for (size_t i = SCREEN; i < sheet.size(); i++)
        ASSERT_EQ(sheet[i], 0) << i;
    // 45 rows are three screens, and the third would start at 0xFFFFFFFF - 61440 + 122880, above
    // 32 bits.
    ASSERT_TRUE(
        decode_tile_sheet(buffer.data(), buffer.size(), 0xFFFFFFFFu - 61440, format, 45, &sheet));
    for (size_t i = 0; i < sheet.size(); i++)
        ASSERT_EQ(sheet[i], 0) << i;
}

TEST(DecodeTileSheet, RefusesNoRowsAndFormatsTheDecoderDoesNotDraw) {
    const std::vector<uint8_t> buffer = noise(65536, 4);
    std::vector<uint8_t> sheet = {9, 9};
    EXPECT_FALSE(decode_tile_sheet(buffer.data(), buffer.size(), 0, {4, 1, 0, 8, 8}, 0, &sheet));
    // Zero rows, a 3bpp packed format and 12-pixel-high tiles are each refused, and the vector
    // keeps its old contents.
    EXPECT_FALSE(decode_tile_sheet(buffer.data(), buffer.size(), 0, {3, 1, 0, 8, 8}, 30, &sheet));
    EXPECT_FALSE(decode_tile_sheet(buffer.data(), buffer.size(), 0, {4, 1, 0, 8, 12}, 30, &sheet));
    EXPECT_EQ(sheet, (std::vector<uint8_t>{9, 9}));
}

TEST(TilePaletteRgb8, WidensSixBitComponentsToFullRange) {
    uint8_t six[256][3];
    build_tile_palette(six);
    uint8_t rgb[256][3];
    tile_palette_rgb8(rgb);
    // Each 6-bit v becomes (v << 2) | (v >> 4), copying its top bits into the new low bits: 63
    // gives 255, 31 gives 124 | 1 = 125, and 3 gives 12.
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(rgb[i][c], (six[i][c] << 2) | (six[i][c] >> 4)) << i << " " << c;
    // black, white, the title red 31/3/3 and the light yellow 63/63/31
    EXPECT_EQ(rgb[0][0], 0);
    EXPECT_EQ(rgb[255][0], 255);
    EXPECT_EQ(rgb[255][2], 255);
    EXPECT_EQ(rgb[31][0], 125);
    EXPECT_EQ(rgb[31][1], 12);
    EXPECT_EQ(rgb[254][2], 125);
}

} // namespace
