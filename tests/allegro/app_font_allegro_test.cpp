#include "ui/app_font_allegro.h"

#include "data/app_font.h"

#include <gtest/gtest.h>

namespace {

constexpr int TEXT_COLOUR = 255;
constexpr int BACKGROUND_COLOUR = 23;
constexpr int EMPTY = 7;

class AppFontAllegro : public ::testing::Test {
  protected:
    void SetUp() override {
        app_font = make_app_font();
        ASSERT_NE(app_font, nullptr);
        canvas = create_bitmap_ex(8, 40, 24);
        ASSERT_NE(canvas, nullptr);
        clear_to_color(canvas, EMPTY);
    }
    void TearDown() override {
        if (canvas) destroy_bitmap(canvas);
        destroy_app_font(app_font);
    }

    // Expects the 8x8 cell at (left, top) to hold the glyph of code.
    void expect_glyph_at(unsigned char code, int left, int top) {
        const uint8_t* rows = app_font_glyph(code);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool set = rows[y] & (0x80 >> x);
                EXPECT_EQ(getpixel(canvas, left + x, top + y),
                          set ? TEXT_COLOUR : BACKGROUND_COLOUR)
                    << "code " << int(code) << " pixel " << x << "," << y;
            }
    }

    FONT* app_font = nullptr;
    BITMAP* canvas = nullptr;
};

TEST_F(AppFontAllegro, IsEightPixelsHighAndWide) {
    EXPECT_EQ(text_height(app_font), 8);
    EXPECT_EQ(text_length(app_font, "Sword"), 40);
}

TEST_F(AppFontAllegro, TextoutDrawsExactlyTheGlyphPixels) {
    textout_ex(canvas, app_font, "A", 3, 5, TEXT_COLOUR, BACKGROUND_COLOUR);
    expect_glyph_at('A', 3, 5);
    // Nothing outside the cell is touched.
    EXPECT_EQ(getpixel(canvas, 2, 5), EMPTY);
    EXPECT_EQ(getpixel(canvas, 11, 5), EMPTY);
    EXPECT_EQ(getpixel(canvas, 3, 4), EMPTY);
    EXPECT_EQ(getpixel(canvas, 3, 13), EMPTY);
}

// Codes from both ends of printable ASCII and from the upper half reach their own glyphs:
// a range starting one code off would shift every character.
TEST_F(AppFontAllegro, AsciiAndUpperHalfCodesDrawTheirOwnGlyphs) {
    const char text[] = {'!', '~', char(0xC9), char(0xFE), 0};
    textout_ex(canvas, app_font, text, 0, 0, TEXT_COLOUR, BACKGROUND_COLOUR);
    expect_glyph_at('!', 0, 0);
    expect_glyph_at('~', 8, 0);
    expect_glyph_at(0xC9, 16, 0);
    expect_glyph_at(0xFE, 24, 0);
}

} // namespace
