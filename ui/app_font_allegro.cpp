/*
 * Builds Allegro's mono FONT from the app_font_glyphs table. The font gets one range covering
 * APP_FONT_GLYPHS codes from APP_FONT_FIRST, and each glyph is its own malloc block holding eight
 * row bytes. If any allocation fails, destroy_app_font frees whatever exists and the result is
 * nullptr.
 */
#include "ui/app_font_allegro.h"

#include "data/app_font.h"

#include <allegro/internal/aintern.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int GLYPH_SIZE = 8;

// Allegro's mono glyphs use the table's own layout: one byte per row, bit 7 leftmost.
FONT_GLYPH* make_glyph(const uint8_t rows[GLYPH_SIZE]) {
    // A header followed by the eight row bytes in dat, one byte per row of the 8-pixel width.
    auto* glyph = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + GLYPH_SIZE));
    if (!glyph) return nullptr;
    glyph->w = GLYPH_SIZE;
    glyph->h = GLYPH_SIZE;
    std::memcpy(glyph->dat, rows, GLYPH_SIZE);
    return glyph;
}

} // namespace

FONT* make_app_font() {
    // calloc throughout, so destroy_app_font can free a half-built font.
    auto* app_font = static_cast<FONT*>(std::calloc(1, sizeof(FONT)));
    if (!app_font) return nullptr;
    auto* range = static_cast<FONT_MONO_DATA*>(std::calloc(1, sizeof(FONT_MONO_DATA)));
    app_font->data = range;
    if (range)
        range->glyphs =
            static_cast<FONT_GLYPH**>(std::calloc(APP_FONT_GLYPHS, sizeof(FONT_GLYPH*)));
    if (!range || !range->glyphs) {
        destroy_app_font(app_font);
        return nullptr;
    }
    range->begin = APP_FONT_FIRST;
    range->end = APP_FONT_FIRST + APP_FONT_GLYPHS; // one past the last code
    for (int i = 0; i < APP_FONT_GLYPHS; ++i) {
        range->glyphs[i] = make_glyph(app_font_glyphs[i]);
        if (!range->glyphs[i]) {
            destroy_app_font(app_font);
            return nullptr;
        }
    }
    app_font->height = GLYPH_SIZE;
    app_font->vtable = font_vtable_mono;
    return app_font;
}

void destroy_app_font(FONT* app_font) {
    if (!app_font) return;
    auto* range = static_cast<FONT_MONO_DATA*>(app_font->data);
    if (range) {
        // Entries that were never filled are null from calloc, and free(nullptr) does nothing, so
        // a half-filled table is freed correctly.
        if (range->glyphs)
            for (int i = 0; i < APP_FONT_GLYPHS; ++i)
                std::free(range->glyphs[i]);
        std::free(range->glyphs);
        std::free(range);
    }
    std::free(app_font);
}
