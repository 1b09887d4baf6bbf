#pragma once
// The palette choices of the tile view: how a chosen palette reaches the 256-colour display
// beside the interface colours, which choice the palette key gives next, and how the choices
// are kept in the options file (keys tileview.*).
#include <cstdint>

#include "options/options_file.h"
#include "palette/palette_choice.h"

struct TileViewColours {
    uint8_t display[256][3];     // the display's palette, 6-bit components (0..63)
    uint8_t index_of_value[256]; // the display index a pixel value is drawn with
};

// Without colours (the tile view's own ramp) every value v is drawn as index v over the ramp.
// With colours (8-bit, entry v for pixel value v): below 8 bits per pixel the values are drawn
// as indices 32 + v, away from the five interface colours; at 8 bits each value keeps its
// index, and the five values whose indices the interface holds (0, 23, 31, 254, 255) are
// drawn with the nearest colour of the others.
void tile_view_colours(const Palette* colours, int bpp, TileViewColours* out);

// "Ramp", "Grey", "ROM", "File": what the panel shows.
const char* palette_source_name(PaletteSource source);

// The choice after `current`, skipping the ROM palette until an offset has been set and the
// file until one has been chosen.
PaletteSource next_palette_source(PaletteSource current, bool rom_ready, bool file_ready);

// The keys tileview.palette, tileview.palette_offset, tileview.palette_kind,
// tileview.palette_file and tileview.subpalette. Missing or damaged values give the defaults;
// *rom_ready and *file_ready say whether an offset and a file are stored.
PaletteChoice palette_choice_from_options(const OptionsFile& options, bool* rom_ready,
                                          bool* file_ready);
void store_palette_choice(const PaletteChoice& choice, bool rom_ready, bool file_ready,
                          OptionsFile* options);
