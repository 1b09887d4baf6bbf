/*
 * Checks encode_indexed_png by decoding its output with read_stored_png. A 5 x 3 picture must come
 * back with the same size, an 8-bit palette colour type, the same indices and all 256 palette
 * entries. A zero-width picture must fail with libpng's reason naming the width and leave the
 * output vector untouched.
 */
#include "tools/vandrel_tool/png_sheet.h"

#include <gtest/gtest.h>

#include "tests/cli/png_reader.h"

namespace {

TEST(EncodeIndexedPng, ReadsBackAsTheSameIndicesAndPalette) {
    // 5 x 3, no two rows or columns alike, so a flip, a swap or a stride error shows.
    const uint8_t pixels[15] = {0, 1, 2, 3, 4, 255, 254, 253, 252, 251, 7, 0, 0, 0, 9};
    // Each channel follows a different rule, so swapped channels or shifted entries show. i * 7
    // wraps, e.g. 40 * 7 = 280 is stored as 24.
    uint8_t palette[256][3];
    for (int i = 0; i < 256; i++) {
        palette[i][0] = uint8_t(i);
        palette[i][1] = uint8_t(255 - i);
        palette[i][2] = uint8_t(i * 7);
    }
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(encode_indexed_png(pixels, 5, 3, palette, &png, &error)) << error;
    StoredPng stored;
    ASSERT_TRUE(read_stored_png(png, &stored));
    EXPECT_EQ(stored.width, 5u);
    EXPECT_EQ(stored.height, 3u);
    EXPECT_EQ(stored.bit_depth, 8);
    EXPECT_EQ(stored.colour_type, PNG_COLOR_TYPE_PALETTE);
    // At 8 bits per index the stored rows have no padding, so the 15 bytes compare directly with
    // the input.
    EXPECT_EQ(stored.pixels, std::vector<uint8_t>(pixels, pixels + 15));
    ASSERT_EQ(stored.palette.size(), 256u);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(stored.palette[i][0], palette[i][0]) << i;
        EXPECT_EQ(stored.palette[i][1], palette[i][1]) << i;
        EXPECT_EQ(stored.palette[i][2], palette[i][2]) << i;
    }
}

TEST(EncodeIndexedPng, AnEmptyPictureIsRefusedWithLibpngsReason) {
    const uint8_t pixel = 0;
    const uint8_t palette[256][3] = {};
    // Filled beforehand so the test can see that a failed encode leaves the vector as it was.
    std::vector<uint8_t> png = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(encode_indexed_png(&pixel, 0, 1, palette, &png, &error));
    EXPECT_NE(error.find("width"), std::string::npos) << error;
    EXPECT_EQ(png, (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
