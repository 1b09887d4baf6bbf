// Bad inputs met through the real program, each with what the user sees: no crash, no hang,
// a message where the user must know, and nothing lost (the previous image stays loaded, the
// settings file is written whole).
//
// A file that shrinks between the moment its size is taken and its read cannot be timed from
// outside the program; the loader's own test covers it (tests/unit/rom_loader_test.cpp): the
// load fails with "Unable to read all of:" and the previous image stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/harness.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

// An alert line holds at most 76 characters: a longer path shows as "..." and its end.
std::string alert_path(const std::string& path) {
    return path.size() <= 76 ? path : "..." + path.substr(path.size() - 73);
}

// A path of exactly `length` characters in `dir`: a directory with a long name, then `name`.
std::string path_of_length(const std::string& dir, size_t length, const std::string& name) {
    const size_t fixed = dir.size() + 2 + name.size();
    EXPECT_LT(fixed, length);
    const std::string sub = dir + "/" + std::string(length - fixed, 'd');
    EXPECT_TRUE(make_dir(sub));
    return sub + "/" + name;
}

// ---- Files chosen in the file selector ----

struct BadFile {
    const char* name;
    // Makes the input in the working directory and returns the path the user types.
    std::function<std::string(const std::string& dir)> make;
    Confirm confirm;
    const char* message; // the alert's first line
    bool names_path;     // the second line is the path; otherwise "is 0 bytes"
    // Run where the permission bits hold: as root the program is started without the
    // capabilities that override them.
    bool honour_permissions = false;
    // The path is not taken: the loaded-file line and the settings keep the previous one.
    bool keeps_path = false;
};

void PrintTo(const BadFile& row, std::ostream* out) {
    *out << row.name;
}

const BadFile BAD_FILES[] = {
    {"EmptyFile",
     [](const std::string& dir) {
         write_file(dir + "/empty.bin", "");
         return dir + "/empty.bin";
     },
     Confirm::enter, "Error filesize", false},
    {"MissingFile", [](const std::string& dir) { return dir + "/missing.bin"; }, Confirm::enter,
     "Error filesize", false},
    // The ROM that is loaded, used as a directory: no such file.
    {"PathThroughAFile", [](const std::string& dir) { return dir + "/game.bin/x"; }, Confirm::enter,
     "Error filesize", false},
    // Enter in the selector opens a directory; "OK" hands it to the program.
    {"Directory",
     [](const std::string& dir) {
         make_dir(dir + "/folder");
         return dir + "/folder";
     },
     Confirm::ok_button, "Not a file:", true},
    // A named pipe would block a plain open until a writer comes.
    {"NamedPipe",
     [](const std::string& dir) {
         EXPECT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
         return dir + "/pipe";
     },
     Confirm::enter, "Not a file:", true},
    {"UnreadableFile",
     [](const std::string& dir) {
         write_file(dir + "/locked.bin", noise(4096, 9));
         EXPECT_EQ(chmod((dir + "/locked.bin").c_str(), 0), 0);
         return dir + "/locked.bin";
     },
     Confirm::enter, "Unable to open file:", true, true},
    // Sparse: 4 GiB of size, no blocks on the disk.
    {"FourGiBFile",
     [](const std::string& dir) {
         write_file(dir + "/huge.bin", "");
         EXPECT_EQ(truncate((dir + "/huge.bin").c_str(), 4LL << 30), 0);
         return dir + "/huge.bin";
     },
     Confirm::enter, "File is 4 GB or larger:", true},
    // The longest path the settings file holds, typed and confirmed with Enter; the alert
    // shows its end.
    {"PathOf255Characters",
     [](const std::string& dir) {
         const std::string path = path_of_length(dir, 255, "pipe");
         EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
         return path;
     },
     Confirm::enter, "Not a file:", true},
    {"PathOf256Characters",
     [](const std::string& dir) { return path_of_length(dir, 256, "game.bin"); }, Confirm::enter,
     "Path is too long:", true, false, true},
};

SessionOptions options_for(const BadFile& row) {
    SessionOptions options;
    if (row.honour_permissions && geteuid() == 0) {
        options.program = "/usr/bin/setpriv";
        options.args = {"--bounding-set=-dac_override,-dac_read_search", vandrel_program()};
    }
    return options;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedWithAMessageAndThePreviousImageStaysLoaded) {
    const BadFile& row = GetParam();
    Session session(options_for(row));
    const std::string rom = noise(20000, 1);
    const std::string rom_path = place_rom(session, "game.bin", rom);
    const std::string typed = row.make(session.work_dir());
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, rom_path, light_yellow()));

    ASSERT_TRUE(choose_file(session, rom_path.size(), typed, row.confirm));
    const std::string second = row.names_path ? alert_path(typed) : "is 0 bytes";
    ASSERT_TRUE(wait_for_texts(session, {row.message, second, "OK"}, white()));
    ASSERT_TRUE(session.key("Return"));

    // The loaded-file line names what was chosen, but the image is the one loaded before.
    const std::string kept = row.keeps_path ? rom_path : typed;
    ASSERT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, loaded_file_shown(kept),
                                      light_yellow()));
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, rom_buffer(rom), 0, TILE_FORMAT_AT_START));
    ASSERT_TRUE(leave_tile_view(session));

    // The settings file keeps that path and the search text, whole.
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    const std::string settings = read_file(session.work_file("Vandrel2.ini"));
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings.substr(0, settings.find('\0')), kept);
    EXPECT_EQ(settings.substr(256), settings_bytes("", "Sword").substr(256));
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadFiles, ::testing::ValuesIn(BAD_FILES), CaseName());

// ---- Settings files ----

struct BadSettings {
    const char* name;
    // The file's bytes, given the paths of the ROM and of a copy at a 255-character path.
    std::function<std::string(const std::string& rom, const std::string& long_rom)> bytes;
    // What the main screen shows: the ROM path ("" for none) and the search field's first 16
    // characters.
    std::function<std::string(const std::string& rom, const std::string& long_rom)> loaded;
    std::string search_field;
    // The file written at the end, given the file read at the start.
    std::function<std::string(const std::string& read)> written;
};

void PrintTo(const BadSettings& row, std::ostream* out) {
    *out << row.name;
}

// A file too short for a field gives it the bytes 0xFF, and a field without a NUL is cut at its
// last byte. A path that names no file is emptied at start-up.
const std::string NUL(1, '\0');
const std::string EMPTIED_PATH = NUL + std::string(254, '\xFF') + NUL;
const std::string FF_SEARCH_TEXT = std::string(255, '\xFF') + NUL;

std::string with_leftovers(const std::string& rom) {
    std::string bytes = settings_bytes(rom, "Sword");
    bytes.replace(rom.size() + 1, 9, "left over");
    bytes.replace(256 + 6, 11, "behind NULs");
    return bytes;
}

const BadSettings BAD_SETTINGS[] = {
    {"Empty", [](const std::string&, const std::string&) { return std::string(); },
     [](const std::string&, const std::string&) { return std::string(); }, std::string(16, ' '),
     [](const std::string&) { return EMPTIED_PATH + FF_SEARCH_TEXT; }},
    // The path field holds its NUL, so its last byte stays 0xFF.
    {"OneByte", [](const std::string&, const std::string&) { return NUL; },
     [](const std::string&, const std::string&) { return std::string(); }, std::string(16, ' '),
     [](const std::string&) { return NUL + std::string(255, '\xFF') + FF_SEARCH_TEXT; }},
    {"OneByteShort",
     [](const std::string& rom, const std::string&) {
         return settings_bytes(rom, "Sword").substr(0, 511);
     },
     [](const std::string& rom, const std::string&) { return rom; }, "Sword" + std::string(11, ' '),
     [](const std::string& read) { return read + "\xFF"; }},
    {"ExactWithLeftovers",
     [](const std::string& rom, const std::string&) { return with_leftovers(rom); },
     [](const std::string& rom, const std::string&) { return rom; }, "Sword" + std::string(11, ' '),
     [](const std::string& read) { return read; }},
    {"Longer",
     [](const std::string& rom, const std::string&) {
         return with_leftovers(rom) + std::string(88, 'z');
     },
     [](const std::string& rom, const std::string&) { return rom; }, "Sword" + std::string(11, ' '),
     [](const std::string& read) { return read.substr(0, 512); }},
    // The path field's first 255 bytes name the copy; its last byte is not a NUL.
    {"FieldsWithoutNul",
     [](const std::string&, const std::string& long_rom) {
         return long_rom + "X" + "Sword" + std::string(251, 'x');
     },
     [](const std::string&, const std::string& long_rom) { return long_rom; },
     // The field shows the end of the search text, where its cursor would stand.
     std::string(15, 'x') + " ",
     [](const std::string& read) {
         return read.substr(0, 255) + NUL + read.substr(256, 255) + NUL;
     }},
    // A named pipe where the ROM was: dropped in silence, without waiting for a writer.
    {"NamesAPipe",
     [](const std::string& rom, const std::string&) {
         return settings_bytes(rom.substr(0, rom.rfind('/')) + "/pipe", "Sword");
     },
     [](const std::string&, const std::string&) { return std::string(); },
     "Sword" + std::string(11, ' '), [](const std::string& read) { return NUL + read.substr(1); }},
    // Code page 437 letters: the ROM's file name and the search text hold bytes 0x80..0xFF.
    {"BytesAbove0x7F",
     [](const std::string& rom, const std::string&) {
         return settings_bytes(rom.substr(0, rom.rfind('/')) + "/\x8E\x99\x9A.bin",
                               "\x84\x94\x81 Sword");
     },
     [](const std::string& rom, const std::string&) {
         return rom.substr(0, rom.rfind('/')) + "/\x8E\x99\x9A.bin";
     },
     "\x84\x94\x81 Sword" + std::string(7, ' '), [](const std::string& read) { return read; }},
};

class BadSettingsFiles : public ::testing::TestWithParam<BadSettings> {};

TEST_P(BadSettingsFiles, StartTheProgramAndAreWrittenBackWhole) {
    const BadSettings& row = GetParam();
    Session session;
    const std::string rom = noise(20000, 2);
    const std::string rom_path = place_rom(session, "game.bin", rom);
    const std::string long_rom = path_of_length(session.work_dir(), 255, "game.bin");
    ASSERT_TRUE(write_file(long_rom, rom));
    const std::string dir = session.work_dir();
    ASSERT_TRUE(write_file(dir + "/\x8E\x99\x9A.bin", rom));
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    const std::string settings = row.bytes(rom_path, long_rom);
    ASSERT_TRUE(write_file(session.work_file("Vandrel2.ini"), settings));

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    const std::string loaded = row.loaded(rom_path, long_rom);
    if (loaded.empty()) {
        EXPECT_TRUE(session.wait_until(
            [](const Screenshot& shot) {
                for (int y = LOADED_FILE_Y; y < LOADED_FILE_Y + 8; ++y)
                    for (int x = LOADED_FILE_X; x < 640; ++x)
                        if (shot.at(x, y) != dark_red()) return false;
                return true;
            },
            "an empty loaded-file line"));
    } else {
        EXPECT_TRUE(session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, loaded_file_shown(loaded),
                                          light_yellow()));
    }
    EXPECT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, row.search_field, white()));

    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(read_file(session.work_file("Vandrel2.ini")), row.written(settings));
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadSettingsFiles, ::testing::ValuesIn(BAD_SETTINGS), CaseName());

// ---- A Genesis image cut short ----

TEST(BadInput, AGenesisImageCutShortInItsFirstBlockConvertsWithZerosForTheMissingBytes) {
    // 0x2282 bytes: the header, the block's 8192 odd bytes, and only 130 of its even bytes,
    // the last of them the 'G' at 0x2281.
    std::string file = std::string(512, '\x55') + noise(0x2282 - 512, 3);
    file.replace(0x280, 2, "EA");
    file.replace(0x2280, 2, "SG");
    ASSERT_EQ(file.size(), 0x2282u);
    std::vector<uint8_t> expected(65536, 0);
    for (size_t k = 0; k < 8192; ++k) {
        const size_t even = 512 + 8192 + k;
        expected[2 * k] = even < file.size() ? uint8_t(file[even]) : 0;
        expected[2 * k + 1] = uint8_t(file[512 + k]);
    }
    ASSERT_EQ(std::string(expected.begin() + 0x100, expected.begin() + 0x104), "SEGA");

    Session session;
    const std::string path = place_rom(session, "short.bin", file);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(dismiss_about_box(session));
    ASSERT_TRUE(wait_for_texts(session, {path, "Looks like an interleaved Genesis ROM"}, white()));
    ASSERT_TRUE(click_alert_button(session, "Yes", 3));
    ASSERT_TRUE(wait_for_texts(session, {"Successfully Deinterleaved!", "Thanks"}, white()));
    ASSERT_TRUE(session.key("Return"));
    ASSERT_TRUE(session.wait_for_text(0, 0, " Vandrel v2.10", light_yellow()));
    ASSERT_TRUE(session.park_mouse());

    // The image is 0x2282 - 512 = 8322 bytes, just over one page: its first page and its last,
    // which starts at 8322 - 7680 = $000282. From 260 on its even bytes are the missing ones.
    ASSERT_TRUE(open_tile_view(session));
    ASSERT_TRUE(wait_for_tile_view(session, expected, 0, TILE_FORMAT_AT_START));
    ASSERT_TRUE(session.key("Page_Down"));
    ASSERT_TRUE(wait_for_tile_view(session, expected, 0x282, TILE_FORMAT_AT_START));
    ASSERT_TRUE(leave_tile_view(session));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
}

} // namespace
} // namespace e2e
