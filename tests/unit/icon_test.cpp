#include "data/icon.h"

#include <gtest/gtest.h>

#include "data/app_font.h"

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel pixel_at(const std::vector<uint8_t>& icon, int size, int x, int y) {
    const uint8_t* p = &icon[(size_t(y) * size_t(size) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Icon, EverySizeIsTransparentAtTheCornersAndOpaqueOnThePlate) {
    for (int size : ICON_SIZES) {
        const std::vector<uint8_t> icon = draw_icon(size);
        ASSERT_EQ(icon.size(), size_t(size) * size_t(size) * 4) << size;
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(pixel_at(icon, size, corner, 0).a, 0) << size;
            EXPECT_EQ(pixel_at(icon, size, corner, size - 1).a, 0) << size;
        }
        // Middle of the lens, and the plate's face at the lower left.
        EXPECT_EQ(pixel_at(icon, size, size * 42 / 100, size * 42 / 100).a, 255) << size;
        EXPECT_EQ(pixel_at(icon, size, size / 4, size * 3 / 4).a, 255) << size;
    }
}

// At the largest size every cell of the letter is several pixels wide: the middle pixel of a
// cell is white where the glyph has a pixel and black where it has none, upside down or
// shifted it would not be.
TEST(Icon, LensShowsTheLetterOfTheProgramsFont) {
    const int size = 256;
    const std::vector<uint8_t> icon = draw_icon(size);
    const uint8_t* glyph = app_font_glyph(ICON_GLYPH_CODE);
    const double cell = ICON_GLYPH_SIDE / 8 * size;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const int x = int(ICON_GLYPH_LEFT * size + (column + 0.5) * cell);
            const int y = int(ICON_GLYPH_TOP * size + (row + 0.5) * cell);
            const bool set = (glyph[row] >> (7 - column)) & 1;
            const Pixel p = pixel_at(icon, size, x, y);
            const int expected = set ? 255 : 0;
            EXPECT_EQ(p.r, expected) << row << "," << column;
            EXPECT_EQ(p.g, expected) << row << "," << column;
            EXPECT_EQ(p.b, expected) << row << "," << column;
            EXPECT_EQ(p.a, 255) << row << "," << column;
        }
}

TEST(Icon, SizesOutsideTheRangeGiveNothing) {
    for (int size : {0, -1, 4097})
        EXPECT_TRUE(draw_icon(size).empty()) << size;
    EXPECT_EQ(draw_icon(1).size(), 4u);
}

} // namespace
