#pragma once
// Indexed PNG pictures in memory: 8-bit palette indices and a 256-colour palette.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vandrel_tool/tile_import.h"

// Encodes width x height indices (row-major, width bytes a row) with the palette's 256
// colours (8-bit red, green, blue). False with a message in *error when libpng refuses.
bool encode_indexed_png(const uint8_t* pixels, uint32_t width, uint32_t height,
                        const uint8_t palette[256][3], std::vector<uint8_t>* png,
                        std::string* error);

// Reads a PNG file's picture: palette indices for an indexed PNG (of any bit depth), red,
// green and blue for every other kind (grey widened, alpha and 16-bit precision dropped).
// Pictures wider than max_width or higher than max_height are refused before their pixels
// are read. False with a message in *error for anything libpng refuses.
bool decode_png_sheet(const uint8_t* bytes, size_t size, uint32_t max_width, uint32_t max_height,
                      SheetPicture* picture, std::string* error);
