/*
 * Turns a tile format into row and page steps, applies the six moves to the shared view offset
 * within the image, clamps that offset when the view opens, formats it for the label and builds
 * the view's palette. move_view picks the step and the direction, and move_backward and
 * move_forward keep the result inside the image.
 */
#include "tileview/tile_navigation.h"

#include <cstdio>

#include "ui/palette.h"

int32_t row_step(const TileFormat& format) {
    // Example: 4 bits per pixel and 8-pixel-high tiles step 4 * 8 * 32 = 1024 bytes.
    return format.bpp * format.height * 32;
}

int32_t page_step(const TileFormat& format) {
    return format.bpp * 7680;
}

uint32_t move_backward(uint32_t view_offset, uint32_t step) {
    return view_offset > step ? view_offset - step : 0;
}

uint32_t move_forward(uint32_t view_offset, uint32_t step, uint32_t rom_size, uint32_t page) {
    // 64 bits: an offset near 4 GiB plus a step does not wrap back to the start.
    uint64_t moved = uint64_t(view_offset) + step;
    // Example: rom_size 100000 and a 4-bit page of 30720 bytes; offset 80000 plus one page gives
    // 110720, which is held at 69280, where the last page starts.
    if (rom_size >= page && moved > rom_size - page) moved = rom_size - page;
    // Reached only when the image is shorter than a page. With rom_size 1000 and offset 1000, one
    // byte on gives 1001, which goes back to 0.
    if (moved > rom_size) moved = 0;
    return uint32_t(moved);
}

uint32_t move_view(TileMove move, uint32_t view_offset, uint32_t rom_size,
                   const TileFormat& format) {
    const uint32_t page = uint32_t(page_step(format));
    switch (move) {
    case MOVE_ROW_BACK:
        return move_backward(view_offset, uint32_t(row_step(format)));
    case MOVE_ROW_ON:
        return move_forward(view_offset, uint32_t(row_step(format)), rom_size, page);
    case MOVE_PAGE_BACK:
        return move_backward(view_offset, page);
    case MOVE_PAGE_ON:
        return move_forward(view_offset, page, rom_size, page);
    case MOVE_BYTE_BACK:
        return move_backward(view_offset, 1);
    case MOVE_BYTE_ON:
        return move_forward(view_offset, 1, rom_size, page);
    }
    // Reached only by a value outside the six moves; the offset is left as it was.
    return view_offset;
}

uint32_t clamp_view_on_entry(uint32_t view_offset, uint32_t rom_size) {
    // Fixed to the 8-bit page whatever the current format. At 4 bits per pixel the view can
    // therefore open with two of its own pages left before the end.
    const uint32_t page = uint32_t(ENTRY_CLAMP_PAGE);
    if (rom_size >= page && view_offset > rom_size - page) return rom_size - page;
    return view_offset;
}

void format_offset_text(char* out, int out_size, uint32_t view_offset) {
    std::snprintf(out, static_cast<size_t>(out_size), "$%06X", static_cast<unsigned>(view_offset));
}

void build_tile_palette(uint8_t rgb[256][3]) {
    // The ramp is worked out in bytes; the display keeps the low six bits of each component.
    for (int n = 1; n <= 254; ++n) {
        // The byte cast keeps n above 16 in range. For n = 17, 4 * -1 becomes 252, which masks to
        // 60, so yellow falls from 60 to 0 and blue rises from 0 to 60 over each run of 16
        // indices.
        const uint8_t yellow = static_cast<uint8_t>(4 * (16 - n)) & 63;
        const uint8_t blue = static_cast<uint8_t>(4 * (n - 1)) & 63;
        rgb[n][0] = yellow;
        rgb[n][1] = yellow;
        rgb[n][2] = blue;
    }
    // Applied after the ramp, so the interface colours overwrite it at their indices. Indices 0
    // and 255 lie outside the ramp loop and are written only here.
    for (const PaletteEntry& entry : UI_COLOURS) {
        rgb[entry.index][0] = entry.red;
        rgb[entry.index][1] = entry.green;
        rgb[entry.index][2] = entry.blue;
    }
}
