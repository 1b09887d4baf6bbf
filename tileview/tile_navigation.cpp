#include "tileview/tile_navigation.h"

#include <cstdio>

#include "ui/palette.h"

namespace {

// Offsets are compared with rom_size as unsigned numbers and their differences wrap modulo
// 2^32, so the arithmetic runs in uint32_t and is turned back into the signed offset here.
int32_t to_signed(uint32_t value) {
    if (value <= static_cast<uint32_t>(INT32_MAX)) return static_cast<int32_t>(value);
    return static_cast<int32_t>(value - 0x80000000u) + INT32_MIN;
}

} // namespace

int32_t row_step(const TileFormat& format) {
    return format.bpp * format.height * 32;
}

int32_t page_step(const TileFormat& format) {
    return format.bpp * 7680;
}

int32_t move_backward(int32_t view_offset, int32_t step) {
    if (view_offset > 0)
        view_offset = to_signed(static_cast<uint32_t>(view_offset) - static_cast<uint32_t>(step));
    if (view_offset < 0) view_offset = 0;
    return view_offset;
}

int32_t move_forward(int32_t view_offset, int32_t step, uint32_t rom_size, int32_t page) {
    uint32_t moved = static_cast<uint32_t>(view_offset) + static_cast<uint32_t>(step);
    // Below one page of ROM the limit wraps above any offset and never acts.
    const uint32_t limit = rom_size - static_cast<uint32_t>(page);
    if (moved > limit) moved = limit;
    if (moved > rom_size) moved = 0;
    const int32_t result = to_signed(moved);
    return result < 0 ? 0 : result;
}

int32_t move_view(TileMove move, int32_t view_offset, uint32_t rom_size, const TileFormat& format) {
    const int32_t page = page_step(format);
    switch (move) {
    case MOVE_ROW_BACK:
        return move_backward(view_offset, row_step(format));
    case MOVE_ROW_ON:
        return move_forward(view_offset, row_step(format), rom_size, page);
    case MOVE_PAGE_BACK:
        return move_backward(view_offset, page);
    case MOVE_PAGE_ON:
        return move_forward(view_offset, page, rom_size, page);
    case MOVE_BYTE_BACK:
        return move_backward(view_offset, 1);
    case MOVE_BYTE_ON:
        return move_forward(view_offset, 1, rom_size, page);
    }
    return view_offset;
}

int32_t clamp_view_on_entry(int32_t view_offset, uint32_t rom_size) {
    // Below 61440 bytes of ROM the limit wraps above any offset and never acts.
    const uint32_t limit = rom_size - static_cast<uint32_t>(ENTRY_CLAMP_PAGE);
    if (static_cast<uint32_t>(view_offset) > limit) view_offset = to_signed(limit);
    if (view_offset < 0) view_offset = 0;
    return view_offset;
}

void format_offset_text(char* out, int out_size, int32_t view_offset) {
    std::snprintf(out, static_cast<size_t>(out_size), "$%06X",
                  static_cast<unsigned>(static_cast<uint32_t>(view_offset)));
}

void build_tile_palette(uint8_t rgb[256][3]) {
    // The ramp is worked out in bytes; the display keeps the low six bits of each component.
    for (int n = 1; n <= 254; ++n) {
        const uint8_t yellow = static_cast<uint8_t>(4 * (16 - n)) & 63;
        const uint8_t blue = static_cast<uint8_t>(4 * (n - 1)) & 63;
        rgb[n][0] = yellow;
        rgb[n][1] = yellow;
        rgb[n][2] = blue;
    }
    for (const PaletteEntry& entry : UI_COLOURS) {
        rgb[entry.index][0] = entry.red;
        rgb[entry.index][1] = entry.green;
        rgb[entry.index][2] = entry.blue;
    }
}
