#pragma once
// app_font as an Allegro FONT, built from the glyph table in data/app_font_glyphs.cpp.
#include <allegro.h>

// A mono font of the 224 glyphs for codes 32..255; nullptr when memory runs out.
FONT* make_app_font();

// Frees a font made by make_app_font; accepts nullptr.
void destroy_app_font(FONT* app_font);
