#pragma once
// A tile sheet, as `vandrel-tool tiles` writes it and an image editor gives it back, encoded
// into the ROM's bytes: the inverse of decode_tile_sheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "palette/palette.h"
#include "tileview/tile_decode.h"

// A picture as read from a PNG file.
struct SheetPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool indexed = false;        // pixels are palette indices; otherwise red, green, blue
    std::vector<uint8_t> pixels; // row-major: width * height indices, or 3 bytes a pixel
};

// The palette indices of the sheet: an indexed picture's own, checked to be below the
// format's 2^bpp colours; an RGB picture's colours looked up among the first 2^bpp entries
// of `palette` (the first match wins). False with a message naming the first pixel that
// does not fit.
bool sheet_indices(const SheetPicture& picture, const TileFormat& format, const Palette& palette,
                   std::vector<uint8_t>* indices, std::string* error);

// Writes the sheet's tiles (width TILE_AREA_WIDTH, a whole number of tile rows, tile t of
// the sheet at offset + t * tile_bytes) into rom[0 .. rom_size), after checking that the
// sheet has that shape, lies within rom_size and decodes back to the same indices.
// False with a message naming the first offending row or pixel, and rom untouched.
bool import_tile_sheet(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                       const TileFormat& format, uint64_t offset, uint8_t* rom, size_t rom_size,
                       std::string* error);
