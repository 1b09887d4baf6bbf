#pragma once
// The tile format dialog's radio buttons and what each one sets.
#include "tileview/tile_decode.h"

enum ModeChoice {
    MODE_1BPP, MODE_2BPP, MODE_4BPP, MODE_8BPP,
    MODE_1PLANE, MODE_2PLANES, MODE_4PLANES, MODE_8PLANES,
    MODE_8X8, MODE_8X16, MODE_16X8, MODE_16X16,
    MODE_NORMAL, MODE_SNES,
    // the extra layouts, in the depth group beside the first eight
    MODE_NES, MODE_2BPP_REVERSED, MODE_4BPP_REVERSED, MODE_SNES_3BPP, MODE_SNES_8BPP,
    MODE_CHOICE_COUNT
};

struct ModeChoiceRow {
    const char* label; // the radio button's text, leading blanks included
    int group;         // 0 depth and family, 1 tile size, 2 order
    // values written when the button is selected; -1 leaves a setting as it is
    int bpp, packed, snes, width, height, extra;
};

extern const ModeChoiceRow MODE_CHOICES[MODE_CHOICE_COUNT];

// The first of the extra layouts' choices; the ones before it are the dialog's first column.
constexpr int FIRST_EXTRA_CHOICE = MODE_NES;

// The choices that stand for `format`: in each group the one whose values all match it, none
// in a group that no choice matches. apply_mode_choices of them gives `format` back (packed
// aside, which an extra layout does not look at).
void mode_choices_of(const TileFormat& format, bool selected[MODE_CHOICE_COUNT]);

// Applies every selected choice in table order; later ones overwrite earlier ones.
TileFormat apply_mode_choices(TileFormat format, const bool selected[MODE_CHOICE_COUNT]);
