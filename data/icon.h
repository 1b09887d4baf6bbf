#pragma once
// The program's icon, drawn by code: a magnifying glass over a dark red plate with a copper
// rim, the lens showing the letter A of the program's own font. Any size; the install puts
// the sizes below into the desktop's icon theme.
#include <cstdint>
#include <vector>

// clang-format off
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
// clang-format on
constexpr int ICON_SIZE_COUNT = sizeof ICON_SIZES / sizeof ICON_SIZES[0];

// size x size pixels, row by row, 4 bytes each: red, green, blue, alpha (not premultiplied).
// Outside the plate the pixels are fully transparent; edges are smoothed by 8x8 samples a
// pixel. size 1..4096; anything else gives an empty picture.
std::vector<uint8_t> draw_icon(int size);

// Where the letter's 8x8 cells lie, in units of the icon's side (0..1 from the top left).
constexpr double ICON_GLYPH_LEFT = 0.27;
constexpr double ICON_GLYPH_TOP = 0.27;
constexpr double ICON_GLYPH_SIDE = 0.30;
constexpr unsigned char ICON_GLYPH_CODE = 'A';
