#pragma once
// Turns ROM bytes into a screen of tiles: palette indices, one byte per pixel.
#include <cstddef>
#include <cstdint>

constexpr int TILE_AREA_WIDTH = 256;
constexpr int TILE_AREA_HEIGHT = 240;

// The five tile format settings, as the tile format dialog sets them.
struct TileFormat {
    int32_t bpp;    // bits per pixel: 1, 2, 4 or 8
    int32_t packed; // 1 for the "bpp" layouts, 0 for the "planes" layouts
    int32_t snes;   // plane order at 4 planes: 0 "Normal", 1 "Snes"
    int32_t width;  // tile width in pixels, 8 or 16
    int32_t height; // tile height in pixels, 8 or 16
};

constexpr TileFormat TILE_FORMAT_AT_START = {1, 1, 0, 8, 8};

enum TileDecodeResult {
    TILES_DRAWN,             // every pixel of the area was written
    TILES_UNSUPPORTED_DEPTH, // bpp is not 1, 2, 4 or 8: the caller shows "[Unsupported Mode]"
    TILES_NOT_DRAWN,         // family, order or tile size out of range: nothing was written
};

// Fills pixels (row-major, TILE_AREA_WIDTH x TILE_AREA_HEIGHT) from the bytes at offset on.
// Bytes at or past buffer_length are read as 0; nothing outside the buffer is read.
// Pixels are left untouched unless the result is TILES_DRAWN.
TileDecodeResult decode_tiles(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                              const TileFormat& format,
                              uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]);

// Bytes one tile of the format occupies (the Snes 4-plane layout adds its 16-byte skip).
uint32_t tile_bytes(const TileFormat& format);
