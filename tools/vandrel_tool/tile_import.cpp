/*
 * Turns a decoded PNG sheet into palette indices and writes them into the ROM as tiles.
 * sheet_indices maps each pixel to an index, and import_tile_sheet checks the sheet's shape and
 * room, encodes tile by tile, then decodes the encoded bytes again and compares them with the
 * indices. The ROM is written only after every check has passed.
 */
#include "tools/vandrel_tool/tile_import.h"

#include <cstdio>
#include <cstring>

#include "tools/vandrel_tool/tile_sheet.h"

namespace {

std::string pixel_name(size_t index, uint32_t width) {
    // Index 130 in a sheet 128 wide is "pixel (2, 1)".
    return "pixel (" + std::to_string(index % width) + ", " + std::to_string(index / width) + ")";
}

std::string hex(uint64_t value) {
    char text[24];
    // Upper-case hex with a 0x prefix; 255 gives "0xFF".
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

bool sheet_indices(const SheetPicture& picture, const TileFormat& format, const Palette& palette,
                   std::vector<uint8_t>* indices, std::string* error) {
    // Formats of 8 bits or more use PALETTE_COLOURS; below that the count is 2^bpp, so bpp 2
    // allows indices 0 to 3.
    const int colours = format.bpp >= 8 ? PALETTE_COLOURS : 1 << format.bpp;
    const size_t count = size_t(picture.width) * picture.height;
    std::vector<uint8_t> result(count);
    for (size_t i = 0; i < count; ++i) {
        if (picture.indexed) {
            if (picture.pixels[i] >= colours) {
                *error = pixel_name(i, picture.width) + " has index " +
                         std::to_string(picture.pixels[i]) + ": the format has " +
                         std::to_string(colours) + " colours (0 to " + std::to_string(colours - 1) +
                         ")";
                return false;
            }
            result[i] = picture.pixels[i];
            continue;
        }
        // RGB pictures store three bytes a pixel, so pixel i starts at byte 3 * i.
        const uint8_t* rgb = &picture.pixels[3 * i];
        int found = -1;
        // A linear search stops at the first matching entry, so a colour listed twice maps to the
        // lower index.
        for (int c = 0; c < colours && found < 0; ++c)
            if (std::memcmp(palette.rgb[c], rgb, 3) == 0) found = c;
        if (found < 0) {
            char colour[8];
            std::snprintf(colour, sizeof colour, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
            *error = pixel_name(i, picture.width) + " has the colour #" + colour +
                     ", which is not among the palette's first " + std::to_string(colours) +
                     " colours";
            return false;
        }
        result[i] = uint8_t(found);
    }
    // *indices changes only when every pixel fits.
    indices->swap(result);
    return true;
}

bool import_tile_sheet(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                       const TileFormat& format, uint64_t offset, uint8_t* rom, size_t rom_size,
                       std::string* error) {
    const TileSheetLayout layout = tile_sheet_layout(format);
    if (layout.row_bytes == 0 || indices.size() != size_t(width) * height) {
        *error = "the tile format cannot be encoded";
        return false;
    }
    // The sheet must be exactly TILE_AREA_WIDTH wide, the width the layout's column count was
    // derived from.
    if (width != uint32_t(TILE_AREA_WIDTH)) {
        *error = "the sheet is " + std::to_string(width) + " pixels wide: tile sheets are " +
                 std::to_string(TILE_AREA_WIDTH) + " wide";
        return false;
    }
    const uint32_t rows = height / uint32_t(format.height);
    // Zero rows, from a height below one tile, also fails here; the message then names pixel row
    // 0.
    if (height % uint32_t(format.height) != 0 || rows == 0) {
        *error = "pixel row " + std::to_string(rows * uint32_t(format.height)) +
                 " begins a row of tiles that the sheet's " + std::to_string(height) +
                 " pixel rows do not fill: tiles are " + std::to_string(format.height) +
                 " pixels high";
        return false;
    }
    if (offset >= rom_size) {
        *error =
            "offset " + hex(offset) + " is past the end of the image (" + hex(rom_size) + " bytes)";
        return false;
    }
    const uint64_t room = rom_size - offset;
    if (uint64_t(rows) * layout.row_bytes > room) {
        // Rows that fit whole are counted to name the first that does not. With 1000 bytes of room
        // and 512-byte rows, row 0 fits and row 1 would end at offset + 1024.
        const uint64_t first_row = room / layout.row_bytes;
        *error = "row of tiles " + std::to_string(first_row) + " (pixel rows " +
                 std::to_string(first_row * format.height) + " to " +
                 std::to_string((first_row + 1) * format.height - 1) + ") would end at " +
                 hex(offset + (first_row + 1) * layout.row_bytes) +
                 ", past the end of the image (" + hex(rom_size) + " bytes)";
        return false;
    }

    const uint32_t tile_size = tile_bytes(format);
    const size_t sheet_bytes = size_t(rows) * layout.row_bytes;
    std::vector<uint8_t> encoded(sheet_bytes);
    for (uint32_t r = 0; r < rows; ++r)
        for (int c = 0; c < layout.columns; ++c) {
            // Tile (r, c) starts at pixel row r * tile height and column c * tile width in a sheet
            // whose stride is width.
            const uint8_t* tile =
                indices.data() + (size_t(r) * format.height) * width + size_t(c) * format.width;
            // Tiles are stored in sheet order, tile r * columns + c at that index times tile_size.
            encode_tile(tile, width, format,
                        encoded.data() + (size_t(r) * layout.columns + c) * tile_size);
        }
    // Snes 4-plane tiles larger than 8x8 share bytes between rows, so not every picture can
    // be stored: the encoded bytes must decode to the sheet.
    std::vector<uint8_t> decoded;
    // Decoded from offset 0 of the encoded bytes alone, so decoded holds rows * row_pixels values,
    // the same count as indices.
    decode_tile_sheet(encoded.data(), encoded.size(), 0, format, rows, &decoded);
    for (size_t i = 0; i < decoded.size(); ++i)
        if (decoded[i] != indices[i]) {
            *error = pixel_name(i, width) + " would read back as " + std::to_string(decoded[i]) +
                     ", not " + std::to_string(indices[i]) +
                     ": in this format some bytes hold two rows of a tile, which must agree";
            return false;
        }
    // Reached only after every check, so on failure the ROM keeps its bytes.
    std::memcpy(rom + offset, encoded.data(), sheet_bytes);
    return true;
}
