#include "tileview/tile_decode.h"

#include <cstring>

namespace {

enum TileLayout {
    LAYOUT_1BIT,
    LAYOUT_2PLANE,
    LAYOUT_2BIT_PACKED,
    LAYOUT_4PLANE,
    LAYOUT_SNES_4PLANE,
    LAYOUT_4BIT_PACKED,
    LAYOUT_8BIT,
    LAYOUT_COUNT
};

struct TileLayoutRow {
    uint32_t group_bytes; // read position advance per group of 8 pixels
    uint32_t tile_skip;   // extra advance after each tile
};

// The 8-bit layout counts 8 one-byte pixels as its group.
// clang-format off
constexpr TileLayoutRow TILE_LAYOUTS[LAYOUT_COUNT] = {
    // group_bytes tile_skip
    {1, 0},  // LAYOUT_1BIT
    {2, 0},  // LAYOUT_2PLANE
    {2, 0},  // LAYOUT_2BIT_PACKED
    {4, 0},  // LAYOUT_4PLANE
    {2, 16}, // LAYOUT_SNES_4PLANE: planes 2 and 3 sit 16 bytes ahead
    {4, 0},  // LAYOUT_4BIT_PACKED
    {8, 0},  // LAYOUT_8BIT
};
// clang-format on
static_assert(sizeof(TILE_LAYOUTS) / sizeof(TILE_LAYOUTS[0]) == LAYOUT_COUNT, "one row per layout");

// The most any layout shows on one screen: 8 bits per pixel.
constexpr uint32_t MAX_SCREEN_BYTES = TILE_AREA_WIDTH * TILE_AREA_HEIGHT;

constexpr uint32_t layout_tile_bytes(TileLayout layout, int width, int height) {
    const uint32_t groups = static_cast<uint32_t>(width / 8 * height);
    return groups * TILE_LAYOUTS[layout].group_bytes + TILE_LAYOUTS[layout].tile_skip;
}

constexpr bool every_screen_fits_staging() {
    for (int layout = 0; layout < LAYOUT_COUNT; ++layout)
        for (int width = 8; width <= 16; width += 8)
            for (int height = 8; height <= 16; height += 8) {
                const uint32_t tiles = (TILE_AREA_WIDTH / width) * (TILE_AREA_HEIGHT / height);
                if (tiles * layout_tile_bytes(TileLayout(layout), width, height) > MAX_SCREEN_BYTES)
                    return false;
            }
    return true;
}
static_assert(every_screen_fits_staging(), "the staging copy holds any screen");

// Returns LAYOUT_COUNT for settings the tile format dialog never produces.
TileLayout choose_layout(const TileFormat& format) {
    const bool family_ok = format.packed == 0 || format.packed == 1;
    const bool order_ok = format.snes == 0 || format.snes == 1;
    switch (format.bpp) {
    case 1:
        return LAYOUT_1BIT;
    case 2:
        if (!family_ok) return LAYOUT_COUNT;
        return format.packed ? LAYOUT_2BIT_PACKED : LAYOUT_2PLANE;
    case 4:
        if (!family_ok) return LAYOUT_COUNT;
        if (format.packed) return LAYOUT_4BIT_PACKED;
        if (!order_ok) return LAYOUT_COUNT;
        return format.snes ? LAYOUT_SNES_4PLANE : LAYOUT_4PLANE;
    case 8:
        return LAYOUT_8BIT;
    default:
        return LAYOUT_COUNT;
    }
}

bool is_depth_supported(int32_t bpp) {
    return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
}

bool is_tile_side(int32_t side) {
    return side == 8 || side == 16;
}

// The byte read first holds the least significant bit of each pixel.
inline void decode_planes(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3, uint8_t* out) {
    for (int p = 0; p < 8; ++p) {
        const int bit = 7 - p;
        out[p] = static_cast<uint8_t>(((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) |
                                      (((b2 >> bit) & 1) << 2) | (((b3 >> bit) & 1) << 3));
    }
}

template <TileLayout LAYOUT> inline void decode_group(const uint8_t* g, uint8_t* out) {
    switch (LAYOUT) {
    case LAYOUT_1BIT:
        for (int p = 0; p < 8; ++p)
            out[p] = static_cast<uint8_t>((g[0] >> (7 - p)) & 1);
        break;
    case LAYOUT_2PLANE:
        decode_planes(g[0], g[1], 0, 0, out);
        break;
    case LAYOUT_2BIT_PACKED:
        for (int q = 0; q < 4; ++q) {
            out[q] = static_cast<uint8_t>((g[0] >> (6 - 2 * q)) & 3);
            out[q + 4] = static_cast<uint8_t>((g[1] >> (6 - 2 * q)) & 3);
        }
        break;
    case LAYOUT_4PLANE:
        decode_planes(g[0], g[1], g[2], g[3], out);
        break;
    case LAYOUT_SNES_4PLANE:
        decode_planes(g[0], g[1], g[16], g[17], out);
        break;
    case LAYOUT_4BIT_PACKED:
        for (int j = 0; j < 4; ++j) {
            out[2 * j] = static_cast<uint8_t>(g[j] >> 4);
            out[2 * j + 1] = static_cast<uint8_t>(g[j] & 15);
        }
        break;
    case LAYOUT_8BIT:
        std::memcpy(out, g, 8);
        break;
    case LAYOUT_COUNT:
        break;
    }
}

// source holds every byte the screen needs; tiles follow each other with no gap beyond the
// layout's own skip.
template <TileLayout LAYOUT>
void draw_screen(const uint8_t* source, int width, int height,
                 uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]) {
    constexpr uint32_t group_bytes = TILE_LAYOUTS[LAYOUT].group_bytes;
    constexpr uint32_t tile_skip = TILE_LAYOUTS[LAYOUT].tile_skip;
    const int groups_across = width / 8;
    const uint8_t* read = source;
    for (int ty = 0; ty < TILE_AREA_HEIGHT; ty += height) {
        for (int tx = 0; tx < TILE_AREA_WIDTH; tx += width) {
            uint8_t* row = pixels + ty * TILE_AREA_WIDTH + tx;
            for (int y = 0; y < height; ++y, row += TILE_AREA_WIDTH) {
                for (int gx = 0; gx < groups_across; ++gx, read += group_bytes)
                    decode_group<LAYOUT>(read, row + 8 * gx);
            }
            read += tile_skip;
        }
    }
}

void draw_layout(TileLayout layout, const uint8_t* source, int width, int height,
                 uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]) {
    switch (layout) {
    case LAYOUT_1BIT:
        return draw_screen<LAYOUT_1BIT>(source, width, height, pixels);
    case LAYOUT_2PLANE:
        return draw_screen<LAYOUT_2PLANE>(source, width, height, pixels);
    case LAYOUT_2BIT_PACKED:
        return draw_screen<LAYOUT_2BIT_PACKED>(source, width, height, pixels);
    case LAYOUT_4PLANE:
        return draw_screen<LAYOUT_4PLANE>(source, width, height, pixels);
    case LAYOUT_SNES_4PLANE:
        return draw_screen<LAYOUT_SNES_4PLANE>(source, width, height, pixels);
    case LAYOUT_4BIT_PACKED:
        return draw_screen<LAYOUT_4BIT_PACKED>(source, width, height, pixels);
    case LAYOUT_8BIT:
        return draw_screen<LAYOUT_8BIT>(source, width, height, pixels);
    case LAYOUT_COUNT:
        return;
    }
}

} // namespace

uint32_t tile_bytes(const TileFormat& format) {
    const TileLayout layout = choose_layout(format);
    if (layout == LAYOUT_COUNT || !is_tile_side(format.width) || !is_tile_side(format.height))
        return 0;
    return layout_tile_bytes(layout, format.width, format.height);
}

TileDecodeResult decode_tiles(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                              const TileFormat& format,
                              uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]) {
    if (!is_depth_supported(format.bpp)) return TILES_UNSUPPORTED_DEPTH;
    const TileLayout layout = choose_layout(format);
    if (layout == LAYOUT_COUNT || !is_tile_side(format.width) || !is_tile_side(format.height))
        return TILES_NOT_DRAWN;

    const uint32_t tile_count =
        (TILE_AREA_WIDTH / format.width) * (TILE_AREA_HEIGHT / format.height);
    // The Snes look-ahead of a tile's last group ends at the tile's last byte, so the screen
    // needs exactly these bytes.
    const uint64_t screen_bytes =
        uint64_t{tile_count} * layout_tile_bytes(layout, format.width, format.height);
    const uint64_t start = offset;
    if (start + screen_bytes <= buffer_length) {
        draw_layout(layout, buffer + start, format.width, format.height, pixels);
        return TILES_DRAWN;
    }

    // The screen runs past the buffer: decode from a copy padded with zeros instead.
    uint8_t staging[MAX_SCREEN_BYTES];
    const uint64_t available = start < buffer_length ? buffer_length - start : 0;
    const size_t copied = static_cast<size_t>(available < screen_bytes ? available : screen_bytes);
    if (copied > 0) std::memcpy(staging, buffer + start, copied);
    std::memset(staging + copied, 0, static_cast<size_t>(screen_bytes) - copied);
    draw_layout(layout, staging, format.width, format.height, pixels);
    return TILES_DRAWN;
}
