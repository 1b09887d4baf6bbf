#pragma once
// The colours of the tile view: the palette choice (the viewer's ramp, a grey ramp, colour
// words in the ROM, a palette file, and the sub-palette), the key that cycles it, and the
// palette page of the tile format dialog. The choice is kept in the options file.
#include <allegro.h>
#include <cstdint>

// Works out the display palette for the current format and ROM and hands it to the display.
// A choice that cannot be used (its file is gone, its offset lies past this ROM) falls back
// to the ramp, and an alert says why. The stored choice is read at the first call.
void apply_tile_view_palette();
// The ramp again in the palette buffer, as the other screens keep it.
void restore_tile_view_ramp();

// The display index pixel value v is drawn with; null while every value is drawn as itself.
const uint8_t* tile_value_indices();

// The next palette choice that is set up, applied and stored (the P key).
void cycle_tile_view_palette();

// The panel's palette lines: "Ramp", "Grey", "ROM", "File"; "Sub N" below 8 bits per pixel.
const char* tile_view_palette_name();
const char* tile_view_subpalette_text();

// The "&Palette" button of the tile format dialog: its page of palette choices.
int palette_page_proc(int msg, DIALOG* d, int c);
