/*
 * Checks the 78-character title line: the name and version fill 14 columns, spaces run to column
 * 69, then the time is written as zero-padded hours, minutes and seconds followed by a space.
 */
#include "ui/title_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(TitleLine, ProductThenTimeAtColumn69And78CharactersInAll) {
    char line[128];
    format_title_line(line, sizeof line, 7, 5, 9);
    std::string text = line;
    ASSERT_EQ(text.size(), 78u);
    EXPECT_EQ(text.substr(0, 14), " Vandrel v2.10");
    EXPECT_EQ(text.substr(14, 55), std::string(55, ' '));
    EXPECT_EQ(text.substr(69), "07:05:09 ");
}

TEST(TitleLine, LastSecondOfTheDay) {
    char line[128];
    format_title_line(line, sizeof line, 23, 59, 59);
    EXPECT_EQ(std::string(line).substr(69), "23:59:59 ");
}
