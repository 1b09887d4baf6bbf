/*
 * Tests the ROM loader. load_rom_file checks the path and reads the file into a zero-padded buffer
 * of at least 64 KiB. read_rom_bytes reads a given length from an open descriptor, and
 * load_failure_message turns a status into display lines. Each fixture test works in a fresh
 * temporary directory, which TearDown removes after freeing the fixture's image. The failure tests
 * require that a load which fails leaves the RomImage passed in as it was.
 */
#include "rom/rom_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/unit/permissions_held.h"

namespace {

class RomLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so the pattern must be a writable array; directory
        // then keeps its own std::string copy.
        char pattern[] = "/tmp/vandrel-rom-XXXXXX";
        directory = mkdtemp(pattern);
    }
    void TearDown() override {
        // TearDown runs after every test, so a test that stops partway still frees its image and
        // removes the directory.
        free_rom_image(&image);
        std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }
    std::string file_of(size_t length, const std::string& name = "rom.bin") {
        std::string path = directory + "/" + name;
        std::vector<char> bytes(length);
        // Byte i is 0xA5 ^ (i * 7) cut to a char, so a byte landing at the wrong offset will most
        // likely differ from what the test expects.
        for (size_t i = 0; i < length; i++) bytes[i] = char(0xA5 ^ (i * 7));
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
        return path;
    }
    std::string directory;
    RomImage image = {nullptr, 0, 0};
};

TEST_F(RomLoader, BufferIsAtLeast64KiBAndZeroBehindAShortFile) {
    struct Case {
        size_t file_length;
        size_t buffer_length;
    } cases[] = {{1, 65536}, {65535, 65536}, {65536, 65536}, {65537, 65537}, {200000, 200000},
                 // from 2 MiB on the buffer takes large pages, and small ones for the tail
                 {(2 << 20) + 3, (2 << 20) + 3}};
    for (const Case& c : cases) {
        std::string path = file_of(c.file_length);
        ASSERT_EQ(load_rom_file(path.c_str(), &image), LOAD_OK) << c.file_length;
        EXPECT_EQ(image.size, c.file_length);
        ASSERT_EQ(image.buffer_length, c.buffer_length);
        for (size_t i = 0; i < c.file_length; i++)
            ASSERT_EQ(image.data[i], uint8_t(0xA5 ^ (i * 7))) << i;
        for (size_t i = c.file_length; i < c.buffer_length; i++) ASSERT_EQ(image.data[i], 0) << i;
        free_rom_image(&image);
    }
}

TEST_F(RomLoader, FailuresLeaveThePreviousImageUntouched) {
    std::string good = file_of(100);
    ASSERT_EQ(load_rom_file(good.c_str(), &image), LOAD_OK);
    const uint8_t* before = image.data;

    std::string empty = file_of(0, "empty.bin");
    std::string unreadable = file_of(10, "locked.bin");
    // Mode 0 makes the file unreadable, but only to a process without root's override rights.
    chmod(unreadable.c_str(), 0);
    mkdir((directory + "/folder").c_str(), 0700);
    std::string fifo = directory + "/pipe";
    mkfifo(fifo.c_str(), 0600);
    // A missing file and an empty path are both reported as empty, like a zero-length file. A
    // directory and a FIFO are not regular files.
    struct Case {
        std::string path;
        LoadStatus status;
    } cases[] = {
        {directory + "/missing.bin", LOAD_EMPTY},
        {empty, LOAD_EMPTY},
        {directory + "/folder", LOAD_NOT_A_FILE},
        {fifo, LOAD_NOT_A_FILE},
        {"", LOAD_EMPTY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_rom_file(c.path.c_str(), &image), c.status) << c.path;
        // The data pointer and size after each failure are those of the earlier 100-byte image.
        EXPECT_EQ(image.data, before);
        EXPECT_EQ(image.size, 100u);
    }
    // Root would read it whatever its mode says: the check runs where the mode holds.
    const int status = with_permissions_held([&] {
        // The check works on a copy of the image. 254 marks a failure that replaced the image,
        // since 255 is taken by PERMISSIONS_NOT_HELD.
        RomImage kept = image;
        const LoadStatus loaded = load_rom_file(unreadable.c_str(), &kept);
        return kept.data == before ? int(loaded) : 254;
    });
    ASSERT_NE(status, PERMISSIONS_NOT_HELD) << "the check could not run without root's rights";
    EXPECT_EQ(status, LOAD_CANNOT_OPEN);
}

TEST_F(RomLoader, FileOf4GiBOrMoreIsRefused) {
    std::string path = directory + "/huge.bin";
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 2^32 bytes is the smallest size refused, one more than a uint32_t length can hold.
    ASSERT_EQ(0, ftruncate(fd, off_t(1) << 32)); // sparse: takes no disk space
    close(fd);
    EXPECT_EQ(load_rom_file(path.c_str(), &image), LOAD_TOO_LARGE);
    EXPECT_EQ(image.data, nullptr);
}

// The length is taken before the file shrinks. Asking for 100000 bytes from what is now 5000 must
// fail and leave no buffer.
TEST_F(RomLoader, FileThatShrinksBeforeTheReadIsAShortRead) {
    std::string path = file_of(100000);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, truncate(path.c_str(), 5000));
    EXPECT_EQ(read_rom_bytes(fd, 100000, &image), LOAD_SHORT_READ);
    close(fd);
    EXPECT_EQ(image.data, nullptr);
}

// Large files are read in two halves at once: both halves land in place, and a file that
// lost its second half (or only its last bytes) is still a short read.
TEST_F(RomLoader, LargeFileReadInHalvesLandsWholeAndNoticesAShortHalf) {
    const size_t length = (size_t(64) << 20) + 5; // odd, so the halves differ in length
    std::string path = directory + "/large.bin";
    int fd = open(path.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, off_t(length))); // sparse: zeros but for the marks below
    // The marks sit at both ends and around the midpoint, where the halves meet. Each has its own
    // value, 0xC0 + at % 61.
    const size_t marks[] = {0, length / 2 - 1, length / 2, length / 2 + 1, length - 1};
    for (size_t at : marks) {
        uint8_t mark = uint8_t(0xC0 + at % 61);
        ASSERT_EQ(1, pwrite(fd, &mark, 1, off_t(at)));
    }
    ASSERT_EQ(read_rom_bytes(fd, uint32_t(length), &image), LOAD_OK);
    ASSERT_EQ(image.buffer_length, length);
    for (size_t at : marks) EXPECT_EQ(image.data[at], uint8_t(0xC0 + at % 61)) << at;
    // An unmarked byte reads back as zero from the sparse file.
    EXPECT_EQ(image.data[12345], 0);
    free_rom_image(&image);

    // Truncating to length / 2 loses the whole second half, and length - 1 loses only the last
    // byte. Both must be short reads that leave no buffer.
    for (size_t kept : {length / 2, length - 1}) {
        ASSERT_EQ(0, ftruncate(fd, off_t(kept)));
        EXPECT_EQ(read_rom_bytes(fd, uint32_t(length), &image), LOAD_SHORT_READ) << kept;
        EXPECT_EQ(image.data, nullptr);
    }
    close(fd);
}

// The empty-file message gives the size instead of the path. Every other status checked names the
// path on the second line, and line3 is empty wherever it is checked.
TEST(LoadMessages, NameTheProblemThenThePath) {
    LoadMessage empty = load_failure_message(LOAD_EMPTY, "/x");
    EXPECT_STREQ(empty.line1, "Error filesize");
    EXPECT_STREQ(empty.line2, "is 0 bytes");
    EXPECT_STREQ(empty.line3, "");
    LoadMessage open = load_failure_message(LOAD_CANNOT_OPEN, "/x");
    EXPECT_STREQ(open.line1, "Unable to open file:");
    EXPECT_STREQ(open.line2, "/x");
    for (LoadStatus status : {LOAD_NOT_A_FILE, LOAD_TOO_LARGE, LOAD_NO_MEMORY, LOAD_SHORT_READ}) {
        LoadMessage message = load_failure_message(status, "/x");
        EXPECT_GT(strlen(message.line1), 0u);
        EXPECT_STREQ(message.line2, "/x");
        EXPECT_STREQ(message.line3, "");
    }
}

} // namespace
