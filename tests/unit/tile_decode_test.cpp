/*
 * Checks decode_tiles, which draws a screen of tiles from a ROM buffer at an offset, along with
 * tile_bytes and encode_tile, its inverse. The screen is TILE_AREA_WIDTH by TILE_AREA_HEIGHT, 256
 * by 240 as the 7680-byte one-bit screen of 32 tiles a row shows. Hand-traced worked examples pin
 * single bits, and size tables fix the bytes per tile and per screen. An encoder written in the
 * test, and a plain re-reading of the extra console layouts, check every pixel. Other tests cover
 * offsets near and past the buffer end, where missing bytes read as 0, and settings that must be
 * refused without touching the pixels.
 */
#include "tileview/tile_decode.h"

#include <gtest/gtest.h>

#include "tests/unit/exact_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int AREA_PIXELS = TILE_AREA_WIDTH * TILE_AREA_HEIGHT;

// Formats by name; width x height as the tile format dialog writes them.
constexpr TileFormat ONE_BIT = {1, 1, 0, 8, 8};
// Fields in order: bits per pixel, packed (1) or planar (0), the Snes plane order, then tile width
// and height in pixels.
constexpr TileFormat TWO_PLANE = {2, 0, 0, 8, 8};
constexpr TileFormat TWO_PACKED = {2, 1, 0, 8, 8};
constexpr TileFormat FOUR_PLANE = {4, 0, 0, 8, 8};
constexpr TileFormat SNES = {4, 0, 1, 8, 8};
constexpr TileFormat FOUR_PACKED = {4, 1, 0, 8, 8};
constexpr TileFormat EIGHT_BIT = {8, 1, 0, 8, 8};

constexpr TileFormat LAYOUTS[] = {ONE_BIT, TWO_PLANE,   TWO_PACKED, FOUR_PLANE,
                                  SNES,    FOUR_PACKED, EIGHT_BIT};
// The four tile sizes tried with each layout; widths such as 12 or 32 are refused in a later test.
constexpr int SIZES[4][2] = {{8, 8}, {8, 16}, {16, 8}, {16, 16}};

TileFormat sized(TileFormat format, int width, int height) {
    format.width = width;
    format.height = height;
    return format;
}

std::string describe(const TileFormat& f) {
    return "bpp " + std::to_string(f.bpp) + " packed " + std::to_string(f.packed) + " snes " +
           std::to_string(f.snes) + " " + std::to_string(f.width) + "x" + std::to_string(f.height);
}

// 28 formats: each of the seven layouts at each of the four sizes.
std::vector<TileFormat> every_layout_and_size() {
    std::vector<TileFormat> formats;
    for (const TileFormat& layout : LAYOUTS)
        for (const auto& size : SIZES)
            formats.push_back(sized(layout, size[0], size[1]));
    return formats;
}

std::vector<uint8_t> decode_or_fail(const uint8_t* buffer, size_t length, uint32_t offset,
                                    const TileFormat& format) {
    // Pre-filled with 0xAA, which no pixel can reach at depths below 8 bits, so pixels that
    // decode_tiles never writes stand out.
    std::vector<uint8_t> pixels(AREA_PIXELS, 0xAA);
    EXPECT_EQ(decode_tiles(buffer, length, offset, format, pixels.data()), TILES_DRAWN)
        << describe(format);
    return pixels;
}

// A linear congruential step. The upper 16 bits are returned because the low bits of such a
// generator repeat quickly. The same seed gives the same bytes, so failures reproduce.
uint32_t pseudo_random(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

std::vector<uint8_t> random_bytes(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(pseudo_random(seed));
    return bytes;
}

// ---- The worked examples: bytes at the start of a zeroed ROM buffer, pixels expected ----

struct PixelCheck {
    int x, y; // in the tile area: screen x minus 64
    int value;
};

// A zeroed ROM with a few bytes set, the format to read it with, and the pixels to check; pixels
// not listed are not compared.
struct WorkedExample {
    const char* name;
    TileFormat format;
    std::vector<std::pair<int, uint8_t>> bytes; // offset, value
    std::vector<PixelCheck> pixels;
};

// Planar traces: 2-plane stores each row as plane 0 then plane 1, so byte 2 is row 1 plane 0.
// 4-plane uses four bytes a row, so bytes 0 and 3 at 0x80 give 1 + 8 = 9 at (0, 0), and byte 4 at
// 0x40 is pixel 1 of row 1. Packed 2-bit puts the left pixel in the top two bits: 0xE4 is 11 10 01
// 00, giving 3, 2, 1, 0.
const std::vector<WorkedExample>& worked_examples() {
    // Snes traces: planes 0 and 1 of row y are bytes 2y and 2y + 1, and planes 2 and 3 are bytes
    // 16 + 2y and 17 + 2y, 32 bytes a tile, so bytes 32 and 48 give tile 1 the value 1 + 4 = 5. At
    // 8x16 a tile is 48 bytes, and byte 16 is both row 0 plane 2 (value 4) and row 8 plane 0
    // (value 1). At 16x16 a tile is 2 x 32 + 16 = 80 bytes.
    static const std::vector<WorkedExample> examples = {
        {"1-bit rows",
         ONE_BIT,
         {{0, 0x80}, {1, 0x01}},
         {{0, 0, 1},
          {1, 0, 0},
          {2, 0, 0},
          {3, 0, 0},
          {4, 0, 0},
          {5, 0, 0},
          {6, 0, 0},
          {7, 0, 0},
          {0, 1, 0},
          {1, 1, 0},
          {6, 1, 0},
          {7, 1, 1}}},
        {"2-plane plane 0", TWO_PLANE, {{0, 0x80}, {1, 0x00}}, {{0, 0, 1}, {1, 0, 0}}},
        {"2-plane plane 1", TWO_PLANE, {{0, 0x00}, {1, 0x80}}, {{0, 0, 2}, {1, 0, 0}}},
        {"2-plane both planes", TWO_PLANE, {{0, 0x80}, {1, 0x80}}, {{0, 0, 3}}},
        {"2-plane byte 2 is row 1 plane 0", TWO_PLANE, {{2, 0x80}}, {{0, 0, 0}, {0, 1, 1}}},
        {"2-bit packed", TWO_PACKED, {{0, 0xE4}}, {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {3, 0, 0}}},
        {"2-bit packed second byte",
         TWO_PACKED,
         {{1, 0x1B}},
         {{3, 0, 0}, {4, 0, 0}, {5, 0, 1}, {6, 0, 2}, {7, 0, 3}}},
        {"4-plane", FOUR_PLANE, {{0, 0x80}, {3, 0x80}}, {{0, 0, 9}, {1, 0, 0}}},
        {"4-plane planes 1 and 2",
         FOUR_PLANE,
         {{1, 0x01}, {2, 0x01}, {4, 0x40}},
         {{7, 0, 6}, {1, 1, 1}}},
        {"4-bit packed", FOUR_PACKED, {{0, 0x1F}}, {{0, 0, 1}, {1, 0, 15}, {2, 0, 0}}},
        {"Snes plane 0", SNES, {{0, 0x80}}, {{0, 0, 1}}},
        {"Snes plane 1", SNES, {{1, 0x80}}, {{0, 0, 2}}},
        {"Snes plane 2 at byte 16", SNES, {{16, 0x80}}, {{0, 0, 4}}},
        {"Snes plane 3 at byte 17", SNES, {{17, 0x80}}, {{0, 0, 8}}},
        {"Snes row 1 at bytes 2, 3, 18, 19", SNES, {{2, 0x01}, {19, 0x01}}, {{7, 0, 0}, {7, 1, 9}}},
        {"Snes tile 1 begins at byte 32", SNES, {{32, 0x80}, {48, 0x80}}, {{8, 0, 5}, {0, 0, 0}}},
        {"Snes 8x16 tile 1 begins at byte 48",
         sized(SNES, 8, 16),
         {{48, 0x80}, {64, 0x80}},
         {{8, 0, 5}, {0, 0, 0}, {0, 8, 0}}},
        {"Snes 8x16 bytes 16..31 serve two rows",
         sized(SNES, 8, 16),
         {{16, 0x80}},
         {{0, 0, 4}, {0, 8, 1}}},
        {"Snes 16x16 tile 1 begins at byte 80",
         sized(SNES, 16, 16),
         {{80, 0x80}},
         {{16, 0, 1}, {0, 0, 0}}},
        {"8-bit 16x16 rows of 16 bytes",
         sized(EIGHT_BIT, 16, 16),
         {{0, 7}, {15, 9}, {16, 11}, {31, 13}, {256, 200}},
         {{0, 0, 7}, {15, 0, 9}, {0, 1, 11}, {15, 1, 13}, {16, 0, 200}}},
        {"1-bit 16x8 halves alternate",
         sized(ONE_BIT, 16, 8),
         {{1, 0x80}, {2, 0x80}, {16, 0x80}},
         {{8, 0, 1}, {0, 0, 0}, {0, 1, 1}, {16, 0, 1}}},
    };
    return examples;
}

void check_worked_example(const WorkedExample& example) {
    // 65536 zero bytes, more than any one screen needs (61440 at most), so every pixel the example
    // does not set reads 0 from real bytes.
    std::vector<uint8_t> rom(65536, 0);
    for (const auto& [offset, value] : example.bytes)
        rom[offset] = value;
    const std::vector<uint8_t> pixels = decode_or_fail(rom.data(), rom.size(), 0, example.format);
    for (const PixelCheck& check : example.pixels)
        EXPECT_EQ(pixels[check.y * TILE_AREA_WIDTH + check.x], check.value)
            << example.name << " at (" << check.x << ", " << check.y << ")";
}

TEST(DecodeTiles, WorkedExamplesGiveTheirPixels) {
    for (const WorkedExample& example : worked_examples())
        check_worked_example(example);
}

// ---- Tile sizes and the bytes of one screen ----

struct SizeCase {
    TileFormat format;
    uint32_t tile_bytes;
    uint32_t screen_bytes;
};

// Screen bytes are tile bytes times tiles on a screen: 960 tiles at 8x8, 480 at 8x16 or 16x8, 240
// at 16x16. So Snes 8x16 is 48 x 480 = 23040 and Snes 16x16 is 80 x 240 = 19200, below 4-plane
// because planes 2 and 3 share bytes.
const SizeCase SIZE_CASES[] = {
    // format                       tile screen
    {ONE_BIT, 8, 7680},
    {sized(ONE_BIT, 8, 16), 16, 7680},
    {sized(ONE_BIT, 16, 8), 16, 7680},
    {sized(ONE_BIT, 16, 16), 32, 7680},
    {TWO_PLANE, 16, 15360},
    {sized(TWO_PLANE, 16, 16), 64, 15360},
    {TWO_PACKED, 16, 15360},
    {sized(TWO_PACKED, 8, 16), 32, 15360},
    {FOUR_PLANE, 32, 30720},
    {sized(FOUR_PLANE, 16, 8), 64, 30720},
    {SNES, 32, 30720},
    {sized(SNES, 8, 16), 48, 23040},
    {sized(SNES, 16, 8), 48, 23040},
    {sized(SNES, 16, 16), 80, 19200},
    {FOUR_PACKED, 32, 30720},
    {sized(FOUR_PACKED, 16, 16), 128, 30720},
    {EIGHT_BIT, 64, 61440},
    {sized(EIGHT_BIT, 8, 16), 128, 61440},
    {sized(EIGHT_BIT, 16, 16), 256, 61440},
};

TEST(DecodeTiles, TileBytesFollowTheLayout) {
    for (const SizeCase& c : SIZE_CASES)
        EXPECT_EQ(tile_bytes(c.format), c.tile_bytes) << describe(c.format);
}

// A buffer of all-ones bytes exactly one screen long fills every pixel with the top value;
// one byte shorter, the byte read as 0 shows somewhere: the screen uses exactly that many bytes.
TEST(DecodeTiles, OneScreenShowsExactlyItsBytes) {
    for (const SizeCase& c : SIZE_CASES) {
        // The highest value at this depth, e.g. 15 at 4 bits; an all-0xFF buffer sets every bit of
        // every pixel.
        const int top = (1 << c.format.bpp) - 1;
        ExactBuffer whole = ExactBuffer::filled(c.screen_bytes, 0xFF);
        std::vector<uint8_t> pixels = decode_or_fail(whole.bytes.get(), whole.length, 0, c.format);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), top), AREA_PIXELS) << describe(c.format);

        ExactBuffer short_by_one = ExactBuffer::filled(c.screen_bytes - 1, 0xFF);
        pixels = decode_or_fail(short_by_one.bytes.get(), short_by_one.length, 0, c.format);
        // The missing last byte reads as 0, so at least one pixel drops below top.
        EXPECT_LT(std::count(pixels.begin(), pixels.end(), top), AREA_PIXELS) << describe(c.format);
        // The last byte is the top plane of the last group in the plane layouts.
        const bool planes = c.format.packed == 0 && (c.format.bpp == 2 || c.format.bpp == 4);
        // Worked: 4-plane 8x8 loses plane 3 of the last pixel, so 15 becomes 15 >> 1 = 7. In the
        // packed, 1-bit and 8-bit layouts the last byte holds every bit of the last pixel, which
        // therefore reads 0.
        EXPECT_EQ(pixels[AREA_PIXELS - 1], planes ? top >> 1 : 0) << describe(c.format);
    }
}

// ---- Round trip through an encoder of the test's own ----

// Asymmetric in x, y and within each tile, so a flip, swap or shift cannot pass.
int picture_value(int x, int y, int bpp) {
    // Masked to the depth. The x * y term and the per-tile terms (x >> 3, y >> 2) keep rows,
    // columns and tiles from repeating one another.
    return (x * 5 + y * 3 + (x >> 3) * 11 + (y >> 2) * 7 + x * y) & ((1 << bpp) - 1);
}

// In the Snes layout, planes 2 and 3 of group g are the bytes that hold planes 0 and 1 of
// group g + 8; only a picture where they agree can be stored.
void make_snes_storable(std::vector<int>& picture, const TileFormat& format) {
    const int groups_across = format.width / 8;
    // Groups are the 8-pixel row pieces of one tile, counted row by row: 8 at 8x8, 16 at 8x16 or
    // 16x8, 32 at 16x16. g stops at groups - 9 so that g + 8 exists. At 8x8 that is -1 and nothing
    // changes, since such a tile keeps planes 2 and 3 in bytes of its own.
    const int groups = groups_across * format.height;
    for (int ty = 0; ty < TILE_AREA_HEIGHT; ty += format.height)
        for (int tx = 0; tx < TILE_AREA_WIDTH; tx += format.width)
            for (int g = groups - 9; g >= 0; --g)
                for (int p = 0; p < 8; ++p) {
                    const int later = g + 8;
                    const int x = tx + (g % groups_across) * 8 + p;
                    const int y = ty + g / groups_across;
                    const int later_x = tx + (later % groups_across) * 8 + p;
                    const int later_y = ty + later / groups_across;
                    int& value = picture[y * TILE_AREA_WIDTH + x];
                    // Only bits 0 and 1 of any pixel are read and only bits 2 and 3 are written,
                    // so the result does not depend on the order in which groups are visited.
                    value = (value & 3) | ((picture[later_y * TILE_AREA_WIDTH + later_x] & 3) << 2);
                }
}

// Writes one byte of an encoding; a second write must agree with the first.
void put(std::vector<int>& bytes, size_t at, int value) {
    // -1 marks a byte not yet written. A second write with a different value means two pixels
    // claim one byte with different bits, which in a Snes tile larger than 8x8 shows that the
    // picture was not made storable.
    ASSERT_LT(at, bytes.size());
    if (bytes[at] >= 0) {
        ASSERT_EQ(bytes[at], value) << "conflicting byte " << at;
    }
    bytes[at] = value;
}

// Bit `plane` of each of eight pixels, the leftmost pixel in bit 7: values 1, 0, 0, 0, 0, 0, 0, 1
// give 0x81 for plane 0.
int plane_byte(const int* values, int plane) {
    int byte = 0;
    for (int p = 0; p < 8; ++p)
        byte |= ((values[p] >> plane) & 1) << (7 - p);
    return byte;
}

std::vector<uint8_t> encode_screen(const std::vector<int>& picture, const TileFormat& f) {
    // The Snes order applies only at four planes with packed 0 and snes exactly 1.
    const bool snes = f.bpp == 4 && f.packed == 0 && f.snes == 1;
    const size_t groups = size_t(f.width / 8 * f.height);
    // Snes uses two bytes a group for planes 0 and 1, plus 16 for planes 2 and 3 of the first
    // eight groups. Other layouts use bpp bytes a group, e.g. 4-plane 8x8 is 8 x 4 = 32.
    const size_t tile = snes ? 2 * groups + 16 : groups * f.bpp;
    const int tiles = (TILE_AREA_WIDTH / f.width) * (TILE_AREA_HEIGHT / f.height);
    // -1 marks unwritten bytes, so the check after the loops can show that every byte of the
    // screen came from some pixel.
    std::vector<int> bytes(tile * tiles, -1);
    int k = 0;
    for (int ty = 0; ty < TILE_AREA_HEIGHT; ty += f.height)
        for (int tx = 0; tx < TILE_AREA_WIDTH; tx += f.width, ++k) {
            const size_t base = k * tile;
            int g = 0;
            for (int y = ty; y < ty + f.height; ++y)
                for (int x = tx; x < tx + f.width; x += 8, ++g) {
                    const int* v = &picture[y * TILE_AREA_WIDTH + x];
                    if (f.bpp == 8) {
                        for (int p = 0; p < 8; ++p)
                            put(bytes, base + 8 * g + p, v[p]);
                    } else if (f.bpp == 1) {
                        put(bytes, base + g, plane_byte(v, 0));
                    } else if (snes) {
                        put(bytes, base + 2 * g, plane_byte(v, 0));
                        put(bytes, base + 2 * g + 1, plane_byte(v, 1));
                        put(bytes, base + 2 * g + 16, plane_byte(v, 2));
                        put(bytes, base + 2 * g + 17, plane_byte(v, 3));
                    } else if (f.packed == 0) {
                        // Planar: one byte per plane, with the planes of one group adjacent.
                        for (int plane = 0; plane < f.bpp; ++plane)
                            put(bytes, base + f.bpp * g + plane, plane_byte(v, plane));
                    } else if (f.bpp == 2) {
                        // Two bits a pixel, the left pixel in the top bits, four pixels a byte.
                        put(bytes, base + 2 * g, v[0] << 6 | v[1] << 4 | v[2] << 2 | v[3]);
                        put(bytes, base + 2 * g + 1, v[4] << 6 | v[5] << 4 | v[6] << 2 | v[7]);
                    } else {
                        // Four bits a pixel, the left pixel in the high half, two pixels a byte.
                        for (int j = 0; j < 4; ++j)
                            put(bytes, base + 4 * g + j, v[2 * j] << 4 | v[2 * j + 1]);
                    }
                }
        }
    std::vector<uint8_t> encoded(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_GE(bytes[i], 0) << describe(f) << " byte " << i << " never written";
        encoded[i] = static_cast<uint8_t>(bytes[i]);
    }
    return encoded;
}

TEST(DecodeTiles, EncodedPictureDecodesBackInEveryLayoutAndSize) {
    for (const TileFormat& format : every_layout_and_size()) {
        std::vector<int> picture(AREA_PIXELS);
        for (int y = 0; y < TILE_AREA_HEIGHT; ++y)
            for (int x = 0; x < TILE_AREA_WIDTH; ++x)
                picture[y * TILE_AREA_WIDTH + x] = picture_value(x, y, format.bpp);
        // The Snes picture is adjusted before encoding so that the shared bytes agree.
        if (format.bpp == 4 && format.packed == 0 && format.snes == 1)
            make_snes_storable(picture, format);
        const std::vector<uint8_t> encoded = encode_screen(picture, format);

        // Three bytes of other data before the screen: tiles need no alignment.
        constexpr uint32_t lead = 3;
        ExactBuffer rom = ExactBuffer::filled(lead + encoded.size(), 0x5A);
        std::memcpy(rom.bytes.get() + lead, encoded.data(), encoded.size());
        const std::vector<uint8_t> pixels =
            decode_or_fail(rom.bytes.get(), rom.length, lead, format);

        // At most five wrong pixels are reported per format, so one bad layout does not flood the
        // log.
        int wrong = 0;
        for (int i = 0; i < AREA_PIXELS && wrong < 5; ++i)
            if (pixels[i] != picture[i]) {
                ++wrong;
                ADD_FAILURE() << describe(format) << " pixel (" << i % TILE_AREA_WIDTH << ", "
                              << i / TILE_AREA_WIDTH << ") is " << int(pixels[i]) << ", drawn "
                              << picture[i];
            }
    }
}

// ---- Offsets and the ROM buffer ----

TEST(DecodeTiles, OffsetOneShiftsThePictureByOneByte) {
    // 70000 random bytes cover a full screen in any layout plus the offset of 1.
    const std::vector<uint8_t> rom = random_bytes(70000, 7);
    for (const TileFormat& format : every_layout_and_size()) {
        const std::vector<uint8_t> at_one = decode_or_fail(rom.data(), rom.size(), 1, format);
        const std::vector<uint8_t> shifted =
            decode_or_fail(rom.data() + 1, rom.size() - 1, 0, format);
        EXPECT_EQ(at_one, shifted) << describe(format);
        // With random data a one-byte shift must change the picture; equal results would mean the
        // offset was ignored.
        EXPECT_NE(at_one, decode_or_fail(rom.data(), rom.size(), 0, format)) << describe(format);
    }
}

TEST(DecodeTiles, ShortFileShowsItsBytesThenZeroRows) {
    std::vector<uint8_t> buffer(65536, 0);
    std::fill(buffer.begin(), buffer.begin() + 4096, 0xFF);
    const std::vector<uint8_t> pixels = decode_or_fail(buffer.data(), buffer.size(), 0, ONE_BIT);
    // 32 tiles a row of tiles: tiles 0..511 are the first 16 rows, 128 pixel rows.
    const auto split = pixels.begin() + 128 * TILE_AREA_WIDTH;
    EXPECT_EQ(std::count(pixels.begin(), split, 1), 128 * TILE_AREA_WIDTH);
    EXPECT_EQ(std::count(split, pixels.end(), 0), (TILE_AREA_HEIGHT - 128) * TILE_AREA_WIDTH);

    // From offset 4096 every byte read is one of the zeros after the 0xFF run.
    const std::vector<uint8_t> behind = decode_or_fail(buffer.data(), buffer.size(), 4096, ONE_BIT);
    EXPECT_EQ(std::count(behind.begin(), behind.end(), 0), AREA_PIXELS);
}

TEST(DecodeTiles, LastBytesOfAMebibyteAtEightBitsThenZero) {
    constexpr size_t rom_size = 1048576;
    ExactBuffer rom = ExactBuffer::filled(rom_size);
    for (size_t i = 0; i < rom_size; ++i)
        rom.bytes[i] = static_cast<uint8_t>(i % 251 + 1); // never 0
    // 7680 bytes are 120 tiles of 64 bytes at 8-bit 8x8, so tiles 0..119 come from the buffer and
    // the other 840 lie past its end.
    constexpr uint32_t offset = rom_size - 7680;
    const std::vector<uint8_t> pixels =
        decode_or_fail(rom.bytes.get(), rom_size, offset, EIGHT_BIT);
    for (int y = 0; y < TILE_AREA_HEIGHT; ++y)
        for (int x = 0; x < TILE_AREA_WIDTH; ++x) {
            const int k = (y / 8) * 32 + x / 8;
            // Tile k = (y / 8) * 32 + x / 8; within it the byte is row (y % 8) * 8 plus column x %
            // 8.
            const int expected = k < 120 ? rom.bytes[offset + k * 64 + (y % 8) * 8 + x % 8] : 0;
            ASSERT_EQ(pixels[y * TILE_AREA_WIDTH + x], expected) << "(" << x << ", " << y << ")";
        }
}

// Whatever the offset, only bytes inside the buffer are read and the rest count as 0.
TEST(DecodeTiles, OffsetsAtAndPastTheEndReadNothingOutside) {
    // Shorter than any screen, and longer than one, where a wrapped end would fit inside.
    for (const size_t length : {size_t{1000}, size_t{70000}}) {
        const std::vector<uint8_t> content = random_bytes(length, 99);
        ExactBuffer rom = ExactBuffer::filled(length);
        std::memcpy(rom.bytes.get(), content.data(), length);
        std::vector<uint8_t> padded(content);
        // The copy padded with 70000 zeros gives the picture the decoder must draw when bytes past
        // the real end count as 0.
        padded.resize(length + 70000, 0);

        const uint32_t end = static_cast<uint32_t>(length);
        // Offsets just inside, at and past the end, plus offsets where adding tile positions in 32
        // bits would wrap round.
        const uint32_t offsets[] = {end - 1, end, end + 1, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu};
        for (const TileFormat& format : every_layout_and_size())
            for (uint32_t offset : offsets) {
                const std::vector<uint8_t> pixels =
                    decode_or_fail(rom.bytes.get(), rom.length, offset, format);
                if (offset < end) {
                    EXPECT_EQ(pixels, decode_or_fail(padded.data(), padded.size(), offset, format))
                        << describe(format) << " offset " << offset;
                    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0), AREA_PIXELS);
                } else {
                    // A read position worked out in 32 bits would wrap round into the buffer.
                    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), AREA_PIXELS)
                        << describe(format) << " offset " << offset << " of " << length;
                }
            }
    }
}

TEST(DecodeTiles, EmptyBufferDrawsZeros) {
    // A null buffer of length 0 is accepted and still counts as drawn.
    const std::vector<uint8_t> pixels = decode_or_fail(nullptr, 0, 0, FOUR_PLANE);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), AREA_PIXELS);
}

// The look-ahead bytes 16 and 17 of a group fall past the buffer before its own bytes do.
TEST(DecodeTiles, SnesLookAheadPastTheBufferReadsZero) {
    ExactBuffer twenty = ExactBuffer::filled(20, 0xFF);
    std::vector<uint8_t> pixels = decode_or_fail(twenty.bytes.get(), twenty.length, 0, SNES);
    // Rows 0 and 1 find bytes 16..19; rows 2..7 have planes 0 and 1 only.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(pixels[y * TILE_AREA_WIDTH + 3], y < 2 ? 15 : 3) << "row " << y;
    // Pixel (0, 8) is in tile 32, the first of the second tile row, which would begin at byte
    // 1024, far past the 20 bytes.
    EXPECT_EQ(pixels[8 * TILE_AREA_WIDTH], 0);

    ExactBuffer rom = ExactBuffer::filled(4096, 0xFF);
    // Offset 4078 leaves 18 bytes: row 0 planes 0 and 1 at 4078 and 4079, and its planes 2 and 3
    // at 4078 + 16 and + 17, the last two bytes.
    pixels = decode_or_fail(rom.bytes.get(), rom.length, 4096 - 18, SNES);
    EXPECT_EQ(pixels[0], 15); // bytes 4078, 4079 and 4094, 4095
    // Rows 1..7 keep planes 0 and 1 (up to byte 4093); their planes 2 and 3 lie past the end.
    for (int y = 1; y < 8; ++y)
        EXPECT_EQ(pixels[y * TILE_AREA_WIDTH], 3) << "row " << y;
    EXPECT_EQ(pixels[8], 0); // tile 1 begins past the end
}

// ---- Settings the tile format dialog never sets ----

TEST(DecodeTiles, UnsupportedDepthLeavesPixelsUntouched) {
    const std::vector<uint8_t> rom = random_bytes(65536, 3);
    // Depths 0 and -1, and 3, 5 and 16 bits without an extra layout, are all refused.
    for (int bpp : {0, 3, 5, 16, -1}) {
        std::vector<uint8_t> pixels(AREA_PIXELS, 0xAA);
        // TILES_UNSUPPORTED_DEPTH is a result of its own, apart from TILES_NOT_DRAWN, which an
        // impossible family, order or size gives.
        EXPECT_EQ(decode_tiles(rom.data(), rom.size(), 0, {bpp, 1, 0, 8, 8}, pixels.data()),
                  TILES_UNSUPPORTED_DEPTH)
            << "bpp " << bpp;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAA), AREA_PIXELS);
    }
}

TEST(DecodeTiles, ImpossibleFamilyOrderOrSizeDrawsNothing) {
    const std::vector<uint8_t> rom = random_bytes(65536, 4);
    // packed outside 0 and 1 at 2 or 4 bits, snes outside 0 and 1 at four planes, a width of 12 or
    // 32, and a height of 0.
    const TileFormat impossible[] = {
        {2, 2, 0, 8, 8},  {2, -1, 0, 8, 8}, {4, 2, 0, 8, 8}, {4, 0, 2, 8, 8},
        {4, 0, -1, 8, 8}, {1, 1, 0, 12, 8}, {8, 1, 0, 8, 0}, {2, 1, 0, 32, 8},
    };
    for (const TileFormat& format : impossible) {
        std::vector<uint8_t> pixels(AREA_PIXELS, 0xAA);
        EXPECT_EQ(decode_tiles(rom.data(), rom.size(), 0, format, pixels.data()), TILES_NOT_DRAWN)
            << describe(format);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAA), AREA_PIXELS);
    }
}

// The family matters only at 2 and 4 bits per pixel, the order only at 4 planes.
TEST(DecodeTiles, FamilyAndOrderMatterOnlyWhereTheyApply) {
    const std::vector<uint8_t> rom = random_bytes(65536, 5);
    auto decode = [&](int bpp, int packed, int snes) {
        return decode_or_fail(rom.data(), rom.size(), 0, {bpp, packed, snes, 8, 8});
    };
    for (int bpp : {1, 8}) {
        // At 1 and 8 bits the packed and snes settings are ignored, even values such as 7 and 9
        // that would be refused at 2 or 4 bits.
        EXPECT_EQ(decode(bpp, 0, 0), decode(bpp, 1, 0)) << bpp;
        EXPECT_EQ(decode(bpp, 1, 1), decode(bpp, 7, 9)) << bpp;
    }
    // At 2 bits only packed matters. At 4 bits snes changes planar reading but not packed reading,
    // whatever its value.
    EXPECT_NE(decode(2, 0, 0), decode(2, 1, 0));
    EXPECT_EQ(decode(2, 0, 0), decode(2, 0, 1));
    EXPECT_EQ(decode(2, 1, 0), decode(2, 1, 1));
    EXPECT_NE(decode(4, 0, 0), decode(4, 0, 1));
    EXPECT_EQ(decode(4, 1, 0), decode(4, 1, 1));
    EXPECT_EQ(decode(4, 1, 0), decode(4, 1, 5));
}

// ---- The extra layouts: each tile built from 8x8 tiles left to right, top to bottom ----

constexpr TileFormat NES = {2, 0, 0, 8, 8, EXTRA_NES};
constexpr TileFormat TWO_REVERSED = {2, 1, 0, 8, 8, EXTRA_2BPP_REVERSED};
constexpr TileFormat FOUR_REVERSED = {4, 1, 0, 8, 8, EXTRA_4BPP_REVERSED};
constexpr TileFormat SNES_3BPP = {3, 0, 0, 8, 8, EXTRA_SNES_3BPP};
constexpr TileFormat SNES_8BPP = {8, 0, 0, 8, 8, EXTRA_SNES_8BPP};
// The five extra layouts at 8x8. The sixth TileFormat field selects the layout, and bpp must equal
// extra_layout_depth of it.
constexpr TileFormat EXTRA_FORMATS[] = {NES, TWO_REVERSED, FOUR_REVERSED, SNES_3BPP, SNES_8BPP};

std::string describe_extra(const TileFormat& f) {
    return describe(f) + " extra " + std::to_string(f.extra);
}

int bit_of(uint8_t byte, int n) {
    return (byte >> n) & 1;
}

// Pixel (x, y) of one 8x8 tile whose bytes begin at t, read straight from the descriptions
// of the console formats.
int plain_extra_pixel(int extra, const uint8_t* t, int x, int y) {
    switch (extra) {
    case EXTRA_NES: // bytes 0-7 plane 0 rows, bytes 8-15 plane 1 rows; bit 7 the left pixel
        return bit_of(t[y], 7 - x) | bit_of(t[8 + y], 7 - x) << 1;
    case EXTRA_2BPP_REVERSED: // two bytes a row, the lowest bits the leftmost pixel
        return (t[2 * y + x / 4] >> (2 * (x % 4))) & 3;
    case EXTRA_4BPP_REVERSED: // four bytes a row, the low half the left pixel
        return (t[4 * y + x / 2] >> (4 * (x % 2))) & 15;
    case EXTRA_SNES_3BPP: // rows of planes 0 and 1 alternating, then one plane-2 byte a row
        return bit_of(t[2 * y], 7 - x) | bit_of(t[2 * y + 1], 7 - x) << 1 |
               bit_of(t[16 + y], 7 - x) << 2;
    case EXTRA_SNES_8BPP: { // four 16-byte groups of row-interleaved plane pairs
        int value = 0;
        for (int pair = 0; pair < 4; ++pair)
            value |= bit_of(t[16 * pair + 2 * y], 7 - x) << (2 * pair) |
                     bit_of(t[16 * pair + 2 * y + 1], 7 - x) << (2 * pair + 1);
        return value;
    }
    default:
        // Unknown layouts give -1, which no decoded pixel can equal, so a layout missing here
        // fails the comparison.
        return -1;
    }
}

// Bytes of one 8x8 tile, indexed by the extra value, the first entry 0. Snes 3bpp is 16 bytes for
// planes 0 and 1 plus 8 for plane 2, and Snes 8bpp is four 16-byte plane pairs.
constexpr int EXTRA_8X8_BYTES[EXTRA_LAYOUT_COUNT] = {0, 16, 16, 32, 24, 64};

// Pixel (x, y) of the tile area decoded from offset, bytes past the buffer read as 0.
int plain_extra_screen_pixel(const std::vector<uint8_t>& rom, uint32_t offset, const TileFormat& f,
                             int x, int y) {
    const int small = EXTRA_8X8_BYTES[f.extra];
    // A larger tile is its 8x8 tiles back to back: 16x16 NES is 16 x 2 x 2 = 64 bytes.
    const int tile_size = small * (f.width / 8) * (f.height / 8);
    const int columns = TILE_AREA_WIDTH / f.width;
    const int tile = (y / f.height) * columns + x / f.width;
    const int in_x = x % f.width, in_y = y % f.height;
    // sub numbers the 8x8 pieces row by row, so in a 16x16 tile the lower-left piece is 2.
    const int sub = (in_y / 8) * (f.width / 8) + in_x / 8;
    // Summed in size_t, so the position is not limited to 32 bits.
    const size_t start = size_t(offset) + size_t(tile) * tile_size + size_t(sub) * small;
    // 64 bytes is the largest 8x8 tile here; bytes past the buffer stay 0.
    uint8_t t[64] = {};
    for (int i = 0; i < small; ++i)
        if (start + i < rom.size()) t[i] = rom[start + i];
    return plain_extra_pixel(f.extra, t, in_x % 8, in_y % 8);
}

TEST(ExtraLayouts, EveryPixelMatchesThePlainReading) {
    const std::vector<uint8_t> rom = random_bytes(70000, 21);
    // Offsets 0, an unaligned 5, and 69000, where only 1000 bytes remain, so most tiles read past
    // the end.
    for (const TileFormat& layout : EXTRA_FORMATS)
        for (const auto& size : SIZES)
            for (uint32_t offset : {0u, 5u, 69000u}) {
                const TileFormat format = sized(layout, size[0], size[1]);
                const std::vector<uint8_t> pixels =
                    decode_or_fail(rom.data(), rom.size(), offset, format);
                int wrong = 0;
                for (int y = 0; y < TILE_AREA_HEIGHT && wrong < 5; ++y)
                    for (int x = 0; x < TILE_AREA_WIDTH && wrong < 5; ++x) {
                        const int expected = plain_extra_screen_pixel(rom, offset, format, x, y);
                        if (pixels[y * TILE_AREA_WIDTH + x] == expected) continue;
                        ++wrong;
                        ADD_FAILURE()
                            << describe_extra(format) << " offset " << offset << " pixel (" << x
                            << ", " << y << ") is " << int(pixels[y * TILE_AREA_WIDTH + x])
                            << ", expected " << expected;
                    }
            }
}

// NES 8x16 tiles are 32 bytes: bytes 16 and 24 are the lower 8x8 piece, giving 3 at (0, 8), and
// byte 32 starts tile 1, its bit 0 landing at (15, 0).
TEST(ExtraLayouts, WorkedExamplesGiveTheirPixels) {
    // Traced: NES bytes 0 and 8 at 0x80 and 0xC0 give 3 at (0, 0) and 2 at (1, 0), and byte 15 is
    // plane 1 of row 7. 2bpp reversed 0xE4 reads from the low bits: 0, 1, 2, 3. 4bpp reversed 0x1F
    // gives 15 then 1, and byte 3 at 0x20 puts 2 in pixel 7. Snes 3bpp byte 17 is plane 2 of row
    // 1, value 4. Snes 8bpp bytes 48 and 49 are planes 6 and 7 of row 0, 64 + 128 = 192.
    const WorkedExample examples[] = {
        {"NES planes 8 bytes apart",
         NES,
         {{0, 0x80}, {8, 0xC0}, {15, 0x01}},
         {{0, 0, 3}, {1, 0, 2}, {2, 0, 0}, {7, 7, 2}, {8, 0, 0}}},
        {"NES 8x16 is two 8x8 tiles",
         sized(NES, 8, 16),
         {{16, 0x80}, {24, 0x80}, {32, 0x01}},
         {{0, 8, 3}, {0, 0, 0}, {15, 0, 1}}},
        {"2bpp reversed",
         TWO_REVERSED,
         {{0, 0xE4}, {1, 0x01}},
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 1}, {5, 0, 0}}},
        {"4bpp reversed",
         FOUR_REVERSED,
         {{0, 0x1F}, {3, 0x20}},
         {{0, 0, 15}, {1, 0, 1}, {6, 0, 0}, {7, 0, 2}}},
        {"4bpp reversed 16x8: right half is the next 8x8 tile",
         sized(FOUR_REVERSED, 16, 8),
         {{32, 0x0C}},
         {{8, 0, 12}, {0, 1, 0}}},
        {"Snes 3bpp plane 2 one byte a row",
         SNES_3BPP,
         {{0, 0x80}, {17, 0x80}, {23, 0x01}},
         {{0, 0, 1}, {0, 1, 4}, {7, 7, 4}, {8, 0, 0}}},
        {"Snes 8bpp planes 6 and 7",
         SNES_8BPP,
         {{48, 0x80}, {49, 0x80}, {1, 0x01}},
         {{0, 0, 192}, {7, 0, 2}, {8, 0, 0}}},
    };
    for (const WorkedExample& example : examples)
        check_worked_example(example);
}

TEST(ExtraLayouts, TileBytesAreTheirEightByEightTilesTimesTheirCount) {
    // 16x16 Snes 8bpp, for example, is 64 x 2 x 2 = 256 bytes.
    for (const TileFormat& layout : EXTRA_FORMATS)
        for (const auto& size : SIZES)
            EXPECT_EQ(tile_bytes(sized(layout, size[0], size[1])),
                      uint32_t(EXTRA_8X8_BYTES[layout.extra] * size[0] / 8 * size[1] / 8))
                << describe_extra(layout);
}

TEST(ExtraLayouts, DepthMustMatchAndUnknownLayoutsDrawNothing) {
    const std::vector<uint8_t> rom = random_bytes(65536, 22);
    // A depth wrong for the layout, extra values out of range on either side, and a width of 12.
    const TileFormat impossible[] = {
        {4, 0, 0, 8, 8, EXTRA_NES},
        {2, 1, 0, 8, 8, EXTRA_4BPP_REVERSED},
        {4, 0, 0, 8, 8, EXTRA_SNES_3BPP},
        {3, 0, 0, 8, 8, EXTRA_LAYOUT_COUNT},
        {2, 0, 0, 8, 8, -1},
        {2, 0, 0, 12, 8, EXTRA_NES},
    };
    for (const TileFormat& format : impossible) {
        std::vector<uint8_t> pixels(AREA_PIXELS, 0xAA);
        EXPECT_EQ(decode_tiles(rom.data(), rom.size(), 0, format, pixels.data()), TILES_NOT_DRAWN)
            << describe_extra(format);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAA), AREA_PIXELS);
        EXPECT_EQ(tile_bytes(format), 0u);
        uint8_t out[4] = {1, 2, 3, 4};
        // encode_tile refuses the same formats and leaves its output untouched; its input is just
        // the 0xAA pixels.
        EXPECT_FALSE(encode_tile(pixels.data(), TILE_AREA_WIDTH, format, out));
        EXPECT_EQ(out[0], 1);
    }
    // extra_layout_depth gives the bits per pixel of a layout, and 0 for no layout or one out of
    // range.
    EXPECT_EQ(extra_layout_depth(EXTRA_NONE), 0);
    EXPECT_EQ(extra_layout_depth(EXTRA_SNES_3BPP), 3);
    EXPECT_EQ(extra_layout_depth(EXTRA_LAYOUT_COUNT), 0);
}

// ---- The encoder, the decoder's inverse, in every layout and size ----

std::vector<TileFormat> every_format_and_size() {
    std::vector<TileFormat> formats = every_layout_and_size();
    for (const TileFormat& layout : EXTRA_FORMATS)
        for (const auto& size : SIZES)
            formats.push_back(sized(layout, size[0], size[1]));
    return formats;
}

// Each tile of the decoded screen encoded back in place.
std::vector<uint8_t> encode_decoded_screen(const std::vector<uint8_t>& pixels,
                                           const TileFormat& f) {
    // Tiles are placed in the bytes in the order the decoder reads them, each in its own
    // tile_bytes slot.
    const uint32_t size = tile_bytes(f);
    const int columns = TILE_AREA_WIDTH / f.width, rows = TILE_AREA_HEIGHT / f.height;
    // 0xEE marks bytes before encode_tile writes them, so a byte never written shows as 0xEE
    // rather than as zero.
    std::vector<uint8_t> bytes(size_t(size) * columns * rows, 0xEE);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Each tile starts at its top-left pixel; encode_tile steps down rows by
            // TILE_AREA_WIDTH.
            const uint8_t* tile = pixels.data() + r * f.height * TILE_AREA_WIDTH + c * f.width;
            EXPECT_TRUE(encode_tile(tile, TILE_AREA_WIDTH, f,
                                    bytes.data() + size_t(r * columns + c) * size));
        }
    return bytes;
}

TEST(EncodeTile, RandomBytesDecodedAndEncodedComeBackByteForByte) {
    for (const TileFormat& format : every_format_and_size()) {
        // Exactly one screen of bytes, so every byte of rom is decoded and must come back
        // unchanged.
        const size_t screen = size_t(tile_bytes(format)) * (TILE_AREA_WIDTH / format.width) *
                              (TILE_AREA_HEIGHT / format.height);
        // Seeds differ by depth and layout, so the formats are not all checked against the same
        // bytes.
        const std::vector<uint8_t> rom = random_bytes(screen, 23 + format.bpp * 31 + format.extra);
        const std::vector<uint8_t> pixels = decode_or_fail(rom.data(), rom.size(), 0, format);
        const std::vector<uint8_t> bytes = encode_decoded_screen(pixels, format);
        // std::mismatch finds the first differing byte; bytes and rom have the same length.
        const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), rom.begin());
        EXPECT_TRUE(mismatch.first == bytes.end())
            << describe_extra(format) << " byte " << (mismatch.first - bytes.begin());
    }
}

TEST(EncodeTile, RandomPixelsEncodedAndDecodedComeBack) {
    for (const TileFormat& format : every_format_and_size()) {
        // Bytes 16 .. B-17 of a larger Snes 4-plane tile serve two rows: not every picture fits.
        const bool snes_shared = format.extra == EXTRA_NONE && format.bpp == 4 &&
                                 format.packed == 0 && format.snes == 1 &&
                                 (format.width != 8 || format.height != 8);
        if (snes_shared) continue;
        std::vector<uint8_t> picture = random_bytes(AREA_PIXELS, 24 + format.width + format.extra);
        // Values are masked to the depth, since only those bits can be stored.
        for (uint8_t& value : picture)
            value = uint8_t(value & ((1 << format.bpp) - 1));
        const std::vector<uint8_t> bytes = encode_decoded_screen(picture, format);
        EXPECT_EQ(decode_or_fail(bytes.data(), bytes.size(), 0, format), picture)
            << describe_extra(format);
    }
}

TEST(EncodeTile, KeepsOnlyTheLowBitsOfEachValue) {
    // Only the first two pixels are nonzero; the rest of the tile is 0.
    const uint8_t pixels[64] = {0xFF, 0x12};
    uint8_t bytes[16];
    // In NES, plane 0 of row 0 is byte 0 and plane 1 of row 0 is byte 8.
    ASSERT_TRUE(encode_tile(pixels, 8, NES, bytes));
    EXPECT_EQ(bytes[0], 0x80); // 0xFF -> 3 (plane 0 and 1), 0x12 -> 2 (plane 1 only)
    EXPECT_EQ(bytes[8], 0xC0);
}

} // namespace
