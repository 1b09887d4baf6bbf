// The tile decoder with any format settings, valid or not, from any offset up to 0xFFFFFFFF,
// held pixel by pixel against a plain reading of the seven layouts and the five extra ones;
// every screen drawn is encoded back tile by tile and must decode to the same pixels.
//
// Input: the five format fields, a mode byte (its bits 3..5 the extra layout, 6 and 7 being
// out of range), a length for a stretched image, the offset's operand (four bytes), then the
// image or the pattern it is stretched from.
#include "tileview/tile_decode.h"

#include "fuzz_support.h"
#include "rom/rom_loader.h"

namespace {

constexpr size_t AREA_PIXELS = size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT;
constexpr uint8_t UNWRITTEN = 0xEE;

// A byte below 0x80 gives a small value (0..31, where every valid setting lies); any other
// is followed by four bytes taken as the value itself.
int32_t field_from(FuzzReader& input) {
    uint8_t first = input.take_u8();
    if (first < 0x80) return first & 0x1F;
    return int32_t(input.take_u32());
}

// The mode byte: bits 0..2 choose how the offset is made, bits 3..5 the extra layout, the
// top bits the buffer.
enum OffsetMode {
    OFFSET_RAW,         // any 32-bit value
    OFFSET_SCREEN_ENDS, // the screen's last byte lands -128..127 bytes from the buffer's end
    OFFSET_BEFORE_END,  // buffer length minus 0..65535, wrapping below 0 to near 0xFFFFFFFF
    OFFSET_AT_OR_PAST,  // buffer length plus 0..255
    OFFSET_NEAR_START,  // 0..65535
    OFFSET_MODES,
};
constexpr uint8_t STRETCHED = 0x40; // the image is the pattern repeated to a chosen length
constexpr uint8_t AS_LOADED = 0x80; // the image in a 64 KiB zero-filled buffer

uint32_t offset_from(FuzzReader& input, uint8_t mode, size_t buffer_length, uint64_t screen) {
    switch (mode % 8 % OFFSET_MODES) {
    case OFFSET_RAW:
        return input.take_u32();
    case OFFSET_SCREEN_ENDS:
        return uint32_t(buffer_length - screen + int8_t(input.take_u8()));
    case OFFSET_BEFORE_END:
        return uint32_t(buffer_length) - input.take_u16();
    case OFFSET_AT_OR_PAST:
        return uint32_t(buffer_length) + input.take_u8();
    default:
        return input.take_u16();
    }
}

// Up to two screens of 8 bits per pixel, so an exact buffer can be longer than any screen.
constexpr size_t LONGEST_STRETCH = 2 * AREA_PIXELS;

// The pattern repeated, each byte mixed with its position so repeats differ.
void fill_stretched(uint8_t* image, size_t length, const uint8_t* pattern, size_t pattern_length) {
    for (size_t i = 0; i < length; i++) {
        uint8_t mixed = uint8_t((uint32_t(i) * 0x9E3779B1u) >> 24);
        image[i] = uint8_t((pattern_length ? pattern[i % pattern_length] : 0) ^ mixed);
    }
}

enum ReferenceLayout { ONE_BIT, TWO_PLANE, TWO_PACKED, FOUR_PLANE, SNES, FOUR_PACKED, EIGHT_BIT };

// False for settings that draw nothing; the depth is known to be 1, 2, 4 or 8.
bool reference_layout(const TileFormat& f, ReferenceLayout* layout) {
    const bool family = f.packed == 0 || f.packed == 1;
    const bool order = f.snes == 0 || f.snes == 1;
    if ((f.width != 8 && f.width != 16) || (f.height != 8 && f.height != 16)) return false;
    switch (f.bpp) {
    case 1:
        *layout = ONE_BIT;
        return true;
    case 2:
        *layout = f.packed ? TWO_PACKED : TWO_PLANE;
        return family;
    case 4:
        *layout = f.packed == 1 ? FOUR_PACKED : f.snes == 1 ? SNES : FOUR_PLANE;
        return family && (f.packed == 1 || order);
    default:
        *layout = EIGHT_BIT;
        return true;
    }
}

// Bytes per tile: groups of 8 pixels times the group's bytes, and the Snes layout's 16 more.
uint32_t reference_tile_bytes(ReferenceLayout layout, int width, int height) {
    const uint32_t groups = uint32_t(width / 8 * height);
    static const uint32_t GROUP_BYTES[] = {1, 2, 2, 4, 2, 4, 8};
    return groups * GROUP_BYTES[layout] + (layout == SNES ? 16 : 0);
}

struct Source {
    const uint8_t* data;
    size_t length;
    int byte(uint64_t position) const { return position < length ? data[position] : 0; }
};

int bit(int byte, int n) {
    return (byte >> n) & 1;
}

// The extra layouts: 8x8 tiles of these bytes, larger tiles made of them in raster order.
int extra_depth(int extra) {
    static const int DEPTH[] = {0, 2, 2, 4, 3, 8};
    return extra >= 1 && extra <= 5 ? DEPTH[extra] : 0;
}

int extra_small_tile_bytes(int extra) {
    return extra_depth(extra) * 8;
}

int reference_extra_pixel(const Source& source, uint32_t offset, const TileFormat& f, int x,
                          int y) {
    const int small = extra_small_tile_bytes(f.extra);
    const uint64_t tile = uint64_t(y / f.height) * (TILE_AREA_WIDTH / f.width) + x / f.width;
    const int sub = (y % f.height / 8) * (f.width / 8) + x % f.width / 8;
    const uint64_t t = offset + (tile * (f.width / 8) * (f.height / 8) + sub) * small;
    const int row = y % 8, p = x % 8, n = 7 - p;
    switch (f.extra) {
    case EXTRA_NES:
        return bit(source.byte(t + row), n) | bit(source.byte(t + 8 + row), n) << 1;
    case EXTRA_2BPP_REVERSED:
        return (source.byte(t + 2 * row + p / 4) >> (2 * (p % 4))) & 3;
    case EXTRA_4BPP_REVERSED:
        return (source.byte(t + 4 * row + p / 2) >> (4 * (p % 2))) & 15;
    case EXTRA_SNES_3BPP:
        return bit(source.byte(t + 2 * row), n) | bit(source.byte(t + 2 * row + 1), n) << 1 |
               bit(source.byte(t + 16 + row), n) << 2;
    default: { // EXTRA_SNES_8BPP
        int value = 0;
        for (int plane = 0; plane < 8; ++plane)
            value |= bit(source.byte(t + 16 * (plane / 2) + 2 * row + plane % 2), n) << plane;
        return value;
    }
    }
}

// Pixel (x, y) of the tile area, worked out on its own from where its tile starts.
int reference_pixel(const Source& source, uint32_t offset, const TileFormat& f,
                    ReferenceLayout layout, int x, int y) {
    const int columns = TILE_AREA_WIDTH / f.width;
    const uint64_t tile = uint64_t(y / f.height) * columns + x / f.width;
    const uint64_t start = offset + tile * reference_tile_bytes(layout, f.width, f.height);
    const int row = y % f.height, column = x % f.width;
    if (layout == EIGHT_BIT) return source.byte(start + uint64_t(row) * f.width + column);
    const uint64_t group = uint64_t(row) * (f.width / 8) + column / 8;
    const int p = column % 8, n = 7 - p;
    switch (layout) {
    case ONE_BIT:
        return bit(source.byte(start + group), n);
    case TWO_PLANE:
        return bit(source.byte(start + 2 * group), n) |
               (bit(source.byte(start + 2 * group + 1), n) << 1);
    case TWO_PACKED:
        return (source.byte(start + 2 * group + p / 4) >> (6 - 2 * (p % 4))) & 3;
    case FOUR_PLANE:
        return bit(source.byte(start + 4 * group), n) |
               (bit(source.byte(start + 4 * group + 1), n) << 1) |
               (bit(source.byte(start + 4 * group + 2), n) << 2) |
               (bit(source.byte(start + 4 * group + 3), n) << 3);
    case SNES:
        return bit(source.byte(start + 2 * group), n) |
               (bit(source.byte(start + 2 * group + 1), n) << 1) |
               (bit(source.byte(start + 2 * group + 16), n) << 2) |
               (bit(source.byte(start + 2 * group + 17), n) << 3);
    case FOUR_PACKED: {
        int byte = source.byte(start + 4 * group + p / 2);
        return p % 2 ? byte & 15 : byte >> 4;
    }
    default:
        return -1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader input(data, size);
    TileFormat format;
    format.bpp = field_from(input);
    format.packed = field_from(input);
    format.snes = field_from(input);
    format.width = field_from(input);
    format.height = field_from(input);
    const uint8_t mode = input.take_u8();
    format.extra = (mode >> 3) & 7;
    const uint32_t stretch = input.take_u24();
    // The offset's operand: read once the buffer's length is known.
    FuzzReader operand = input;
    input.skip(4);
    const size_t image_length =
        (mode & STRETCHED) ? stretch % (LONGEST_STRETCH + 1) : input.rest_size();
    const size_t length =
        (mode & AS_LOADED) ? rom_buffer_length(uint32_t(image_length)) : image_length;
    ExactBuffer buffer(length);
    memset(buffer.data(), 0, length);
    if (mode & STRETCHED) {
        fill_stretched(buffer.data(), image_length, input.rest(), input.rest_size());
    } else if (image_length > 0) {
        memcpy(buffer.data(), input.rest(), image_length);
    }

    const bool extra = format.extra != EXTRA_NONE;
    const bool depth_ok =
        extra || format.bpp == 1 || format.bpp == 2 || format.bpp == 4 || format.bpp == 8;
    const bool sides_ok =
        (format.width == 8 || format.width == 16) && (format.height == 8 || format.height == 16);
    ReferenceLayout layout = ONE_BIT;
    const bool drawable = extra ? extra_depth(format.extra) != 0 &&
                                      extra_depth(format.extra) == format.bpp && sides_ok
                                : depth_ok && reference_layout(format, &layout);
    const uint32_t tile_size =
        !drawable ? 0
        : extra
            ? uint32_t(extra_small_tile_bytes(format.extra) * format.width / 8 * format.height / 8)
            : reference_tile_bytes(layout, format.width, format.height);
    const uint64_t screen =
        uint64_t(tile_size) *
        (drawable ? (TILE_AREA_WIDTH / format.width) * (TILE_AREA_HEIGHT / format.height) : 0);
    const uint32_t offset = offset_from(operand, mode, length, screen);

    ExactBuffer pixels(AREA_PIXELS);
    memset(pixels.data(), UNWRITTEN, AREA_PIXELS);
    const TileDecodeResult result =
        decode_tiles(buffer.data(), buffer.length(), offset, format, pixels.data());

    FUZZ_CHECK(result == (!depth_ok  ? TILES_UNSUPPORTED_DEPTH
                          : drawable ? TILES_DRAWN
                                     : TILES_NOT_DRAWN));
    if (!drawable) {
        for (size_t i = 0; i < AREA_PIXELS; i++)
            FUZZ_CHECK(pixels.data()[i] == UNWRITTEN);
        return 0;
    }
    FUZZ_CHECK(tile_bytes(format) == tile_size);
    const Source source = {buffer.data(), buffer.length()};
    const int limit = 1 << format.bpp;
    for (int y = 0; y < TILE_AREA_HEIGHT; y++) {
        for (int x = 0; x < TILE_AREA_WIDTH; x++) {
            const int value = pixels.data()[y * TILE_AREA_WIDTH + x];
            FUZZ_CHECK(value < limit);
            FUZZ_CHECK(value == (extra ? reference_extra_pixel(source, offset, format, x, y)
                                       : reference_pixel(source, offset, format, layout, x, y)));
        }
    }

    // The encoder gives bytes that decode to the same screen.
    ExactBuffer encoded{size_t(screen)};
    const int columns = TILE_AREA_WIDTH / format.width;
    for (int r = 0; r < TILE_AREA_HEIGHT / format.height; r++)
        for (int c = 0; c < columns; c++)
            FUZZ_CHECK(encode_tile(
                pixels.data() + r * format.height * TILE_AREA_WIDTH + c * format.width,
                TILE_AREA_WIDTH, format, encoded.data() + size_t(r * columns + c) * tile_size));
    ExactBuffer again(AREA_PIXELS);
    FUZZ_CHECK(decode_tiles(encoded.data(), encoded.length(), 0, format, again.data()) ==
               TILES_DRAWN);
    FUZZ_CHECK(memcmp(again.data(), pixels.data(), AREA_PIXELS) == 0);
    return 0;
}
