/*
 * Checks parse_palette_file and load_palette_file. The format is chosen from the content: JASC-PAL
 * text, GIMP text, 768 raw bytes of RGB triples, or 772 bytes with a colour count after the
 * triples. An error names the line or the count that failed, and a failed parse leaves the
 * palette's count unchanged.
 */
#include "palette/palette_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<int> colour(const Palette& palette, int index) {
    return {palette.rgb[index][0], palette.rgb[index][1], palette.rgb[index][2]};
}

// This passes the string's bytes and length unchanged to the parser.
bool parse(const std::string& bytes, Palette* palette, std::string* error) {
    return parse_palette_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), palette,
                              error);
}

// Entry i is (i, 255-i, i*7 mod 256), so any entry can be checked from its index alone.
std::string triples(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += char(i);
        bytes += char(255 - i);
        bytes += char(i * 7);
    }
    return bytes;
}

struct GoodFile {
    const char* name;
    std::string bytes;
    int count;
    int index;                 // a colour to check
    std::vector<int> expected; // its red, green, blue
};

// For the 772-byte case, the four extra bytes 00 10 00 00 give a count of 16, and entry 15 is (15,
// 240, 105). GIMP lines may carry a name after the numbers, and blank and # lines are skipped.
TEST(PaletteFile, ReadsEachKind) {
    const GoodFile files[] = {
        {"JASC-PAL",
         "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n255 128 7\r\n1 2 3\r\n",
         3,
         1,
         {255, 128, 7}},
        {"JASC-PAL, LF and no last line end", "JASC-PAL\n0100\n2\n9 8 7\n6 5 4", 2, 1, {6, 5, 4}},
        {"GIMP",
         "GIMP Palette\nName: Font\nColumns: 4\n#\n# remark\n  0   0   0\tBlack\n"
         "255 255 255 White\n\n 12  34  56\n",
         3,
         2,
         {12, 34, 56}},
        {"raw 768 bytes", triples(256), 256, 200, {200, 55, (200 * 7) & 255}},
        {".act with count",
         triples(256) + std::string("\x00\x10\x00\x00", 4),
         16,
         15,
         {15, 240, 105}},
        {"a text palette of 768 bytes is still text",
         "JASC-PAL\n0100\n1\n1 2 3\n" + std::string(768 - 23, '\n'),
         1,
         0,
         {1, 2, 3}},
    };
    for (const GoodFile& file : files) {
        Palette palette = {};
        std::string error;
        ASSERT_TRUE(parse(file.bytes, &palette, &error)) << file.name << ": " << error;
        EXPECT_EQ(palette.count, file.count) << file.name;
        EXPECT_EQ(colour(palette, file.index), file.expected) << file.name;
        // The entry just past the last colour is expected to be black.
        if (file.count < 256) {
            EXPECT_EQ(colour(palette, file.count), (std::vector<int>{0, 0, 0})) << file.name;
        }
    }
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* message; // a part of the error
};

TEST(PaletteFile, RefusesBadFilesNamingWhere) {
    // The counts must be 1 to 256 and components 0 to 255. A colour line must hold exactly three
    // numbers. Setting count to 77 beforehand shows that a failed parse doesn't change the count.
    const BadFile files[] = {
        {"empty", "", "not a palette file (0 bytes)"},
        {"767 bytes", triples(256).substr(1), "not a palette file (767 bytes)"},
        {"JASC wrong version", "JASC-PAL\n0200\n1\n1 2 3\n", "line 2: JASC-PAL version"},
        {"JASC count 0", "JASC-PAL\n0100\n0\n", "line 3: a colour count"},
        {"JASC count 257", "JASC-PAL\n0100\n257\n", "line 3: a colour count"},
        {"JASC short", "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", "ends after 2 of its 3 colours"},
        {"JASC component 256", "JASC-PAL\n0100\n1\n1 256 3\n", "line 4: three numbers"},
        {"JASC two numbers", "JASC-PAL\n0100\n1\n1 2\n", "line 4: three numbers"},
        {"JASC a name after", "JASC-PAL\n0100\n1\n1 2 3 red\n", "line 4: three numbers"},
        {"JASC negative", "JASC-PAL\n0100\n1\n-1 2 3\n", "line 4"},
        {"GIMP nothing", "GIMP Palette\nName: x\n", "holds no colour"},
        {"GIMP letters", "GIMP Palette\n1 2 3\nred green blue\n", "line 3: three numbers"},
        {"GIMP huge number", "GIMP Palette\n99999999999999999999 0 0\n", "line 2"},
        {"act count 0", triples(256) + std::string("\0\0\0\0", 4), "count is 0"},
        {"act count 300", triples(256) + std::string("\x01\x2C\0\0", 4), "count is 300"},
    };
    for (const BadFile& file : files) {
        Palette palette = {};
        palette.count = 77;
        std::string error;
        EXPECT_FALSE(parse(file.bytes, &palette, &error)) << file.name;
        EXPECT_NE(error.find(file.message), std::string::npos) << file.name << ": " << error;
        EXPECT_EQ(palette.count, 77) << file.name << " changed the palette";
    }
}

TEST(PaletteFile, GimpRefusesMoreThan256Colours) {
    std::string text = "GIMP Palette\n";
    for (int i = 0; i < 257; ++i)
        text += "1 2 3\n";
    Palette palette;
    std::string error;
    EXPECT_FALSE(parse(text, &palette, &error));
    EXPECT_EQ(error, "line 258: more than 256 colours");
}

// Each test gets its own temporary directory, which TearDown removes with rm -rf.
class PaletteFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-palette-XXXXXX";
        directory = mkdtemp(pattern);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }
    std::string directory;
};

// A FIFO, a missing file and a directory are each refused with a non-empty message.
TEST_F(PaletteFileOnDisk, LoadsAFileAndRefusesPipesAndMissingFiles) {
    const std::string path = directory + "/font.pal";
    std::ofstream(path, std::ios::binary) << "JASC-PAL\n0100\n2\n0 0 0\n10 20 30\n";
    Palette palette = {};
    std::string error;
    ASSERT_TRUE(load_palette_file(path, &palette, &error)) << error;
    EXPECT_EQ(colour(palette, 1), (std::vector<int>{10, 20, 30}));

    const std::string pipe = directory + "/pipe.pal";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& bad : {pipe, directory + "/missing.pal", directory}) {
        error.clear();
        EXPECT_FALSE(load_palette_file(bad, &palette, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
