/*
 * Builds 256-entry palettes and converts console colour words to 8-bit RGB. widen rounds an n-bit
 * component to 0..255. grey_palette repeats one ramp in every sub-palette, and rom_palette decodes
 * ROM words with one of two converters. select_subpalette rotates a palette so that a tile's pixel
 * values index the chosen run.
 */
#include "palette/palette.h"

namespace {

// A component of `bits` bits spread over 0..255, 0 staying 0 and the largest value 255.
uint8_t widen(unsigned value, int bits) {
    const unsigned largest = (1u << bits) - 1;
    // This rounds to the nearest value: at 3 bits largest is 7, and value 3 gives (765 + 3) / 7 =
    // 109.
    return static_cast<uint8_t>((value * 255 + largest / 2) / largest);
}

} // namespace

Palette grey_palette(int bpp) {
    Palette palette = {};
    const unsigned colours = 1u << bpp;
    for (int i = 0; i < PALETTE_COLOURS; ++i) {
        // At 2 bpp the ramp is 0, 85, 170, 255, repeated; at 8 bpp entry i is simply i.
        const uint8_t grey = bpp >= 8 ? uint8_t(i) : widen(unsigned(i) % colours, bpp);
        palette.rgb[i][0] = palette.rgb[i][1] = palette.rgb[i][2] = grey;
    }
    palette.count = bpp >= 8 ? PALETTE_COLOURS : int(colours);
    return palette;
}

void bgr15_to_rgb(uint16_t word, uint8_t rgb[3]) {
    for (int c = 0; c < 3; ++c) {
        const unsigned five = (word >> (5 * c)) & 31;
        // Copying the top bits into the low ones maps 31 to 255 and 0 to 0; 16 becomes 128 | 4 =
        // 132.
        rgb[c] = static_cast<uint8_t>((five << 3) | (five >> 2));
    }
}

void genesis_to_rgb(uint16_t word, uint8_t rgb[3]) {
    for (int c = 0; c < 3; ++c)
        rgb[c] = widen((word >> (4 * c + 1)) & 7, 3);
}

Palette rom_palette(const uint8_t* data, size_t length, uint64_t offset, RomPaletteKind kind) {
    Palette palette = {};
    // Only whole words count: length 10 and offset 5 give 2 words.
    const uint64_t words = offset < length ? (length - offset) / 2 : 0;
    palette.count = int(words < PALETTE_COLOURS ? words : PALETTE_COLOURS);
    for (int i = 0; i < palette.count; ++i) {
        const uint8_t* at = data + offset + 2 * size_t(i);
        if (kind == ROM_PALETTE_BGR15)
            bgr15_to_rgb(uint16_t(at[0] | at[1] << 8), palette.rgb[i]);
        else
            genesis_to_rgb(uint16_t(at[0] << 8 | at[1]), palette.rgb[i]);
    }
    return palette;
}

int subpalette_count(int bpp) {
    return bpp >= 8 ? 1 : PALETTE_COLOURS >> bpp;
}

Palette select_subpalette(const Palette& source, int bpp, int n) {
    Palette palette = source;
    // At 4 bpp, sub-palette 2 starts at colour 32.
    const int first = bpp >= 8 ? 0 : n << bpp;
    for (int i = 0; i < PALETTE_COLOURS; ++i)
        for (int c = 0; c < 3; ++c)
            palette.rgb[i][c] = source.rgb[(first + i) % PALETTE_COLOURS][c];
    return palette;
}
