#pragma once
// The background picture of the resource data file, drawn by code: copper plates under a
// diagonal sheen. The program tiles it two by two over 640x480, so it wraps seamlessly
// at its right and bottom edges.
#include <cstdint>

constexpr int BACKGROUND_WIDTH = 320;
constexpr int BACKGROUND_HEIGHT = 256;
constexpr int BACKGROUND_COLOURS = 256;

// Palette indices the picture leaves alone: the about box is drawn in them over it.
constexpr uint8_t BACKGROUND_BLACK = 0;
constexpr uint8_t BACKGROUND_WHITE = 255;

// Fills pixels (row by row, BACKGROUND_WIDTH x BACKGROUND_HEIGHT palette indices) and
// palette (red, green, blue per entry, 6-bit components 0..63).
void draw_background(uint8_t pixels[BACKGROUND_HEIGHT][BACKGROUND_WIDTH],
                     uint8_t palette[BACKGROUND_COLOURS][3]);
