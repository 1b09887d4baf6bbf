#pragma once
// The program's own 8x8 font: codes 32..255, code page 437 repertoire, a bold face.
#include <cstdint>

constexpr int APP_FONT_FIRST = 32;
constexpr int APP_FONT_GLYPHS = 224;

// One byte per pixel row, top to bottom; bit 7 is the leftmost pixel.
extern const uint8_t app_font_glyphs[APP_FONT_GLYPHS][8];

// The glyph of a character code 32..255.
inline const uint8_t* app_font_glyph(unsigned char code) {
    return app_font_glyphs[code - APP_FONT_FIRST];
}
