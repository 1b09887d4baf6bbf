#pragma once
// A sheet of tiles taller than one screen: the screens the tile viewer shows one after the
// other, stacked, and the viewer's palette in 8-bit components for a picture file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tileview/tile_decode.h"

struct TileSheetLayout {
    int columns;           // tiles across the TILE_AREA_WIDTH pixels: 32 or 16
    int rows_per_screen;   // rows of tiles in TILE_AREA_HEIGHT pixels: 30 or 15
    uint32_t row_bytes;    // bytes one row of tiles takes: columns * tile_bytes
    uint32_t screen_bytes; // bytes one screen takes: rows_per_screen * row_bytes
};

// All zero for a format the decoder does not draw.
TileSheetLayout tile_sheet_layout(const TileFormat& format);

// Fills *pixels with TILE_AREA_WIDTH x (rows * format.height) palette indices, row-major:
// screen k is decode_tiles at offset + k * screen_bytes, and the last one is cut after the
// rows that are asked for. False (and *pixels untouched) for a format the decoder does not
// draw or for no rows.
bool decode_tile_sheet(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                       const TileFormat& format, uint32_t rows, std::vector<uint8_t>* pixels);

// build_tile_palette's 6-bit components widened to 8 bits as (c << 2) | (c >> 4), so that
// 0 stays 0 and 63 becomes 255.
void tile_palette_rgb8(uint8_t rgb[256][3]);
