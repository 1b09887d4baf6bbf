/*
 * Tests reading files and writing them safely. read_whole_file and read_file_start read only
 * regular files, up to a length, and leave the output untouched when they refuse. AtomicOutput and
 * write_file_atomically leave the target unchanged until a commit replaces it whole. The Folder
 * fixture gives each test a fresh temporary folder, and names_in shows whether any stray file was
 * left behind. Cases that depend on not being root run in a child that drops root, or are skipped.
 */
#include "fileio/file_io.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. Every byte is read,
    // NULs included.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every name in a folder, so a test sees a temporary left behind.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> found;
    DIR* folder = opendir(directory.c_str());
    // readdir returns null at the end of the folder. The folder must exist here.
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") found.insert(name);
    }
    closedir(folder);
    return found;
}

class Folder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-fileio-XXXXXX";
        directory = mkdtemp(pattern);
    }
    // Removed through the shell, with the path in single quotes.
    void TearDown() override { EXPECT_EQ(0, system(("rm -rf '" + directory + "'").c_str())); }

    std::set<std::string> names() const { return names_in(directory); }
    std::string path(const std::string& name) const { return directory + "/" + name; }

    std::string directory;
};

TEST_F(Folder, ReadsARegularFileWhole) {
    // Seven bytes with a NUL inside, so the read must not stop at the NUL.
    put_text(path("a.tbl"), std::string("41=A\n\0B", 7));
    std::string bytes, error;
    ASSERT_TRUE(read_whole_file(path("a.tbl"), 100, &bytes, &error)) << error;
    EXPECT_EQ(std::string("41=A\n\0B", 7), bytes);
}

TEST_F(Folder, ReadRefusalsLeaveTheBytesAlone) {
    put_text(path("big"), std::string(101, 'x'));
    ASSERT_EQ(0, mkfifo(path("pipe").c_str(), 0600));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
    struct Case {
        const char* name;
        const char* reason;
    };
    // 101 bytes is one over the limit of 100. A missing file gives the system's error text.
    const Case cases[] = {
        {"big", "larger than 100 bytes"},
        {"pipe", "not a regular file"}, // opened at once: no writer is waited for
        {"folder", "not a regular file"},
        {"missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        // bytes starts as "kept" to show that a refusal does not touch it.
        std::string bytes = "kept", error;
        EXPECT_FALSE(read_whole_file(path(c.name), 100, &bytes, &error)) << c.name;
        EXPECT_EQ("kept", bytes) << c.name;
        EXPECT_EQ(c.reason, error) << c.name;
    }
}

// A file whose first bytes are all that counts (the settings file) is read up to a length.
TEST_F(Folder, ReadsTheStartOfARegularFileUpToALength) {
    put_text(path("short"), "abc");
    // Longer than 512, yet read_file_start does not refuse it: it returns the first 512 bytes and
    // drops the tail.
    put_text(path("long"), std::string(600, 'x') + "tail");
    put_text(path("empty"), "");
    ASSERT_EQ(0, mkfifo(path("pipe").c_str(), 0600));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
    struct Case {
        const char* name;
        bool read;
        std::string result; // the bytes, or the reason
    };
    const Case cases[] = {
        {"short", true, "abc"},
        {"long", true, std::string(512, 'x')},
        {"empty", true, ""},
        {"pipe", false, "not a regular file"}, // opened at once: no writer is waited for
        {"folder", false, "not a regular file"},
        {"missing", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string bytes = "kept", error;
        EXPECT_EQ(c.read, read_file_start(path(c.name), 512, &bytes, &error)) << c.name;
        // bytes is replaced only on success and keeps "kept" otherwise. The reason is checked only
        // for refusals.
        EXPECT_EQ(c.read ? c.result : "kept", bytes) << c.name;
        if (!c.read) {
            EXPECT_EQ(c.result, error) << c.name;
        }
    }
}

TEST_F(Folder, CommitReplacesTheTargetAndLeavesNoTemporary) {
    put_text(path("out.png"), "old contents");
    AtomicOutput output;
    std::string error;
    ASSERT_TRUE(output.open(path("out.png"), &error)) << error;
    output.write("new ");
    // Writes before the commit must not reach the target.
    EXPECT_EQ("old contents", file_text(path("out.png"))); // untouched until the commit
    output.write("contents");
    ASSERT_TRUE(output.commit(&error)) << error;
    EXPECT_EQ("new contents", file_text(path("out.png")));
    // Only the target remains, so no temporary is left after the commit.
    EXPECT_EQ(std::set<std::string>{"out.png"}, names());
}

// Destroying an AtomicOutput without a commit throws away what was written.
TEST_F(Folder, OutputDroppedWithoutCommitLeavesTheOldFile) {
    put_text(path("out.bin"), "old");
    {
        AtomicOutput output;
        std::string error;
        ASSERT_TRUE(output.open(path("out.bin"), &error)) << error;
        output.write("half written");
    }
    EXPECT_EQ("old", file_text(path("out.bin")));
    EXPECT_EQ(std::set<std::string>{"out.bin"}, names());
}

TEST_F(Folder, NewFileAppearsOnlyWhenComplete) {
    std::string error;
    // The length is passed on its own, so the data need not end with a NUL.
    ASSERT_TRUE(write_file_atomically(path("new.ips"), "PATCH", 5, &error)) << error;
    EXPECT_EQ("PATCH", file_text(path("new.ips")));
    EXPECT_EQ(std::set<std::string>{"new.ips"}, names());
}

TEST_F(Folder, ReplacementKeepsTheTargetsPermissions) {
    put_text(path("script.txt"), "old");
    // A mode of 0640 differs from what a newly created file would usually get, so a replacement
    // that did not carry the mode over would show.
    ASSERT_EQ(0, chmod(path("script.txt").c_str(), 0640));
    std::string error;
    ASSERT_TRUE(write_file_atomically(path("script.txt"), "new", 3, &error)) << error;
    struct stat info;
    ASSERT_EQ(0, stat(path("script.txt").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
}

TEST_F(Folder, TargetsThatAreNotPlainFilesAreRefusedAndKept) {
    put_text(path("elsewhere"), "must not change");
    ASSERT_EQ(0, symlink(path("elsewhere").c_str(), path("link").c_str()));
    ASSERT_EQ(0, mkfifo(path("pipe").c_str(), 0600));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
    for (const char* name : {"link", "pipe", "folder"}) {
        std::string error;
        EXPECT_FALSE(write_file_atomically(path(name), "x", 1, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // The symlink's target must stay as it was, and all four names remain with no temporary beside
    // them.
    EXPECT_EQ("must not change", file_text(path("elsewhere")));
    EXPECT_EQ((std::set<std::string>{"elsewhere", "link", "pipe", "folder"}), names());
}

TEST_F(Folder, AMissingFolderIsNamedAsTheReason) {
    std::string error;
    EXPECT_FALSE(write_file_atomically(path("no/such/out.bin"), "x", 1, &error));
    EXPECT_EQ("No such file or directory", error);
}

TEST_F(Folder, AReadOnlyTargetIsKept) {
    put_text(path("locked"), "old");
    ASSERT_EQ(0, chmod(path("locked").c_str(), 0444));
    // Root may write any file, so the write is tried by a child that gives up root first.
    ASSERT_EQ(0, chmod(directory.c_str(), 0777));
    pid_t child = fork();
    if (child == 0) {
        // setresuid sets the real, effective and saved user IDs to nobody, so root cannot be taken
        // back. Exit code 3 means the drop failed.
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) _exit(3);
        std::string error;
        bool written = write_file_atomically(path("locked"), "new", 3, &error);
        _exit(!written && error == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Any exit but 0 fails: a write that went through, a different message, or a failed drop.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ("old", file_text(path("locked")));
    EXPECT_EQ(std::set<std::string>{"locked"}, names());
}

TEST(AtomicOutput, AFullDiskFailsTheCommitAndKeepsTheOldFile) {
    // /dev/full takes the open of a temporary nowhere, so the failure comes from a write
    // into a real file instead: a folder on a 64 KiB tmpfs needs root, which tests may lack.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    char pattern[] = "/tmp/vandrel-full-XXXXXX";
    std::string directory = mkdtemp(pattern);
    // Mount errors are silenced. On failure, the empty folder is removed and the test is skipped.
    if (system(("mount -t tmpfs -o size=64k tmpfs '" + directory + "' 2>/dev/null").c_str()) != 0) {
        rmdir(directory.c_str());
        GTEST_SKIP() << "this machine does not let tests mount a tmpfs";
    }
    const std::string target = directory + "/out.bin";
    put_text(target, "old");
    // 256 KiB does not fit in a 64 KiB tmpfs, so a write runs out of space.
    std::string big(256 * 1024, 'x'), error;
    EXPECT_FALSE(write_file_atomically(target, big.data(), big.size(), &error));
    EXPECT_EQ("No space left on device", error);
    EXPECT_EQ("old", file_text(target));
    // The failed temporary must be gone, leaving only out.bin.
    EXPECT_EQ(std::set<std::string>{"out.bin"}, names_in(directory));
    // Unmounted before rmdir, since a folder cannot be removed while it is a mount point.
    EXPECT_EQ(0, system(("umount '" + directory + "'").c_str()));
    rmdir(directory.c_str());
}

} // namespace
