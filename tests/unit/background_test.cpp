/*
 * Checks the picture and palette that draw_background produces. The fixture's SetUp draws into a
 * fresh pixel array and a palette of RGB triples before each test. The tests check the black and
 * white palette entries, the six-bit range of every component, and that the picture uses neither
 * of those two entries.
 */
#include "data/background.h"

#include <gtest/gtest.h>

namespace {

class Background : public ::testing::Test {
  protected:
    void SetUp() override { draw_background(pixels, palette); }

    uint8_t pixels[BACKGROUND_HEIGHT][BACKGROUND_WIDTH];
    uint8_t palette[BACKGROUND_COLOURS][3];
};

// The about box is drawn over the picture in these two entries of its palette.
TEST_F(Background, PaletteHasBlackAtZeroAndWhiteAtTheTop) {
    EXPECT_EQ(palette[BACKGROUND_BLACK][0] | palette[BACKGROUND_BLACK][1] |
                  palette[BACKGROUND_BLACK][2],
              0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(palette[BACKGROUND_WHITE][c], 63);
}

// Each component is at most 63, so it fits in six bits.
TEST_F(Background, PaletteComponentsAreSixBit) {
    for (int i = 0; i < BACKGROUND_COLOURS; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(palette[i][c], 63) << "entry " << i;
}

// No pixel may use the two entries the about box draws in, or that box would blend into the
// picture.
TEST_F(Background, PictureKeepsClearOfTheAboutBoxColours) {
    for (int y = 0; y < BACKGROUND_HEIGHT; ++y)
        for (int x = 0; x < BACKGROUND_WIDTH; ++x) {
            ASSERT_NE(pixels[y][x], BACKGROUND_BLACK) << x << "," << y;
            ASSERT_NE(pixels[y][x], BACKGROUND_WHITE) << x << "," << y;
        }
}

} // namespace
