/*
 * Tests build_picture_datafile by parsing its bytes back. A Reader walks big-endian numbers and
 * four-character ids. read_object_header skips property chunks and keeps the NAME. The tests check
 * the file header, then a BMP object holding the pixels row by row, then a PAL object holding the
 * padded palette, with nothing after it.
 */
#include "tools/datafile_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Reads back what the writer produced, the way Allegro's loader walks it.
struct Reader {
    // Holds a reference, so the vector must outlive the Reader; at is the next byte to read.
    // bytes.at throws when it reads past the end, so a short file fails the test.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;

    // Big-endian: the first byte read ends up highest, so the bytes 00 00 00 02 give 2.
    uint32_t u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | bytes.at(at++);
        return value;
    }
    uint16_t u16() {
        const uint16_t value = uint16_t(bytes.at(at) << 8 | bytes.at(at + 1));
        at += 2;
        return value;
    }
    std::string id() {
        std::string text(reinterpret_cast<const char*>(&bytes.at(at)), 4);
        at += 4;
        return text;
    }
    std::string text(size_t length) {
        std::string result(reinterpret_cast<const char*>(&bytes.at(at)), length);
        at += length;
        return result;
    }
};

struct ObjectHeader {
    std::string name;
    std::string type;
    uint32_t size;
    uint32_t unpacked_size;
};

// Each "prop" chunk is an id, a 32-bit length and that many bytes of value. The loop stops at the
// first id that is not "prop"; that id is the object's type. The object's two sizes follow it.
ObjectHeader read_object_header(Reader& reader) {
    ObjectHeader header;
    header.type = reader.id();
    while (header.type == "prop") {
        const std::string property = reader.id();
        const std::string value = reader.text(reader.u32());
        if (property == "NAME") header.name = value;
        header.type = reader.id();
    }
    header.size = reader.u32();
    header.unpacked_size = reader.u32();
    return header;
}

// Three by two pixels, all different, so a swapped width and height, a transposition or a
// flip each put some pixel in the wrong place.
constexpr int WIDTH = 3;
constexpr int HEIGHT = 2;
const uint8_t PIXELS[HEIGHT][WIDTH] = {
    {10, 20, 30},
    {40, 50, 255},
};

class DatafileWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each component stays below 64, and the three are offset from each other, so a swapped
        // component or a shifted entry shows up.
        for (int i = 0; i < DATAFILE_PALETTE_SIZE; ++i) {
            palette[i][0] = uint8_t(i % 64);
            palette[i][1] = uint8_t((i + 21) % 64);
            palette[i][2] = uint8_t((i + 42) % 64);
        }
        bytes = build_picture_datafile(&PIXELS[0][0], WIDTH, HEIGHT, palette);
    }

    uint8_t palette[DATAFILE_PALETTE_SIZE][3];
    std::vector<uint8_t> bytes;
};

TEST_F(DatafileWriter, StartsWithUnpackedMagicAndTwoObjects) {
    Reader reader{bytes};
    EXPECT_EQ(reader.id(), "slh.");
    EXPECT_EQ(reader.id(), "ALL.");
    EXPECT_EQ(reader.u32(), 2u);
}

TEST_F(DatafileWriter, ObjectZeroIsTheEightBitBitmapRowByRow) {
    Reader reader{bytes};
    // Skips the two four-byte magic ids and the four-byte object count.
    reader.at = 12;
    const ObjectHeader header = read_object_header(reader);
    EXPECT_EQ(header.name, "BACKGROUND");
    EXPECT_EQ(header.type, "BMP ");
    // Six header bytes (depth, width and height, 16 bits each) plus one byte per pixel: 6 + 3 * 2
    // = 12.
    EXPECT_EQ(header.size, 6u + WIDTH * HEIGHT);
    // Equal sizes mean the object data is stored unpacked.
    EXPECT_EQ(header.unpacked_size, header.size);

    EXPECT_EQ(reader.u16(), 8);
    EXPECT_EQ(reader.u16(), WIDTH);
    EXPECT_EQ(reader.u16(), HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            EXPECT_EQ(bytes.at(reader.at++), PIXELS[y][x]) << "pixel " << x << "," << y;
}

TEST_F(DatafileWriter, ObjectOneIsThePaletteWithPaddingAndNothingFollows) {
    Reader reader{bytes};
    reader.at = 12;
    const ObjectHeader bitmap = read_object_header(reader);
    // Skips the bitmap data to reach the next object's header.
    reader.at += bitmap.size;

    const ObjectHeader header = read_object_header(reader);
    EXPECT_EQ(header.name, "BACKGROUND_PAL");
    EXPECT_EQ(header.type, "PAL ");
    // Four bytes per entry for entries 0 to 255 give 1024.
    EXPECT_EQ(header.size, 1024u);
    EXPECT_EQ(header.unpacked_size, header.size);

    const size_t start = reader.at;
    // The first entry, the last one and two others. Each must be its three components followed by
    // a zero pad byte.
    for (int entry : {0, 1, 130, 255}) {
        const size_t at = start + size_t(entry) * 4;
        EXPECT_EQ(bytes.at(at), palette[entry][0]) << "entry " << entry;
        EXPECT_EQ(bytes.at(at + 1), palette[entry][1]) << "entry " << entry;
        EXPECT_EQ(bytes.at(at + 2), palette[entry][2]) << "entry " << entry;
        EXPECT_EQ(bytes.at(at + 3), 0) << "entry " << entry;
    }
    // The file must end right after the palette.
    EXPECT_EQ(bytes.size(), start + 1024);
}

TEST(DatafileWriterSizes, DimensionsAboveOneByteAreBigEndian) {
    const int width = 320;
    const int height = 256;
    const std::vector<uint8_t> pixels(size_t(width) * height, 7);
    uint8_t palette[DATAFILE_PALETTE_SIZE][3] = {};
    const std::vector<uint8_t> bytes =
        build_picture_datafile(pixels.data(), width, height, palette);

    Reader reader{bytes};
    reader.at = 12;
    const ObjectHeader header = read_object_header(reader);
    // Both 320 and 256 need more than one byte, so a wrong byte order shows. The size is 6 +
    // 81920.
    EXPECT_EQ(header.size, 6u + 320 * 256);
    EXPECT_EQ(reader.u16(), 8);
    EXPECT_EQ(reader.u16(), 320);
    EXPECT_EQ(reader.u16(), 256);
}

} // namespace
