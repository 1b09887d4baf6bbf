/*
 * Sets the 6-bit red, green and blue components of each of the five interface colours.
 */
#include "ui/palette.h"

const PaletteEntry UI_COLOURS[UI_COLOUR_COUNT] = {
    // index            red green blue
    {UI_BLACK,          0,  0,    0},
    {UI_DARK_RED,       15, 0,    0},
    {UI_RED,            31, 3,    3},
    {UI_LIGHT_YELLOW,   63, 63,   31},
    {UI_WHITE,          63, 63,   63},
};
