#pragma once
// How the tile view moves through the ROM, and its palette.
#include <cstdint>

#include "tileview/tile_decode.h"

constexpr int32_t ENTRY_CLAMP_PAGE = 61440; // the page step at 8 bits per pixel

int32_t row_step(const TileFormat& format);  // bpp * tile height * 32
int32_t page_step(const TileFormat& format); // bpp * 7680

enum TileMove { MOVE_ROW_BACK, MOVE_ROW_ON, MOVE_PAGE_BACK, MOVE_PAGE_ON, MOVE_BYTE_BACK,
                MOVE_BYTE_ON };

// view_offset after one of the six moves. Offsets are unsigned, so every offset of an image
// up to 4 GiB is reached; no step wraps.
uint32_t move_view(TileMove move, uint32_t view_offset, uint32_t rom_size,
                   const TileFormat& format);
// Back by `step`, stopping at 0.
uint32_t move_backward(uint32_t view_offset, uint32_t step);
// On by `step`, stopping where the last page starts (`page` bytes before the end). Below one
// page of image there is no such stop: the offset may reach rom_size itself, and a move past
// it goes back to 0.
uint32_t move_forward(uint32_t view_offset, uint32_t step, uint32_t rom_size, uint32_t page);

// The clamp applied each time the tile view opens: no further than ENTRY_CLAMP_PAGE bytes
// before the end of an image at least that long.
uint32_t clamp_view_on_entry(uint32_t view_offset, uint32_t rom_size);

// "$%06X"
void format_offset_text(char* out, int out_size, uint32_t view_offset);

// The tile view palette, 6-bit components: the repeating ramp and the five UI colours.
void build_tile_palette(uint8_t rgb[256][3]);
