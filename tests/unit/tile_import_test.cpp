/*
 * Tests tile sheet import. decode_tile_sheet draws ROM bytes as a sheet of palette indices, and
 * import_tile_sheet encodes such a sheet back into the ROM. When import refuses a sheet it reports
 * the first problem and leaves the ROM as it was. A round trip over every layout and size checks
 * that import exactly inverts decoding, a one-pixel edit checks where NES bits land, and a table
 * of bad sheets checks the error texts. sheet_indices, which maps an indexed or RGB picture to
 * indices within the format's colour count, is tested last.
 */
#include "tools/vandrel_tool/tile_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/noise.h"
#include "tools/vandrel_tool/tile_sheet.h"

namespace {

// Every layout the decoder draws, in every tile size.
std::vector<TileFormat> every_format() {
    // Twelve layouts at 8x8, each repeated below in four sizes, give 48 formats.
    const TileFormat layouts[] = {
        {1, 1, 0, 8, 8},
        {2, 0, 0, 8, 8},
        {2, 1, 0, 8, 8},
        {4, 0, 0, 8, 8},
        {4, 0, 1, 8, 8},
        {4, 1, 0, 8, 8},
        {8, 1, 0, 8, 8},
        {2, 0, 0, 8, 8, EXTRA_NES},
        {2, 1, 0, 8, 8, EXTRA_2BPP_REVERSED},
        {4, 1, 0, 8, 8, EXTRA_4BPP_REVERSED},
        {3, 0, 0, 8, 8, EXTRA_SNES_3BPP},
        {8, 0, 0, 8, 8, EXTRA_SNES_8BPP},
    };
    std::vector<TileFormat> formats;
    for (TileFormat format : layouts)
        for (int width : {8, 16})
            for (int height : {8, 16}) {
                format.width = width;
                format.height = height;
                formats.push_back(format);
            }
    return formats;
}

std::string describe(const TileFormat& f) {
    return "bpp " + std::to_string(f.bpp) + " packed " + std::to_string(f.packed) + " snes " +
           std::to_string(f.snes) + " extra " + std::to_string(f.extra) + " " +
           std::to_string(f.width) + "x" + std::to_string(f.height);
}

TEST(TileImport, ExportThenImportGivesTheSameBytesInEveryFormatAndSize) {
    for (const TileFormat& format : every_format()) {
        const TileSheetLayout layout = tile_sheet_layout(format);
        // Rows over more than one screen, from an odd offset, ending 3 bytes before the end.
        const uint32_t rows = uint32_t(layout.rows_per_screen) + 2, offset = 7;
        const std::vector<uint8_t> rom =
            noise(offset + size_t(rows) * layout.row_bytes + 3, 40 + format.bpp + format.extra);
        std::vector<uint8_t> sheet;
        ASSERT_TRUE(decode_tile_sheet(rom.data(), rom.size(), offset, format, rows, &sheet));

        std::vector<uint8_t> copy = rom;
        // Every byte the sheet covers is inverted, while the 7 bytes before it and the 3 after
        // stay as they were; import must rewrite each covered byte, and the final equality also
        // shows it wrote nothing outside.
        for (size_t i = offset; i < copy.size() - 3; ++i)
            copy[i] = uint8_t(~copy[i]);
        std::string error;
        // The sheet is TILE_AREA_WIDTH pixels wide and one tile height tall for each row of tiles.
        ASSERT_TRUE(import_tile_sheet(sheet, TILE_AREA_WIDTH, rows * uint32_t(format.height),
                                      format, offset, copy.data(), copy.size(), &error))
            << describe(format) << ": " << error;
        EXPECT_TRUE(copy == rom) << describe(format);
    }
}

TEST(TileImport, AnEditedGlyphLandsInItsTileOnly) {
    const TileFormat nes = {2, 0, 0, 8, 8, EXTRA_NES};
    std::vector<uint8_t> rom(4096, 0);
    std::vector<uint8_t> sheet;
    ASSERT_TRUE(decode_tile_sheet(rom.data(), rom.size(), 0, nes, 1, &sheet));
    // With TILE_AREA_WIDTH per pixel row, this index is row 1, column 10; tile 1's columns start
    // at 8, so this is its pixel 2, and the value 3 sets both bit planes.
    sheet[1 * TILE_AREA_WIDTH + 8 + 2] = 3; // tile 1, row 1, pixel 2
    std::string error;
    ASSERT_TRUE(
        import_tile_sheet(sheet, TILE_AREA_WIDTH, 8, nes, 0, rom.data(), rom.size(), &error));
    std::vector<uint8_t> expected(4096, 0);
    // An NES tile is 16 bytes, plane 0 then plane 1, one byte per pixel row with pixel 0 in the
    // top bit: tile 1 starts at 16, row 1 adds 1, and pixel 2 is 0x80 >> 2 = 0x20.
    expected[16 + 1] = 0x20;     // plane 0, row 1
    expected[16 + 8 + 1] = 0x20; // plane 1, row 1
    EXPECT_EQ(rom, expected);
}

// One refused import: the sheet's size and format, where it would go, and the text the error must
// contain.
struct BadSheet {
    const char* name;
    TileFormat format;
    uint32_t width, height;
    uint64_t offset;
    size_t rom_size;
    size_t bad_pixel; // where a value the sheet cannot hold is placed, or SIZE_MAX
    uint8_t bad_value;
    const char* message;
};

TEST(TileImport, RefusesSheetsThatDoNotFitNamingTheFirstOffence) {
    const TileFormat four = {4, 1, 0, 8, 8};
    const TileFormat snes_16 = {4, 0, 1, 16, 16};
    // For runs past the end, a 4bpp 8x8 tile is 32 bytes and a row holds 256 / 8 = 32 tiles, so a
    // row of tiles is 1024 bytes; from offset 1000, row 1 ends at 3048 = 0xBE8, beyond 3000 =
    // 0xBB8. An offset equal to the image size already counts as past the end. In the Snes case
    // the edited pixel is (3, 8), yet the error names (3, 4).
    const BadSheet cases[] = {
        {"too narrow", four, 255, 16, 0, 65536, SIZE_MAX, 0,
         "the sheet is 255 pixels wide: tile sheets are 256 wide"},
        {"partial row of tiles", four, 256, 20, 0, 65536, SIZE_MAX, 0,
         "pixel row 16 begins a row of tiles that the sheet's 20 pixel rows do not fill"},
        {"runs past the end", four, 256, 24, 1000, 3000, SIZE_MAX, 0,
         "row of tiles 1 (pixel rows 8 to 15) would end at 0xBE8, past the end of the image "
         "(0xBB8 bytes)"},
        {"offset past the end", four, 256, 8, 3000, 3000, SIZE_MAX, 0,
         "offset 0xBB8 is past the end of the image"},
        {"shared Snes bytes differ", snes_16, 256, 16, 0, 65536, 8 * 256 + 3, 1,
         "pixel (3, 4) would read back as 4, not 0"},
    };
    for (const BadSheet& c : cases) {
        std::vector<uint8_t> indices(size_t(c.width) * c.height, 0);
        if (c.bad_pixel != SIZE_MAX) indices[c.bad_pixel] = c.bad_value;
        std::vector<uint8_t> rom(c.rom_size, 0x5A);
        std::string error;
        EXPECT_FALSE(import_tile_sheet(indices, c.width, c.height, c.format, c.offset, rom.data(),
                                       rom.size(), &error))
            << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        // A refused import must leave every 0x5A byte as it was.
        EXPECT_EQ(rom, std::vector<uint8_t>(c.rom_size, 0x5A)) << c.name << " wrote the ROM";
    }
}

TEST(SheetIndices, IndexedPixelsMustBeBelowTheFormatsColours) {
    SheetPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.indexed = true;
    picture.pixels = {0, 1, 2, 3, 3, 2, 4, 0};
    const Palette palette = grey_palette(2);
    std::vector<uint8_t> indices;
    std::string error;
    // 2bpp allows indices 0 to 3; the 4 at flat index 6 is x 2, y 1 of the 4-wide picture. At 4bpp
    // the same pixels pass and are copied unchanged.
    EXPECT_FALSE(sheet_indices(picture, {2, 1, 0, 8, 8}, palette, &indices, &error));
    EXPECT_EQ(error, "pixel (2, 1) has index 4: the format has 4 colours (0 to 3)");
    ASSERT_TRUE(sheet_indices(picture, {4, 1, 0, 8, 8}, palette, &indices, &error)) << error;
    EXPECT_EQ(indices, picture.pixels);
}

TEST(SheetIndices, RgbPixelsAreLookedUpAmongTheFormatsColours) {
    Palette palette = {};
    // Red sits at entries 1 and 3, and #090909 at entry 4, past the four colours a 2bpp format
    // uses.
    const uint8_t colours[5][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {9, 9, 9}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            palette.rgb[i][c] = colours[i][c];
    SheetPicture picture;
    picture.width = 3;
    picture.height = 1;
    // Three RGB triples, green, red and black; each maps to the lowest palette entry with that
    // colour.
    picture.pixels = {0, 255, 0, 255, 0, 0, 0, 0, 0};
    std::vector<uint8_t> indices;
    std::string error;
    ASSERT_TRUE(sheet_indices(picture, {2, 1, 0, 8, 8}, palette, &indices, &error)) << error;
    EXPECT_EQ(indices, (std::vector<uint8_t>{2, 1, 0})); // the first red wins

    picture.pixels = {0, 0, 0, 9, 9, 9, 0, 0, 0}; // entry 4 lies beyond 2 bpp's four colours
    EXPECT_FALSE(sheet_indices(picture, {2, 1, 0, 8, 8}, palette, &indices, &error));
    EXPECT_EQ(error, "pixel (1, 0) has the colour #090909, which is not among the palette's "
                     "first 4 colours");
}

} // namespace
