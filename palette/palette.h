#pragma once
// Colours for tiles: 256 entries of 8-bit red, green and blue, built as a grey ramp, read
// from ROM bytes in a console's colour format, or taken from a palette file
// (palette/palette_file.h). A tile's pixel values index these colours; a sub-palette picks
// which run of 2^bpp colours the values 0 .. 2^bpp - 1 stand for.
#include <cstddef>
#include <cstdint>

constexpr int PALETTE_COLOURS = 256;

struct Palette {
    uint8_t rgb[PALETTE_COLOURS][3]; // red, green, blue, 0..255
    int count;                       // colours the source gave, 1..256; the rest are black
};

enum RomPaletteKind {
    ROM_PALETTE_BGR15,   // Super Nintendo, Game Boy Advance, DS: 16-bit little-endian words
    ROM_PALETTE_GENESIS, // Genesis / Mega Drive colour RAM: 16-bit big-endian words
};

// 256 entries, entry i the grey of i mod 2^bpp: 0 black up to 2^bpp - 1 white, so each
// sub-palette is the same ramp. bpp 1..8.
Palette grey_palette(int bpp);

// One colour word of each format as 8-bit components.
void bgr15_to_rgb(uint16_t word, uint8_t rgb[3]);   // red bits 0-4, green 5-9, blue 10-14
void genesis_to_rgb(uint16_t word, uint8_t rgb[3]); // 0000 BBB0 GGG0 RRR0

// Up to 256 colour words (2 bytes each) from offset on; count is the whole words that lie
// before length (0 when offset is at or past it: every entry black).
Palette rom_palette(const uint8_t* data, size_t length, uint64_t offset, RomPaletteKind kind);

// Sub-palettes a depth offers: 256 / 2^bpp (1 at 8 bits per pixel).
int subpalette_count(int bpp);

// The colours a tile of depth bpp shows with sub-palette n: entry i of the result is entry
// n * 2^bpp + i of the source (wrapping past 255), so pixel value v keeps index v.
// n must be below subpalette_count(bpp).
Palette select_subpalette(const Palette& source, int bpp, int n);
