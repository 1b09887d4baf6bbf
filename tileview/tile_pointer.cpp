/*
 * Maps a pixel of the tile area to the ROM offset of the tile drawn there.
 */
#include "tileview/tile_pointer.h"

bool tile_offset_at(uint64_t view_offset, const TileFormat& format, int x, int y,
                    uint64_t* offset) {
    const uint32_t bytes = tile_bytes(format);
    if (bytes == 0 || x < 0 || y < 0 || x >= TILE_AREA_WIDTH || y >= TILE_AREA_HEIGHT) return false;
    // Example: 8x8 tiles of 32 bytes in a 256-wide area. Pixel (20, 17) is row 2, column 2, so it
    // is tile 2 * 32 + 2 = 66, at view_offset + 2112.
    const uint64_t tile =
        uint64_t(y / format.height) * (TILE_AREA_WIDTH / format.width) + uint64_t(x / format.width);
    *offset = view_offset + tile * bytes;
    return true;
}
