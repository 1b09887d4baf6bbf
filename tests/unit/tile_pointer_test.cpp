/*
 * Checks tile_offset_at, which turns a pixel of the 256x240 tile area into the byte offset of the
 * tile under it. Tiles are counted left to right and top to bottom from the view offset, each
 * taking as many bytes as one tile of the format. Points off the area and formats that are not
 * drawn return false and leave the output unchanged.
 */
#include "tileview/tile_pointer.h"

#include <gtest/gtest.h>

namespace {

TEST(TileOffsetAt, CountsTilesInRasterOrderFromTheViewOffset) {
    // Worked case: at 1bpp 8x8 the point 255,239 is tile 29*32+31 = 959 of 8 bytes, and the last
    // case only fits in 64 bits.
    struct Case {
        TileFormat format;
        uint64_t view_offset;
        int x, y;
        uint64_t offset;
    } cases[] = {
        {{1, 1, 0, 8, 8}, 0, 0, 0, 0},
        {{1, 1, 0, 8, 8}, 0, 7, 7, 0},
        {{1, 1, 0, 8, 8}, 0, 8, 0, 8},
        {{1, 1, 0, 8, 8}, 5, 255, 239, 5 + 959 * 8},
        {{4, 0, 1, 8, 16}, 0, 8, 0, 48}, // Snes 4-plane 8x16: 48-byte tiles
        {{4, 0, 1, 16, 16}, 100, 0, 16, 100 + 16 * 80},
        {{2, 0, 0, 16, 8, EXTRA_NES}, 0x10, 17, 9, 0x10 + (16 + 1) * 32},
        {{3, 0, 0, 8, 8, EXTRA_SNES_3BPP}, 0, 16, 0, 48},
        {{8, 1, 0, 8, 8}, 0xFFFFFF00ull, 0, 8, 0xFFFFFF00ull + 32 * 64}, // past 32 bits
    };
    for (const Case& c : cases) {
        uint64_t offset = 0;
        ASSERT_TRUE(tile_offset_at(c.view_offset, c.format, c.x, c.y, &offset))
            << c.x << "," << c.y;
        EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
    }
}

TEST(TileOffsetAt, NothingOutsideTheAreaOrForAFormatNotDrawn) {
    uint64_t offset = 77;
    const TileFormat one_bit = {1, 1, 0, 8, 8};
    for (auto point : {std::pair<int, int>{-1, 0}, {0, -1}, {256, 0}, {0, 240}})
        EXPECT_FALSE(tile_offset_at(0, one_bit, point.first, point.second, &offset));
    EXPECT_FALSE(tile_offset_at(0, {3, 1, 0, 8, 8}, 0, 0, &offset));
    EXPECT_EQ(offset, 77u);
}

} // namespace
