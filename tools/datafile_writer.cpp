#include "tools/datafile_writer.h"

#include <cstring>

namespace {

// Every number in a data file is big-endian.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void put_u16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// Magic numbers and type IDs are four ASCII characters, first character first.
void put_id(std::vector<uint8_t>& out, const char id[5]) {
    out.insert(out.end(), id, id + 4);
}

void put_name_property(std::vector<uint8_t>& out, const char* name) {
    const uint32_t length = uint32_t(std::strlen(name));
    put_id(out, "prop");
    put_id(out, "NAME");
    put_u32(out, length); // the string is not NUL-terminated
    out.insert(out.end(), name, name + length);
}

// An object header: type, then its size in the file and its unpacked size. Equal
// positive sizes mark the contents as not compressed.
void put_object_header(std::vector<uint8_t>& out, const char type[5], uint32_t size) {
    put_id(out, type);
    put_u32(out, size);
    put_u32(out, size);
}

} // namespace

std::vector<uint8_t> build_picture_datafile(const uint8_t* pixels, int width, int height,
                                            const uint8_t palette[DATAFILE_PALETTE_SIZE][3]) {
    std::vector<uint8_t> out;
    const uint32_t pixel_count = uint32_t(width) * uint32_t(height);

    put_id(out, "slh."); // not packed
    put_id(out, "ALL.");
    put_u32(out, 2);

    // Object 0: colour depth, width and height as 16-bit numbers, then one byte per pixel.
    put_name_property(out, "BACKGROUND");
    put_object_header(out, "BMP ", 6 + pixel_count);
    put_u16(out, 8);
    put_u16(out, uint16_t(width));
    put_u16(out, uint16_t(height));
    out.insert(out.end(), pixels, pixels + pixel_count);

    // Object 1: red, green, blue and a padding byte per entry.
    put_name_property(out, "BACKGROUND_PAL");
    put_object_header(out, "PAL ", DATAFILE_PALETTE_SIZE * 4);
    for (int i = 0; i < DATAFILE_PALETTE_SIZE; ++i) {
        out.insert(out.end(), palette[i], palette[i] + 3);
        out.push_back(0);
    }
    return out;
}
