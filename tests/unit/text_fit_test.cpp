/*
 * Checks fit_to_width: text within the width is returned whole, longer text becomes "..." followed
 * by its own last characters up to exactly the width, and a width below three keeps only the tail.
 */
#include "ui/text_fit.h"

#include <gtest/gtest.h>

TEST(FitToWidth, ShortTextStaysWhole) {
    EXPECT_EQ(fit_to_width("/roms/game.bin", 76), "/roms/game.bin");
    EXPECT_EQ(fit_to_width(std::string(76, 'x'), 76), std::string(76, 'x'));
}

TEST(FitToWidth, LongTextKeepsItsEndBehindAnEllipsis) {
    std::string path = "/" + std::string(240, 'd') + "/final.smc";
    std::string shown = fit_to_width(path, 76);
    EXPECT_EQ(shown.size(), 76u);
    EXPECT_EQ(shown.substr(0, 3), "...");
    EXPECT_EQ(shown.substr(shown.size() - 10), "/final.smc");
}

TEST(FitToWidth, WidthSmallerThanTheEllipsis) {
    EXPECT_EQ(fit_to_width("abcdef", 2), "ef");
}
