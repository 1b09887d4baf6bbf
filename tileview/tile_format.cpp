#include "tileview/tile_format.h"

// clang-format off
const ModeChoiceRow MODE_CHOICES[MODE_CHOICE_COUNT] = {
    // label                  group bpp packed snes width height extra
    {"  2 Colour (1bpp)",     0,    1,  1,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_1BPP
    {"  4 Colour (2bpp)",     0,    2,  1,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_2BPP
    {" 16 Colour (4bpp)",     0,    4,  1,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_4BPP
    {"256 Colour (8bpp)",     0,    8,  1,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_8BPP
    {"  2 Colour (1plane)",   0,    1,  0,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_1PLANE
    {"  4 Colour (2planes)",  0,    2,  0,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_2PLANES
    {" 16 Colour (4planes)",  0,    4,  0,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_4PLANES
    {"256 Colour (8planes)",  0,    8,  0,     -1,  -1,   -1,    EXTRA_NONE},          // MODE_8PLANES
    {"8x8",                   1,    -1, -1,    -1,  8,    8,     -1},                  // MODE_8X8
    {"8x16",                  1,    -1, -1,    -1,  8,    16,    -1},                  // MODE_8X16
    {"16x8",                  1,    -1, -1,    -1,  16,   8,     -1},                  // MODE_16X8
    {"16x16",                 1,    -1, -1,    -1,  16,   16,    -1},                  // MODE_16X16
    {"Normal",                2,    -1, -1,    0,   -1,   -1,    -1},                  // MODE_NORMAL
    {"Snes",                  2,    -1, -1,    1,   -1,   -1,    -1},                  // MODE_SNES
    {"NES (nes)",             0,    2,  -1,    -1,  -1,   -1,    EXTRA_NES},           // MODE_NES
    {"VB (2bpp-rev)",         0,    2,  -1,    -1,  -1,   -1,    EXTRA_2BPP_REVERSED}, // MODE_2BPP_REVERSED
    {"GBA/DS (4bpp-rev)",     0,    4,  -1,    -1,  -1,   -1,    EXTRA_4BPP_REVERSED}, // MODE_4BPP_REVERSED
    {"Snes (snes3bpp)",       0,    3,  -1,    -1,  -1,   -1,    EXTRA_SNES_3BPP},     // MODE_SNES_3BPP
    {"Snes (snes8bpp)",       0,    8,  -1,    -1,  -1,   -1,    EXTRA_SNES_8BPP},     // MODE_SNES_8BPP
};
// clang-format on
static_assert(sizeof(MODE_CHOICES) / sizeof(MODE_CHOICES[0]) == MODE_CHOICE_COUNT,
              "one row per radio button");

namespace {

void set_if_given(int32_t& setting, int value) {
    if (value != -1) setting = value;
}

bool matches(int32_t setting, int value) {
    return value == -1 || setting == value;
}

} // namespace

void mode_choices_of(const TileFormat& format, bool selected[MODE_CHOICE_COUNT]) {
    for (int choice = 0; choice < MODE_CHOICE_COUNT; ++choice) {
        const ModeChoiceRow& row = MODE_CHOICES[choice];
        selected[choice] = matches(format.bpp, row.bpp) && matches(format.packed, row.packed) &&
                           matches(format.snes, row.snes) && matches(format.width, row.width) &&
                           matches(format.height, row.height) && matches(format.extra, row.extra);
    }
}

TileFormat apply_mode_choices(TileFormat format, const bool selected[MODE_CHOICE_COUNT]) {
    for (int choice = 0; choice < MODE_CHOICE_COUNT; ++choice) {
        if (!selected[choice]) continue;
        const ModeChoiceRow& row = MODE_CHOICES[choice];
        set_if_given(format.bpp, row.bpp);
        set_if_given(format.packed, row.packed);
        set_if_given(format.snes, row.snes);
        set_if_given(format.width, row.width);
        set_if_given(format.height, row.height);
        set_if_given(format.extra, row.extra);
    }
    return format;
}
