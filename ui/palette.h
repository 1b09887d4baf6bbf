#pragma once
// The five colours every screen uses; their indices are the same in every palette.
#include <cstdint>

enum UiColour {
    UI_BLACK = 0,          // list boxes, edit field, buttons
    UI_DARK_RED = 23,      // screen background and label background
    UI_RED = 31,           // title line background
    UI_LIGHT_YELLOW = 254, // labels, headings, title text
    UI_WHITE = 255,        // list and edit text, button frames and labels
};

struct PaletteEntry {
    uint8_t index;
    uint8_t red, green, blue; // 6-bit components, 0..63
};

constexpr int UI_COLOUR_COUNT = 5;
extern const PaletteEntry UI_COLOURS[UI_COLOUR_COUNT];
