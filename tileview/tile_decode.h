#pragma once
// Turns ROM bytes into a screen of tiles: palette indices, one byte per pixel; and a tile's
// pixels back into its bytes.
#include <cstddef>
#include <cstdint>

constexpr int TILE_AREA_WIDTH = 256;
constexpr int TILE_AREA_HEIGHT = 240;

// The layouts offered beside the tile format dialog's first column. Each is built from 8x8
// tiles: a tile 16 pixels wide or high is its 8x8 tiles left to right, then top to bottom,
// as the consoles that use these layouts store sprites.
enum ExtraLayout {
    EXTRA_NONE,          // the layout follows bpp, packed and snes
    EXTRA_NES,           // NES / Famicom 2bpp: 8 bytes of plane 0 rows, then 8 of plane 1
    EXTRA_2BPP_REVERSED, // packed 2bpp, the low bits the left pixel (Virtual Boy)
    EXTRA_4BPP_REVERSED, // packed 4bpp, the low half the left pixel (Game Boy Advance, DS)
    EXTRA_SNES_3BPP,     // 16 bytes of planes 0-1 rows interleaved, then 8 bytes of plane 2
    EXTRA_SNES_8BPP,     // four 16-byte groups of row-interleaved plane pairs 0-1 .. 6-7
    EXTRA_LAYOUT_COUNT
};

// The five tile format settings, as the tile format dialog sets them, and the extra layout.
struct TileFormat {
    int32_t bpp;    // bits per pixel: 1, 2, 4 or 8 (3 for EXTRA_SNES_3BPP)
    int32_t packed; // 1 for the "bpp" layouts, 0 for the "planes" layouts
    int32_t snes;   // plane order at 4 planes: 0 "Normal", 1 "Snes"
    int32_t width;  // tile width in pixels, 8 or 16
    int32_t height; // tile height in pixels, 8 or 16
    // EXTRA_NONE, or an extra layout: bpp must then be its depth; packed and snes are not
    // looked at.
    int32_t extra = EXTRA_NONE;
};

constexpr TileFormat TILE_FORMAT_AT_START = {1, 1, 0, 8, 8};

// Bits per pixel of an extra layout; 0 for EXTRA_NONE or a value out of range.
int extra_layout_depth(int32_t extra);

enum TileDecodeResult {
    TILES_DRAWN,             // every pixel of the area was written
    TILES_UNSUPPORTED_DEPTH, // bpp is not 1, 2, 4 or 8: the caller shows "[Unsupported Mode]"
    TILES_NOT_DRAWN,         // family, order, extra layout or tile size out of range: nothing
                             // was written
};

// Fills pixels (row-major, TILE_AREA_WIDTH x TILE_AREA_HEIGHT) from the bytes at offset on.
// Bytes at or past buffer_length are read as 0; nothing outside the buffer is read.
// Pixels are left untouched unless the result is TILES_DRAWN.
TileDecodeResult decode_tiles(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                              const TileFormat& format,
                              uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]);

// Bytes one tile of the format occupies (the Snes 4-plane layout adds its 16-byte skip);
// 0 for a format the decoder does not draw.
uint32_t tile_bytes(const TileFormat& format);

// The decoder's inverse: writes the tile_bytes(format) bytes of one tile whose pixels
// (format.width x format.height, rows `stride` bytes apart) are given; only the low bpp
// bits of each value are kept. Decoding the bytes gives the pixels back, except in the
// Snes 4-plane layout at sizes other than 8x8, whose bytes 16 .. B-17 each serve two rows:
// there the later row's planes 0 and 1 win. False, writing nothing, for a format the
// decoder does not draw.
bool encode_tile(const uint8_t* pixels, size_t stride, const TileFormat& format, uint8_t* out);
