/*
 * Tests the settings file, which holds two fixed 256-byte fields, the ROM path and the search
 * text, back to back as 512 bytes. read_settings and write_settings move whole buffers, bytes
 * behind the NUL included. settings_from_bytes and settings_to_bytes convert between that image
 * and the buffers. A parameterized suite puts obstacles where the settings file or its path +
 * ".new" temporary would go. Each write must either store a whole new file or refuse with a
 * reason, and the directory must be left as it was.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/unit/permissions_held.h"

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void put_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening for output truncates any older content before the bytes are written.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), bytes.size());
}

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    // An unopenable directory gives an empty list. Sorting lets two listings compare equal
    // whatever order readdir returns.
    if (DIR* listing = opendir(directory.c_str())) {
        while (dirent* entry = readdir(listing))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-settings-XXXXXX";
        // Each test gets a fresh directory. TearDown's rmdir only succeeds when nothing else was
        // left in it.
        directory = mkdtemp(pattern);
        path = directory + "/Vandrel2.ini";
    }
    void TearDown() override {
        remove(path.c_str());
        rmdir(directory.c_str());
    }
    std::string directory, path;
    // Preset contents let a test see whether a failed read touched the buffers.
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
    // Bytes 200 and 255 lie behind the NUL. The file must hold them exactly, so whole fields are
    // written, not strings.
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
    // A read followed by a write reproduces the same 512 bytes, so nothing is lost or added in a
    // cycle.
    EXPECT_EQ(file_bytes(path), bytes);
}

TEST_F(SettingsFile, LongerFileIsReadUpTo512AndRewrittenAt512) {
    std::vector<uint8_t> bytes(600, 0);
    memcpy(bytes.data(), "a.bin", 5);
    memcpy(bytes.data() + 256, "Link", 4);
    put_file(path, bytes);
    // Only the first 512 bytes count: the path from offset 0 and the text from 256. The 88 extra
    // bytes are gone after the rewrite.
    ASSERT_TRUE(read_settings(path.c_str(), rom_path, search_text));
    EXPECT_STREQ(rom_path, "a.bin");
    EXPECT_STREQ(search_text, "Link");
    ASSERT_TRUE(write_settings(path.c_str(), rom_path, search_text));
    EXPECT_EQ(file_bytes(path).size(), 512u);
}

// What the directory may hold where the settings file or its temporary file would go. Each
// case ends with the settings unwritten and everything there as it was, or with a whole new
// file and everything else as it was.
struct Obstacle {
    const char* name;
    // Prepares the directory; returns the file whose bytes must stay as they are ("" for none).
    std::function<std::string(const std::string& directory, const std::string& path)> make;
    bool written;           // the new settings are stored
    bool needs_permissions; // the case depends on permission bits, which root passes
};

// A whole 512-byte image whose text field reads Old; cases that keep the settings file compare it
// byte for byte afterwards.
const std::vector<uint8_t> OLD_SETTINGS = [] {
    std::vector<uint8_t> bytes(512, 0);
    memcpy(bytes.data() + 256, "Old", 3);
    return bytes;
}();

// The first two cases must end with the new settings written: the write may neither go through a
// link nor fail on a directory at path.new. The other four must be refused with a reason.
const Obstacle OBSTACLES[] = {
    {"LinkPlantedAtTheOldTemporaryName",
     [](const std::string& directory, const std::string& path) {
         put_file(directory + "/victim", {'v'});
         // A write that opened path.new and followed the link would change victim, whose bytes are
         // compared afterwards.
         EXPECT_EQ(0, symlink((directory + "/victim").c_str(), (path + ".new").c_str()));
         return directory + "/victim";
     },
     true, false},
    {"DirectoryAtTheOldTemporaryName",
     [](const std::string&, const std::string& path) {
         EXPECT_EQ(0, mkdir((path + ".new").c_str(), 0700));
         return std::string();
     },
     true, false},
    {"SettingsFileIsADirectory",
     [](const std::string&, const std::string& path) {
         EXPECT_EQ(0, mkdir(path.c_str(), 0700));
         return std::string();
     },
     false, false},
    {"SettingsFileIsANamedPipe",
     [](const std::string&, const std::string& path) {
         EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
         return std::string();
     },
     false, false},
    {"SettingsFileIsReadOnly",
     [](const std::string&, const std::string& path) {
         put_file(path, OLD_SETTINGS);
         EXPECT_EQ(0, chmod(path.c_str(), 0444));
         return path;
     },
     false, true},
    {"DirectoryIsReadOnly",
     [](const std::string& directory, const std::string& path) {
         put_file(path, OLD_SETTINGS);
         EXPECT_EQ(0, chmod(directory.c_str(), 0555));
         return path;
     },
     false, true},
};

class SettingsObstacles : public ::testing::TestWithParam<Obstacle> {};

TEST_P(SettingsObstacles, NeverWriteThroughThemNorLeaveATemporaryFile) {
    const Obstacle& row = GetParam();
    char pattern[] = "/tmp/vandrel-settings-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string path = directory + "/Vandrel2.ini";
    const std::string kept = row.make(directory, path);
    // Snapshots of the protected file and of the directory's names, taken before the write for
    // comparison afterwards.
    const std::vector<uint8_t> kept_bytes =
        kept.empty() ? std::vector<uint8_t>() : file_bytes(kept);
    const std::vector<std::string> names_before = names_in(directory);

    char path_field[SETTINGS_FIELD_SIZE] = "/roms/new.smc";
    char text_field[SETTINGS_FIELD_SIZE] = "New";
    auto attempt = [&] {
        std::string reason;
        const bool written = write_settings(path.c_str(), path_field, text_field, &reason);
        // 1 written, 2 refused with a reason, 3 refused in silence
        return written ? 1 : reason.empty() ? 3 : 2;
    };
    // Cases that rely on permission bits run through with_permissions_held. A result of
    // PERMISSIONS_NOT_HELD is taken to mean the write could not be tried.
    const int outcome = row.needs_permissions ? with_permissions_held(attempt) : attempt();
    ASSERT_NE(outcome, PERMISSIONS_NOT_HELD) << "the check could not run without root's rights";
    EXPECT_EQ(outcome, row.written ? 1 : 2);

    if (!kept.empty()) {
        EXPECT_EQ(file_bytes(kept), kept_bytes);
    }
    std::vector<std::string> names_after = names_in(directory);
    // On success the file is the two fields whole. Apart from Vandrel2.ini the names match those
    // from before: no temporary file is left, and a planted path.new entry still stands under its
    // name.
    if (row.written) {
        std::vector<uint8_t> expected(512, 0);
        memcpy(expected.data(), path_field, SETTINGS_FIELD_SIZE);
        memcpy(expected.data() + 256, text_field, SETTINGS_FIELD_SIZE);
        EXPECT_EQ(file_bytes(path), expected);
        names_after.erase(std::remove(names_after.begin(), names_after.end(), "Vandrel2.ini"),
                          names_after.end());
        std::vector<std::string> others = names_before;
        others.erase(std::remove(others.begin(), others.end(), "Vandrel2.ini"), others.end());
        EXPECT_EQ(names_after, others);
    } else {
        // On refusal the listing is unchanged, which also shows that no temporary file stayed
        // behind.
        EXPECT_EQ(names_after, names_before);
    }
    // Gives back the rights taken by the read-only directory case, so rm -rf can clear whatever
    // the case left.
    chmod(directory.c_str(), 0700);
    ASSERT_EQ(0, system(("rm -rf '" + directory + "'").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsObstacles, ::testing::ValuesIn(OBSTACLES),
                         [](const ::testing::TestParamInfo<Obstacle>& info) {
                             // Each case appears in the test output under its name field.
                             return std::string(info.param.name);
                         });

// A named pipe would block a plain open until a writer came; a directory is no settings file.
TEST_F(SettingsFile, ReadingAPipeOrADirectoryFailsAtOnceAndKeepsBothBuffers) {
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    EXPECT_FALSE(read_settings(path.c_str(), rom_path, search_text));
    remove(path.c_str());
    ASSERT_EQ(0, mkdir(path.c_str(), 0700));
    EXPECT_FALSE(read_settings(path.c_str(), rom_path, search_text));
    rmdir(path.c_str());
    EXPECT_STREQ(rom_path, "untouched");
    EXPECT_STREQ(search_text, "Sword");
}

TEST(SettingsNotSaved, TheAlertFitsItsBoxAndTheLineShowsControlBytesEscaped) {
    const std::string long_path = "/home/user/" + std::string(100, 'd') + "/Vandrel2.ini";
    const SettingsNotSaved alert = settings_not_saved_alert(long_path, "No space left on device");
    EXPECT_EQ(alert.line1, "Settings not saved:");
    // line2 keeps the last 73 characters of a long path behind "...", so the start of the path is
    // what gets cut.
    EXPECT_EQ(alert.line2, "..." + long_path.substr(long_path.size() - 73));
    EXPECT_EQ(alert.line3, "No space left on device");
    // The log line writes the escape byte as the four characters \x1B, so control bytes in a path
    // reach the terminal as text.
    EXPECT_EQ(settings_not_saved_line("/tmp/\x1B[2J/Vandrel2.ini", "the file is read-only"),
              "vandrel: settings not saved to /tmp/\\x1B[2J/Vandrel2.ini: the file is "
              "read-only\n");
}

class ShortSettings : public ::testing::TestWithParam<size_t> {};

// Positions past the end of the file read as 0xFF; a field without a NUL ends at its last byte.
TEST_P(ShortSettings, MissingPositionsReadAsFFAndFieldsStayTerminated) {
    size_t length = GetParam();
    std::vector<uint8_t> file(length, 'p');
    char rom_path[SETTINGS_FIELD_SIZE], search_text[SETTINGS_FIELD_SIZE];
    settings_from_bytes(file.data(), file.size(), rom_path, search_text);
    // Byte i of the path comes from file position i, and byte i of the text from 256 + i. For
    // length 300 the path is all 'p', and the text has 'p' at 0 to 43 and 0xFF from 44 on.
    for (int i = 0; i < 255; i++) {
        uint8_t expected_path = i < int(length) ? 'p' : 0xFF;
        uint8_t expected_text = 256 + i < int(length) ? 'p' : 0xFF;
        ASSERT_EQ(uint8_t(rom_path[i]), expected_path) << "path byte " << i;
        ASSERT_EQ(uint8_t(search_text[i]), expected_text) << "text byte " << i;
    }
    // Byte 255 of each field is NUL whatever the file held, so both stay C strings.
    EXPECT_EQ(rom_path[255], 0);
    EXPECT_EQ(search_text[255], 0);
}
// The lengths sit around the field edges: empty, one byte, the first field up to and including its
// end, part of the second, and one short of 512.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortSettings, ::testing::Values(0, 1, 255, 256, 300, 511));

TEST(SettingsBytes, HighBytesAndEarlyNulsAreKeptAsTheyAre) {
    uint8_t file[512];
    // Every byte is 0x80 or higher, so no value is lost to a signed char.
    for (int i = 0; i < 512; i++) file[i] = uint8_t(0x80 + i % 0x80);
    file[10] = 0;
    file[300] = 0;
    char rom_path[SETTINGS_FIELD_SIZE], search_text[SETTINGS_FIELD_SIZE];
    settings_from_bytes(file, sizeof file, rom_path, search_text);
    uint8_t back[512];
    settings_to_bytes(rom_path, search_text, back);
    EXPECT_EQ(0, memcmp(file, back, 512));
    // strlen stops at the planted NULs: 10 in the path, and 300 - 256 = 44 in the text.
    EXPECT_EQ(strlen(rom_path), 10u);
    EXPECT_EQ(strlen(search_text), 44u);
}

} // namespace
