#pragma once
// The title line: " Vandrel v2.10", blanks up to column 69, the time, one blank.
#include <cstddef>

constexpr const char* PRODUCT_TITLE = "Vandrel v2.10";
constexpr int TITLE_LINE_LENGTH = 78;
constexpr int TITLE_TIME_COLUMN = 69;

// Writes the 78-character line for hours 0..23, minutes and seconds 0..59.
void format_title_line(char* out, size_t out_size, int hours, int minutes, int seconds);
