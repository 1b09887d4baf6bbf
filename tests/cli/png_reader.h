/*
 * Decodes a PNG held in memory so a test can check what an encoder stored. read_stored_png hands
 * libpng a Source cursor through read_bytes, which serves the vector in order. Any libpng error,
 * including data cut short, long-jumps back to the setjmp point, which frees both structures and
 * yields false. Size, depth, colour type, PLTE colours and the row bytes are then copied into a
 * StoredPng.
 */
#pragma once
// Reads a PNG back with libpng, without any transformation, so that a palette picture
// gives its indices and its palette as stored.
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

struct StoredPng {
    uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = -1;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> pixels; // rows as stored, width bytes each for 8-bit indices
};

namespace png_reader_detail {

struct Source {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

// Called by libpng for each read. png_error does not return but jumps to the setjmp in
// read_stored_png, so a request past the end of the vector ends the whole read with false.
inline void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    Source* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->position + length > source->bytes->size()) png_error(png, "PNG data cut short");
    std::memcpy(out, source->bytes->data() + source->position, length);
    source->position += length;
}

} // namespace png_reader_detail

// False for data libpng does not accept as a PNG.
inline bool read_stored_png(const std::vector<uint8_t>& bytes, StoredPng* picture) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_reader_detail::Source source = {&bytes, 0};
    StoredPng* result = picture;
    // Set before the first libpng call that can fail. After an error the picture may be left
    // partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, png_reader_detail::read_bytes);
    png_read_info(png, info);
    result->width = png_get_image_width(png, info);
    result->height = png_get_image_height(png, info);
    result->bit_depth = png_get_bit_depth(png, info);
    result->colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int colour_count = 0;
    // Cleared so that reading into a used StoredPng keeps no stale colours. A picture without PLTE
    // gets an empty palette.
    result->palette.clear();
    if (png_get_PLTE(png, info, &colours, &colour_count) & PNG_INFO_PLTE)
        for (int i = 0; i < colour_count; i++)
            result->palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // For 8-bit indices this equals the width, e.g. 5 bytes per row for a 5-pixel-wide picture, so
    // pixels holds width * height bytes.
    const size_t row_bytes = png_get_rowbytes(png, info);
    result->pixels.assign(row_bytes * result->height, 0);
    for (uint32_t y = 0; y < result->height; y++)
        png_read_row(png, result->pixels.data() + y * row_bytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
