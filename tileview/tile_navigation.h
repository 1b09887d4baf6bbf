#pragma once
// How the tile view moves through the ROM, and its palette.
#include <cstdint>

#include "tileview/tile_decode.h"

constexpr int32_t ENTRY_CLAMP_PAGE = 61440; // the page step at 8 bits per pixel

int32_t row_step(const TileFormat& format);  // bpp * tile height * 32
int32_t page_step(const TileFormat& format); // bpp * 7680

enum TileMove { MOVE_ROW_BACK, MOVE_ROW_ON, MOVE_PAGE_BACK, MOVE_PAGE_ON, MOVE_BYTE_BACK,
                MOVE_BYTE_ON };

// view_offset after one of the six moves, in the 32-bit arithmetic of the tile view.
int32_t move_view(TileMove move, int32_t view_offset, uint32_t rom_size,
                  const TileFormat& format);
int32_t move_backward(int32_t view_offset, int32_t step);
int32_t move_forward(int32_t view_offset, int32_t step, uint32_t rom_size, int32_t page);

// The clamp applied each time the tile view opens.
int32_t clamp_view_on_entry(int32_t view_offset, uint32_t rom_size);

// "$%06X"
void format_offset_text(char* out, int out_size, int32_t view_offset);

// The tile view palette, 6-bit components: the repeating ramp and the five UI colours.
void build_tile_palette(uint8_t rgb[256][3]);
