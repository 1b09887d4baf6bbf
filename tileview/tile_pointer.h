#pragma once
// Where the tile under the mouse pointer lives in the ROM.
#include <cstdint>

#include "tileview/tile_decode.h"

// The offset of the first byte of the tile that covers pixel (x, y) of the tile area (0..255,
// 0..239 from its top-left corner) when the area shows the bytes from view_offset on. False
// outside the area and for a format the decoder does not draw.
bool tile_offset_at(uint64_t view_offset, const TileFormat& format, int x, int y, uint64_t* offset);
