/*
 * Lays tiles out as sheets: a width of TILE_AREA_WIDTH pixels cut into rows of tiles, grouped into
 * screens of TILE_AREA_HEIGHT. decode_tile_sheet decodes screen by screen with decode_tiles and
 * stacks the rows, and the tile importer uses the same layout in reverse.
 */
#include "tools/vandrel_tool/tile_sheet.h"

#include <algorithm>
#include <cstring>

#include "tileview/tile_view_palette.h"

TileSheetLayout tile_sheet_layout(const TileFormat& format) {
    const uint32_t tile = tile_bytes(format);
    // An all-zero layout signals a format with no tile size; callers test row_bytes or
    // screen_bytes to refuse it.
    if (tile == 0) return TileSheetLayout{0, 0, 0, 0};
    TileSheetLayout layout;
    layout.columns = TILE_AREA_WIDTH / format.width;
    layout.rows_per_screen = TILE_AREA_HEIGHT / format.height;
    // For example, 16 columns of 32-byte tiles give 512-byte rows.
    layout.row_bytes = uint32_t(layout.columns) * tile;
    layout.screen_bytes = uint32_t(layout.rows_per_screen) * layout.row_bytes;
    return layout;
}

bool decode_tile_sheet(const uint8_t* buffer, size_t buffer_length, uint32_t offset,
                       const TileFormat& format, uint32_t rows, std::vector<uint8_t>* pixels) {
    const TileSheetLayout layout = tile_sheet_layout(format);
    if (layout.screen_bytes == 0 || rows == 0) return false;
    const size_t screen_pixels = size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT;
    const size_t row_pixels = size_t(TILE_AREA_WIDTH) * format.height;
    std::vector<uint8_t> sheet(row_pixels * rows);
    std::vector<uint8_t> screen(screen_pixels);
    // Each pass decodes a whole screen. With 16 rows a screen and 20 rows requested, the first
    // pass copies 16 rows and the second copies 4.
    for (uint32_t first_row = 0; first_row < rows; first_row += layout.rows_per_screen) {
        const uint64_t start =
            uint64_t(offset) + uint64_t(first_row / layout.rows_per_screen) * layout.screen_bytes;
        // Every byte at or past the buffer's end reads as 0, so a start beyond it decodes as
        // one from the end itself, which also keeps it within 32 bits.
        const uint32_t clamped = uint32_t(std::min<uint64_t>(start, buffer_length));
        if (decode_tiles(buffer, buffer_length, clamped, format, screen.data()) != TILES_DRAWN)
            return false;
        const uint32_t shown = std::min<uint32_t>(rows - first_row, layout.rows_per_screen);
        // Screen pixels are row-major over the full area width, so the first shown rows are one
        // contiguous block.
        std::memcpy(sheet.data() + first_row * row_pixels, screen.data(), shown * row_pixels);
    }
    pixels->swap(sheet);
    return true;
}

// Fills a 256-entry 8-bit RGB array from the tile view's colour ramp.
void tile_palette_rgb8(uint8_t rgb[256][3]) {
    const Palette ramp = tile_view_ramp_rgb8();
    std::memcpy(rgb, ramp.rgb, sizeof ramp.rgb);
}
