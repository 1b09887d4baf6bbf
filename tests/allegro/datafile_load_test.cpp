/*
 * Loads the data file named by VANDREL_DATAFILE_PATH and checks its layout: an 8-bit background
 * bitmap at index 0, a palette at index 1 with black first and white last, and the end marker
 * right after them.
 */
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class LoadedDatafile : public ::testing::Test {
  protected:
    void SetUp() override {
        datafile = load_datafile(VANDREL_DATAFILE_PATH);
        ASSERT_NE(datafile, nullptr) << "cannot load " << VANDREL_DATAFILE_PATH;
    }
    void TearDown() override {
        if (datafile) unload_datafile(datafile);
    }

    DATAFILE* datafile = nullptr;
};

TEST_F(LoadedDatafile, ObjectZeroIsTheEightBitBackground) {
    ASSERT_EQ(datafile[0].type, DAT_BITMAP);
    const BITMAP* picture = static_cast<BITMAP*>(datafile[0].dat);
    EXPECT_EQ(bitmap_color_depth(const_cast<BITMAP*>(picture)), 8);
    EXPECT_GE(picture->w, 320);
    // The height must be exactly 256 because the screens copy rows from it by fixed positions.
    EXPECT_EQ(picture->h, 256); // the upper copies on screen show rows 16..255
}

TEST_F(LoadedDatafile, ObjectOneIsAPaletteWithBlackAndWhiteForTheAboutBox) {
    ASSERT_EQ(datafile[1].type, DAT_PALETTE);
    const RGB* palette = static_cast<RGB*>(datafile[1].dat);
    EXPECT_EQ(palette[0].r, 0);
    EXPECT_EQ(palette[0].g, 0);
    EXPECT_EQ(palette[0].b, 0);
    // Allegro palette components run from 0 to 63, so 63 in each of red, green and blue is full
    // white.
    EXPECT_EQ(palette[255].r, 63);
    EXPECT_EQ(palette[255].g, 63);
    EXPECT_EQ(palette[255].b, 63);
}

TEST_F(LoadedDatafile, EndsAfterItsTwoObjects) {
    EXPECT_EQ(datafile[2].type, DAT_END);
}

} // namespace
