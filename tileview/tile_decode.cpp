#include "tileview/tile_decode.h"

#include <cstring>
#include <type_traits>

namespace {

enum TileLayout {
    LAYOUT_1BIT,
    LAYOUT_2PLANE,
    LAYOUT_2BIT_PACKED,
    LAYOUT_4PLANE,
    LAYOUT_SNES_4PLANE,
    LAYOUT_4BIT_PACKED,
    LAYOUT_8BIT,
    LAYOUT_NES,
    LAYOUT_2BIT_REVERSED,
    LAYOUT_4BIT_REVERSED,
    LAYOUT_SNES_3BPP,
    LAYOUT_SNES_8BPP,
    LAYOUT_COUNT
};

// How a group of 8 pixels (one pixel row of a unit) sits in its bytes.
enum PixelOrder {
    PLANES,            // pixel p is bit 7 - p of one byte per plane
    PACKED_HIGH_FIRST, // pixels packed from the top bits down: the top bits are the left pixel
    PACKED_LOW_FIRST,  // pixels packed from the low bits up: the low bits are the left pixel
};

// A unit is what the layout stores as one block: the whole tile, its rows one after the
// other, or (eight_by_eight) each 8x8 tile of it. Group g of a unit is pixel row g / (unit
// width / 8), eighth g % (unit width / 8). In the plane layouts plane k of group g is the
// unit's byte plane_offset[k] + g * plane_step[k], plane 0 the least significant bit; in the
// packed layouts group g is the group_bytes bytes from g * group_bytes on. A unit of G groups
// takes G * group_bytes + unit_skip bytes.
struct TileLayoutRow {
    int depth;            // bits per pixel
    PixelOrder order;     //
    uint32_t group_bytes; // bytes per group of 8 pixels
    uint32_t unit_skip;   // bytes after a unit's groups
    bool eight_by_eight;  // larger tiles are 8x8 units; otherwise one unit, rows whole
    uint8_t plane_offset[8];
    uint8_t plane_step[8];
};

// clang-format off
constexpr TileLayoutRow TILE_LAYOUTS[LAYOUT_COUNT] = {
    // depth order              group skip 8x8    plane_offset                      plane_step
    {1, PLANES,            1, 0,  false, {0},                              {1}},                       // LAYOUT_1BIT
    {2, PLANES,            2, 0,  false, {0, 1},                           {2, 2}},                    // LAYOUT_2PLANE
    {2, PACKED_HIGH_FIRST, 2, 0,  false, {},                               {}},                        // LAYOUT_2BIT_PACKED
    {4, PLANES,            4, 0,  false, {0, 1, 2, 3},                     {4, 4, 4, 4}},              // LAYOUT_4PLANE
    {4, PLANES,            2, 16, false, {0, 1, 16, 17},                   {2, 2, 2, 2}},              // LAYOUT_SNES_4PLANE: planes 2 and 3 sit 16 bytes ahead
    {4, PACKED_HIGH_FIRST, 4, 0,  false, {},                               {}},                        // LAYOUT_4BIT_PACKED
    {8, PACKED_HIGH_FIRST, 8, 0,  false, {},                               {}},                        // LAYOUT_8BIT
    {2, PLANES,            2, 0,  true,  {0, 8},                           {1, 1}},                    // LAYOUT_NES
    {2, PACKED_LOW_FIRST,  2, 0,  true,  {},                               {}},                        // LAYOUT_2BIT_REVERSED
    {4, PACKED_LOW_FIRST,  4, 0,  true,  {},                               {}},                        // LAYOUT_4BIT_REVERSED
    {3, PLANES,            3, 0,  true,  {0, 1, 16},                       {2, 2, 1}},                 // LAYOUT_SNES_3BPP
    {8, PLANES,            8, 0,  true,  {0, 1, 16, 17, 32, 33, 48, 49},   {2, 2, 2, 2, 2, 2, 2, 2}},  // LAYOUT_SNES_8BPP
};
// clang-format on
static_assert(sizeof(TILE_LAYOUTS) / sizeof(TILE_LAYOUTS[0]) == LAYOUT_COUNT, "one row per layout");

// The extra layouts in ExtraLayout order, EXTRA_NONE first.
constexpr TileLayout EXTRA_LAYOUTS[EXTRA_LAYOUT_COUNT] = {
    LAYOUT_COUNT,         LAYOUT_NES,       LAYOUT_2BIT_REVERSED,
    LAYOUT_4BIT_REVERSED, LAYOUT_SNES_3BPP, LAYOUT_SNES_8BPP,
};

// The most any layout shows on one screen: 8 bits per pixel.
constexpr uint32_t MAX_SCREEN_BYTES = TILE_AREA_WIDTH * TILE_AREA_HEIGHT;

constexpr int unit_side(TileLayout layout, int side) {
    return TILE_LAYOUTS[layout].eight_by_eight ? 8 : side;
}

constexpr uint32_t unit_bytes(TileLayout layout, int unit_width, int unit_height) {
    const uint32_t groups = static_cast<uint32_t>(unit_width / 8 * unit_height);
    return groups * TILE_LAYOUTS[layout].group_bytes + TILE_LAYOUTS[layout].unit_skip;
}

constexpr uint32_t layout_tile_bytes(TileLayout layout, int width, int height) {
    const int unit_width = unit_side(layout, width), unit_height = unit_side(layout, height);
    const uint32_t units = static_cast<uint32_t>((width / unit_width) * (height / unit_height));
    return units * unit_bytes(layout, unit_width, unit_height);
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

bool is_depth_supported(int32_t bpp) {
    return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
}

bool is_tile_side(int32_t side) {
    return side == 8 || side == 16;
}

// Returns LAYOUT_COUNT for settings the tile format dialog never produces.
TileLayout choose_layout(const TileFormat& format) {
    if (format.extra != EXTRA_NONE) {
        if (format.extra < 0 || format.extra >= EXTRA_LAYOUT_COUNT) return LAYOUT_COUNT;
        const TileLayout layout = EXTRA_LAYOUTS[format.extra];
        return format.bpp == TILE_LAYOUTS[layout].depth ? layout : LAYOUT_COUNT;
    }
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

TileLayout drawable_layout(const TileFormat& format) {
    if (!is_tile_side(format.width) || !is_tile_side(format.height)) return LAYOUT_COUNT;
    return choose_layout(format);
}

// Where packed pixel p of a group lies: byte p * depth / 8, shifted right by the result.
template <TileLayout LAYOUT> constexpr int packed_shift(int p) {
    constexpr TileLayoutRow row = TILE_LAYOUTS[LAYOUT];
    const int bit = p * row.depth % 8;
    return row.order == PACKED_LOW_FIRST ? bit : 8 - row.depth - bit;
}

template <TileLayout LAYOUT>
inline void decode_group(const uint8_t* unit, uint32_t g, uint8_t* out) {
    constexpr TileLayoutRow row = TILE_LAYOUTS[LAYOUT];
    if (row.order == PLANES) {
        uint8_t planes[8];
        for (int k = 0; k < row.depth; ++k)
            planes[k] = unit[row.plane_offset[k] + g * row.plane_step[k]];
        for (int p = 0; p < 8; ++p) {
            unsigned value = 0;
            for (int k = 0; k < row.depth; ++k)
                value |= ((planes[k] >> (7 - p)) & 1u) << k;
            out[p] = static_cast<uint8_t>(value);
        }
    } else {
        const uint8_t* bytes = unit + g * row.group_bytes;
        constexpr unsigned mask = (1u << row.depth) - 1;
        for (int p = 0; p < 8; ++p)
            out[p] =
                static_cast<uint8_t>((bytes[p * row.depth / 8] >> packed_shift<LAYOUT>(p)) & mask);
    }
}

template <TileLayout LAYOUT>
inline void encode_group(const uint8_t* in, uint8_t* unit, uint32_t g) {
    constexpr TileLayoutRow row = TILE_LAYOUTS[LAYOUT];
    if (row.order == PLANES) {
        for (int k = 0; k < row.depth; ++k) {
            unsigned plane = 0;
            for (int p = 0; p < 8; ++p)
                plane |= ((in[p] >> k) & 1u) << (7 - p);
            unit[row.plane_offset[k] + g * row.plane_step[k]] = static_cast<uint8_t>(plane);
        }
    } else {
        uint8_t* bytes = unit + g * row.group_bytes;
        constexpr unsigned mask = (1u << row.depth) - 1;
        std::memset(bytes, 0, row.group_bytes);
        for (int p = 0; p < 8; ++p)
            bytes[p * row.depth / 8] |=
                static_cast<uint8_t>((in[p] & mask) << packed_shift<LAYOUT>(p));
    }
}

// Visits the units of one tile: the pixel block each covers, then its bytes in order.
template <TileLayout LAYOUT, typename Visit>
inline void for_each_unit(int width, int height, Visit&& visit) {
    const int unit_width = unit_side(LAYOUT, width), unit_height = unit_side(LAYOUT, height);
    const uint32_t bytes = unit_bytes(LAYOUT, unit_width, unit_height);
    uint32_t start = 0;
    for (int uy = 0; uy < height; uy += unit_height)
        for (int ux = 0; ux < width; ux += unit_width, start += bytes)
            visit(ux, uy, unit_width, unit_height, start);
}

// source holds every byte the screen needs; tiles follow each other with no gap.
template <TileLayout LAYOUT>
void draw_screen(const uint8_t* source, int width, int height,
                 uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]) {
    const uint32_t tile = layout_tile_bytes(LAYOUT, width, height);
    const uint8_t* read = source;
    for (int ty = 0; ty < TILE_AREA_HEIGHT; ty += height) {
        for (int tx = 0; tx < TILE_AREA_WIDTH; tx += width, read += tile) {
            for_each_unit<LAYOUT>(width, height,
                                  [&](int ux, int uy, int uw, int uh, uint32_t start) {
                                      const int groups_across = uw / 8;
                                      uint8_t* row = pixels + (ty + uy) * TILE_AREA_WIDTH + tx + ux;
                                      uint32_t g = 0;
                                      for (int y = 0; y < uh; ++y, row += TILE_AREA_WIDTH)
                                          for (int gx = 0; gx < groups_across; ++gx, ++g)
                                              decode_group<LAYOUT>(read + start, g, row + 8 * gx);
                                  });
        }
    }
}

template <TileLayout LAYOUT>
void encode_layout_tile(const uint8_t* pixels, size_t stride, int width, int height, uint8_t* out) {
    for_each_unit<LAYOUT>(width, height, [&](int ux, int uy, int uw, int uh, uint32_t start) {
        const int groups_across = uw / 8;
        uint32_t g = 0;
        for (int y = 0; y < uh; ++y)
            for (int gx = 0; gx < groups_across; ++gx, ++g)
                encode_group<LAYOUT>(pixels + (uy + y) * stride + ux + 8 * gx, out + start, g);
    });
}

// Calls action with the layout as a compile-time constant, so each layout's loops are built
// from its row of the table.
template <typename Action> void with_layout(TileLayout layout, Action&& action) {
    switch (layout) {
    case LAYOUT_1BIT:
        return action(std::integral_constant<TileLayout, LAYOUT_1BIT>{});
    case LAYOUT_2PLANE:
        return action(std::integral_constant<TileLayout, LAYOUT_2PLANE>{});
    case LAYOUT_2BIT_PACKED:
        return action(std::integral_constant<TileLayout, LAYOUT_2BIT_PACKED>{});
    case LAYOUT_4PLANE:
        return action(std::integral_constant<TileLayout, LAYOUT_4PLANE>{});
    case LAYOUT_SNES_4PLANE:
        return action(std::integral_constant<TileLayout, LAYOUT_SNES_4PLANE>{});
    case LAYOUT_4BIT_PACKED:
        return action(std::integral_constant<TileLayout, LAYOUT_4BIT_PACKED>{});
    case LAYOUT_8BIT:
        return action(std::integral_constant<TileLayout, LAYOUT_8BIT>{});
    case LAYOUT_NES:
        return action(std::integral_constant<TileLayout, LAYOUT_NES>{});
    case LAYOUT_2BIT_REVERSED:
        return action(std::integral_constant<TileLayout, LAYOUT_2BIT_REVERSED>{});
    case LAYOUT_4BIT_REVERSED:
        return action(std::integral_constant<TileLayout, LAYOUT_4BIT_REVERSED>{});
    case LAYOUT_SNES_3BPP:
        return action(std::integral_constant<TileLayout, LAYOUT_SNES_3BPP>{});
    case LAYOUT_SNES_8BPP:
        return action(std::integral_constant<TileLayout, LAYOUT_SNES_8BPP>{});
    case LAYOUT_COUNT:
        return;
    }
}

} // namespace

int extra_layout_depth(int32_t extra) {
    if (extra <= EXTRA_NONE || extra >= EXTRA_LAYOUT_COUNT) return 0;
    return TILE_LAYOUTS[EXTRA_LAYOUTS[extra]].depth;
}

uint32_t tile_bytes(const TileFormat& format) {
    const TileLayout layout = drawable_layout(format);
    if (layout == LAYOUT_COUNT) return 0;
    return layout_tile_bytes(layout, format.width, format.height);
}

TileDecodeResult decode_tiles(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                              const TileFormat& format,
                              uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH]) {
    if (format.extra == EXTRA_NONE && !is_depth_supported(format.bpp))
        return TILES_UNSUPPORTED_DEPTH;
    const TileLayout layout = drawable_layout(format);
    if (layout == LAYOUT_COUNT) return TILES_NOT_DRAWN;

    const uint32_t tile_count =
        (TILE_AREA_WIDTH / format.width) * (TILE_AREA_HEIGHT / format.height);
    // The Snes look-ahead of a tile's last group ends at the tile's last byte, so the screen
    // needs exactly these bytes.
    const uint64_t screen_bytes =
        uint64_t{tile_count} * layout_tile_bytes(layout, format.width, format.height);
    const uint64_t start = offset;
    uint8_t staging[MAX_SCREEN_BYTES];
    const uint8_t* source = staging;
    if (start + screen_bytes <= buffer_length) {
        source = buffer + start;
    } else {
        // The screen runs past the buffer: decode from a copy padded with zeros instead.
        const uint64_t available = start < buffer_length ? buffer_length - start : 0;
        const size_t copied =
            static_cast<size_t>(available < screen_bytes ? available : screen_bytes);
        if (copied > 0) std::memcpy(staging, buffer + start, copied);
        std::memset(staging + copied, 0, static_cast<size_t>(screen_bytes) - copied);
        source = staging;
    }
    with_layout(layout, [&](auto constant) {
        draw_screen<decltype(constant)::value>(source, format.width, format.height, pixels);
    });
    return TILES_DRAWN;
}

bool encode_tile(const uint8_t* pixels, size_t stride, const TileFormat& format, uint8_t* out) {
    const TileLayout layout = drawable_layout(format);
    if (layout == LAYOUT_COUNT) return false;
    with_layout(layout, [&](auto constant) {
        encode_layout_tile<decltype(constant)::value>(pixels, stride, format.width, format.height,
                                                      out);
    });
    return true;
}
