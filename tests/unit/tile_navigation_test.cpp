/*
 * Tests how the tile viewer moves through an image. row_step and page_step give the byte distances
 * for a format, move_view applies one key press to a view offset while keeping it inside the
 * image, and clamp_view_on_entry pulls an offset back when the view is entered. format_offset_text
 * prints an offset, and build_tile_palette fills the 256 display colours. The move cases cover
 * both ends of the image, images smaller than a page, a depth raised on a large image, and offsets
 * up to 0xFFFFFFFF where 32-bit sums would wrap.
 */
#include "tileview/tile_navigation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TileFormat ONE_BIT = {1, 1, 0, 8, 8};
constexpr TileFormat EIGHT_BIT = {8, 1, 0, 8, 8};
constexpr TileFormat SNES_16X16 = {4, 0, 1, 16, 16};
constexpr uint32_t MEBIBYTE = 1048576;

// Formats into a 16-byte buffer, room for "$", eight hex digits and the terminator.
std::string offset_text(uint32_t view_offset) {
    char text[16];
    format_offset_text(text, sizeof text, view_offset);
    return text;
}

// The cases fit row = 32 * bpp * height bytes (1bpp 8 high: 256; 4bpp 16 high: 2048) and page =
// 7680 * bpp, which ignores height; width changes neither.
TEST(TileNavigation, StepsFollowDepthAndHeightOnly) {
    struct Case {
        TileFormat format;
        int32_t row, page;
    };
    const Case cases[] = {
        {{1, 1, 0, 8, 8}, 256, 7680},     {{2, 0, 0, 8, 8}, 512, 15360},
        {{4, 1, 0, 8, 8}, 1024, 30720},   {{8, 1, 0, 8, 8}, 2048, 61440},
        {{1, 1, 0, 16, 8}, 256, 7680},    {{1, 1, 0, 8, 16}, 512, 7680},
        {{4, 0, 1, 16, 16}, 2048, 30720}, {{8, 0, 0, 16, 16}, 4096, 61440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row_step(c.format), c.row) << c.format.bpp << " " << c.format.height;
        EXPECT_EQ(page_step(c.format), c.page) << c.format.bpp;
    }
}

struct MoveCase {
    const char* name;
    TileMove move;
    uint32_t from;
    uint32_t rom_size;
    TileFormat format;
    uint32_t expected;
};

// With ONE_BIT a row is 256 bytes and a page is 7680, so on 100000 bytes the last page starts at
// 100000 - 7680 = 92320, and forward moves stop there. The 5000-byte image is smaller than a page:
// a move ending beyond 5000 gives 0, while one landing exactly on 5000 is kept. At 8bpp the page
// is 61440, so on 1 MiB the limit becomes MEBIBYTE - 61440 and a view left beyond it is pulled
// back even by +1.
const MoveCase MOVE_CASES[] = {
    // name                                 move            from       rom     format  result
    {"Up from 100 stops at 0", MOVE_ROW_BACK, 100, 100000, ONE_BIT, 0},
    {"Up at 0", MOVE_ROW_BACK, 0, 100000, ONE_BIT, 0},
    {"PGUp at 0", MOVE_PAGE_BACK, 0, 100000, ONE_BIT, 0},
    {"-1 at 0", MOVE_BYTE_BACK, 0, 100000, ONE_BIT, 0},
    {"Up one row", MOVE_ROW_BACK, 1000, 100000, ONE_BIT, 744},
    {"PGUp one page", MOVE_PAGE_BACK, 10000, 100000, ONE_BIT, 2320},
    {"-1 one byte", MOVE_BYTE_BACK, 10000, 100000, ONE_BIT, 9999},
    {"Down one row", MOVE_ROW_ON, 1000, 100000, ONE_BIT, 1256},
    {"PGDn one page", MOVE_PAGE_ON, 1000, 100000, ONE_BIT, 8680},
    {"+1 one byte", MOVE_BYTE_ON, 1000, 100000, ONE_BIT, 1001},
    {"PGDn stops at the last page", MOVE_PAGE_ON, 90000, 100000, ONE_BIT, 92320},
    {"+1 at the last page stays", MOVE_BYTE_ON, 92320, 100000, ONE_BIT, 92320},
    {"Down at 8x16 uses the tall row", MOVE_ROW_ON, 0, 100000, {1, 1, 0, 8, 16}, 512},
    {"5000 bytes: PGDn from 0 passes the end", MOVE_PAGE_ON, 0, 5000, ONE_BIT, 0},
    {"5000 bytes: +1 at 5000 passes the end", MOVE_BYTE_ON, 5000, 5000, ONE_BIT, 0},
    {"5000 bytes: +1 may reach the end", MOVE_BYTE_ON, 4999, 5000, ONE_BIT, 5000},
    {"5000 bytes: Down from 0", MOVE_ROW_ON, 0, 5000, ONE_BIT, 256},
    {"1 MiB raised to 8 bpp: +1 pulls back", MOVE_BYTE_ON, MEBIBYTE - 7680, MEBIBYTE, EIGHT_BIT,
     MEBIBYTE - 61440},
    {"1 MiB raised to 8 bpp: Down pulls back", MOVE_ROW_ON, MEBIBYTE - 7680, MEBIBYTE, EIGHT_BIT,
     MEBIBYTE - 61440},
    {"Snes 16x16 page passes unseen bytes", MOVE_PAGE_ON, 0, MEBIBYTE, SNES_16X16, 30720},
    {"Snes 16x16 page back", MOVE_PAGE_BACK, 40000, MEBIBYTE, SNES_16X16, 9280},
    // Every offset of an image up to 4 GiB is reached, and no step wraps.
    {"forward past 2 GiB", MOVE_ROW_ON, 0x7FFFFFF0, 0xFFFFFFFFu, ONE_BIT, 0x800000F0},
    {"+1 across 2 GiB", MOVE_BYTE_ON, 0x7FFFFFFF, 0xFFFFFFFFu, ONE_BIT, 0x80000000u},
    {"PGDn near 4 GiB stops at the last page", MOVE_PAGE_ON, 0xFFFFF000u, 0xFFFFFFFFu, ONE_BIT,
     0xFFFFFFFFu - 7680},
    {"PGDn at 8 bpp to the last page", MOVE_PAGE_ON, 0xFFFF0000u, 0xFFFFFFFFu, EIGHT_BIT,
     0xFFFFFFFFu - 61440},
    {"Up above 2 GiB", MOVE_ROW_BACK, 0x80000010u, 0xFFFFFFFFu, ONE_BIT, 0x7FFFFF10},
    {"PGUp from the last page near 4 GiB", MOVE_PAGE_BACK, 0xFFFFFFFFu - 7680, 0xFFFFFFFFu, ONE_BIT,
     0xFFFFFFFFu - 15360},
    {"-1 at 3 GiB", MOVE_BYTE_BACK, 0xC0000000u, 0xFFFFFFFFu, ONE_BIT, 0xBFFFFFFFu},
};

// Near 4 GiB, 0xFFFFF000 + 7680 needs more than 32 bits; the expected 0xFFFFFFFF - 7680 shows the
// step is limited, not wrapped.
TEST(TileNavigation, EachMoveFollowsItsRule) {
    for (const MoveCase& c : MOVE_CASES)
        EXPECT_EQ(move_view(c.move, c.from, c.rom_size, c.format), c.expected) << c.name;
}

TEST(TileNavigation, PageDownRepeatedlyStopsAtTheLastPageThenEntryPullsBack) {
    // Twenty pages of 7680 would pass 100000, but the view stops at 92320, printed $0168A0; entry
    // then pulls it back to 100000 - 61440 = 38560, printed $0096A0.
    uint32_t view_offset = 0;
    for (int press = 0; press < 20; ++press)
        view_offset = move_view(MOVE_PAGE_ON, view_offset, 100000, ONE_BIT);
    EXPECT_EQ(view_offset, 100000 - 7680);
    EXPECT_EQ(offset_text(view_offset), "$0168A0");

    view_offset = clamp_view_on_entry(view_offset, 100000);
    EXPECT_EQ(view_offset, 100000 - 61440);
    EXPECT_EQ(offset_text(view_offset), "$0096A0");
}

TEST(TileNavigation, PageDownWalksAnImageOfAlmost4GiBToItsLastPageAndBack) {
    const uint32_t rom_size = 0xFFFFFFFFu;
    const uint32_t last_page = rom_size - 7680;
    uint32_t view_offset = 0;
    // Each press must move strictly forward, so a step that wraps or stalls below the last page
    // fails at once; over 559000 presses reach 0xFFFFFFFF - 7680 = 0xFFFFE1FF.
    while (view_offset < last_page) {
        const uint32_t next = move_view(MOVE_PAGE_ON, view_offset, rom_size, ONE_BIT);
        ASSERT_GT(next, view_offset) << "stuck or wrapped at " << view_offset;
        view_offset = next;
    }
    EXPECT_EQ(view_offset, last_page);
    EXPECT_EQ(move_view(MOVE_PAGE_ON, view_offset, rom_size, ONE_BIT), last_page);
    EXPECT_EQ(offset_text(view_offset), "$FFFFE1FF");
    // Paging back must also strictly decrease until it reaches 0, so the backward step cannot
    // stick above 0.
    while (view_offset > 0) {
        const uint32_t next = move_view(MOVE_PAGE_BACK, view_offset, rom_size, ONE_BIT);
        ASSERT_LT(next, view_offset);
        view_offset = next;
    }
}

TEST(TileNavigation, RaisedDepthOnAMebibyteComesBackOnPlusOne) {
    // On 1 MiB the last 1bpp page is 0x100000 - 0x1E00 = 0xFE200; +1 at 8bpp pulls it back to
    // 0x100000 - 0xF000 = 0xF1000.
    const uint32_t last_one_bit_page = MEBIBYTE - 7680;
    EXPECT_EQ(move_view(MOVE_PAGE_ON, last_one_bit_page - 100, MEBIBYTE, ONE_BIT),
              last_one_bit_page);
    const uint32_t pulled = move_view(MOVE_BYTE_ON, last_one_bit_page, MEBIBYTE, EIGHT_BIT);
    EXPECT_EQ(offset_text(pulled), "$0F1000");
}

TEST(TileNavigation, EntryClamp) {
    struct Case {
        uint32_t from;
        uint32_t rom_size;
        uint32_t expected;
    };
    // Entry clamps to rom_size - 61440, the 8bpp page, and takes no format: 92320 in 100000
    // becomes 38560. An image of exactly 61440 bytes clamps every offset to 0, while in a
    // 5000-byte image offsets up to 5000 are left alone.
    const Case cases[] = {
        // from      rom_size   result
        {0, 61440, 0},
        {100, 61440, 0},
        {61439, 61440, 0},
        {92320, 100000, 38560},
        {38560, 100000, 38560},
        {1000, 100000, 1000},
        {4000, 5000, 4000},
        {5000, 5000, 5000},
        {0, 5000, 0},
        {MEBIBYTE - 7680, MEBIBYTE, MEBIBYTE - 61440},
        {0x7FFFFFFF, 0x80000000u + 61440, 0x7FFFFFFF},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu - 61440},
        {0xC0000000u, 0xFFFFFFFFu, 0xC0000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_view_on_entry(c.from, c.rom_size), c.expected)
            << c.from << " in " << c.rom_size;
}

TEST(TileNavigation, OffsetTextHasAtLeastSixUpperCaseDigits) {
    // Below 0x1000000 the digits are zero-padded to six; larger offsets print all their digits, up
    // to eight.
    EXPECT_EQ(offset_text(0), "$000000");
    EXPECT_EQ(offset_text(255), "$0000FF");
    EXPECT_EQ(offset_text(0xABCDEF), "$ABCDEF");
    EXPECT_EQ(offset_text(0x1000000), "$1000000");
    EXPECT_EQ(offset_text(0x7FFFFFFF), "$7FFFFFFF");
    EXPECT_EQ(offset_text(0xFFFFFFFFu), "$FFFFFFFF");
}

TEST(TileNavigation, PaletteHoldsTheRampAndTheFiveUiColours) {
    // Components go up to 63. The ramp starts at entry 1 and moves by 4 per entry from (60, 60, 0)
    // to (0, 0, 60) at entry 16. It repeats every 16 entries, as 32 matching 16 shows, while
    // entries 23, 31 and 253 to 255 hold the UI colours in place of the ramp.
    uint8_t rgb[256][3] = {};
    build_tile_palette(rgb);
    struct Case {
        int index;
        uint8_t red, green, blue;
    };
    const Case cases[] = {
        // index red green blue
        {0, 0, 0, 0},                                            // black
        {1, 60, 60, 0},                                          // ramp starts at yellow
        {2, 56, 56, 4},    {16, 0, 0, 60},                       // ...and ends at blue
        {17, 60, 60, 0},                                         // then repeats
        {23, 15, 0, 0},                                          // dark red
        {31, 31, 3, 3},                                          // red
        {32, 0, 0, 60},    {253, 12, 12, 48}, {254, 63, 63, 31}, // light yellow
        {255, 63, 63, 63},                                       // white
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgb[c.index][0], c.red) << c.index;
        EXPECT_EQ(rgb[c.index][1], c.green) << c.index;
        EXPECT_EQ(rgb[c.index][2], c.blue) << c.index;
    }
}

} // namespace
