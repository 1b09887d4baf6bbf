/*
 * Pads the product name to 68 columns after one blank, so the time starts at column 69.
 */
#include "ui/title_line.h"

#include <cstdio>

void format_title_line(char* out, size_t out_size, int hours, int minutes, int seconds) {
    snprintf(out, out_size, " %-*s%02d:%02d:%02d ", TITLE_TIME_COLUMN - 1, PRODUCT_TITLE, hours,
             minutes, seconds);
}
