#pragma once
// Which colours tiles are shown or written with, as the tile view and `vandrel-tool tiles`
// let a user choose them, and the palette that choice gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "palette/palette.h"

enum PaletteSource {
    PALETTE_SOURCE_VIEW, // the tile view's own ramp: the default
    PALETTE_SOURCE_GREY, // grey_palette for the depth
    PALETTE_SOURCE_ROM,  // colour words in the ROM at rom_offset
    PALETTE_SOURCE_FILE, // a palette file
    PALETTE_SOURCE_COUNT
};

struct PaletteChoice {
    PaletteSource source = PALETTE_SOURCE_VIEW;
    uint64_t rom_offset = 0;
    RomPaletteKind rom_kind = ROM_PALETTE_BGR15;
    std::string file;
    int subpalette = 0; // 0 .. subpalette_count(bpp) - 1
};

// The colours for tiles of bpp bits per pixel (entry v for pixel value v). `view` is the
// tile view's own palette. False with a message for a sub-palette the depth does not have,
// a ROM offset at or past rom_size, or a palette file that cannot be read.
bool build_palette(const PaletteChoice& choice, int bpp, const uint8_t* rom, size_t rom_size,
                   const Palette& view, Palette* palette, std::string* error);
