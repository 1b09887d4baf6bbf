#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void put_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), bytes.size());
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-settings-XXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/Vandrel2.ini";
    }
    void TearDown() override {
        remove(path.c_str());
        remove((path + ".new").c_str());
        rmdir(directory.c_str());
    }
    std::string directory, path;
    char rom_path[SETTINGS_FIELD_SIZE] = "untouched";
    char search_text[SETTINGS_FIELD_SIZE] = "Sword";
};

TEST_F(SettingsFile, MissingFileKeepsBothBuffers) {
    EXPECT_FALSE(read_settings(path.c_str(), rom_path, search_text));
    EXPECT_STREQ(rom_path, "untouched");
    EXPECT_STREQ(search_text, "Sword");
}

TEST_F(SettingsFile, WritesBothBuffersWholeIncludingBytesBehindTheNul) {
    char path_field[SETTINGS_FIELD_SIZE] = {};
    char text_field[SETTINGS_FIELD_SIZE] = {};
    strcpy(path_field, "/roms/game.smc");
    strcpy(text_field, "Sword");
    path_field[200] = 'x'; // left over from a longer path: travels with the file
    text_field[255] = char(0xAB);
    ASSERT_TRUE(write_settings(path.c_str(), path_field, text_field));

    std::vector<uint8_t> bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(0, memcmp(bytes.data(), path_field, 256));
    EXPECT_EQ(0, memcmp(bytes.data() + 256, text_field, 256));

    // Read back and written again unchanged: the same 512 bytes.
    ASSERT_TRUE(read_settings(path.c_str(), rom_path, search_text));
    ASSERT_TRUE(write_settings(path.c_str(), rom_path, search_text));
    EXPECT_EQ(file_bytes(path), bytes);
}

TEST_F(SettingsFile, LongerFileIsReadUpTo512AndRewrittenAt512) {
    std::vector<uint8_t> bytes(600, 0);
    memcpy(bytes.data(), "a.bin", 5);
    memcpy(bytes.data() + 256, "Link", 4);
    put_file(path, bytes);
    ASSERT_TRUE(read_settings(path.c_str(), rom_path, search_text));
    EXPECT_STREQ(rom_path, "a.bin");
    EXPECT_STREQ(search_text, "Link");
    ASSERT_TRUE(write_settings(path.c_str(), rom_path, search_text));
    EXPECT_EQ(file_bytes(path).size(), 512u);
}

TEST_F(SettingsFile, FailedWriteLeavesThePreviousFile) {
    std::vector<uint8_t> before(512, 0);
    memcpy(before.data() + 256, "Old", 3);
    put_file(path, before);
    // A directory where the new file would go makes the write fail before the rename.
    ASSERT_EQ(0, mkdir((path + ".new").c_str(), 0700));
    EXPECT_FALSE(write_settings(path.c_str(), rom_path, search_text));
    rmdir((path + ".new").c_str());
    EXPECT_EQ(file_bytes(path), before);
}

class ShortSettings : public ::testing::TestWithParam<size_t> {};

// Positions past the end of the file read as 0xFF; a field without a NUL ends at its last byte.
TEST_P(ShortSettings, MissingPositionsReadAsFFAndFieldsStayTerminated) {
    size_t length = GetParam();
    std::vector<uint8_t> file(length, 'p');
    char rom_path[SETTINGS_FIELD_SIZE], search_text[SETTINGS_FIELD_SIZE];
    settings_from_bytes(file.data(), file.size(), rom_path, search_text);
    for (int i = 0; i < 255; i++) {
        uint8_t expected_path = i < int(length) ? 'p' : 0xFF;
        uint8_t expected_text = 256 + i < int(length) ? 'p' : 0xFF;
        ASSERT_EQ(uint8_t(rom_path[i]), expected_path) << "path byte " << i;
        ASSERT_EQ(uint8_t(search_text[i]), expected_text) << "text byte " << i;
    }
    EXPECT_EQ(rom_path[255], 0);
    EXPECT_EQ(search_text[255], 0);
}
INSTANTIATE_TEST_SUITE_P(Lengths, ShortSettings, ::testing::Values(0, 1, 255, 256, 300, 511));

TEST(SettingsBytes, HighBytesAndEarlyNulsAreKeptAsTheyAre) {
    uint8_t file[512];
    for (int i = 0; i < 512; i++) file[i] = uint8_t(0x80 + i % 0x80);
    file[10] = 0;
    file[300] = 0;
    char rom_path[SETTINGS_FIELD_SIZE], search_text[SETTINGS_FIELD_SIZE];
    settings_from_bytes(file, sizeof file, rom_path, search_text);
    uint8_t back[512];
    settings_to_bytes(rom_path, search_text, back);
    EXPECT_EQ(0, memcmp(file, back, 512));
    EXPECT_EQ(strlen(rom_path), 10u);
    EXPECT_EQ(strlen(search_text), 44u);
}

} // namespace
