#pragma once
// Indexed PNG pictures in memory: 8-bit palette indices and a 256-colour palette.
#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height indices (row-major, width bytes a row) with the palette's 256
// colours (8-bit red, green, blue). False with a message in *error when libpng refuses.
bool encode_indexed_png(const uint8_t* pixels, uint32_t width, uint32_t height,
                        const uint8_t palette[256][3], std::vector<uint8_t>* png,
                        std::string* error);
