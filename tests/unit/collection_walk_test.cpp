/*
 * Tests how a collection is listed. list_collection turns the paths it is given into
 * CollectionItems: it walks folders, opens zip archives into one item per member, and reports what
 * it cannot read as CollectionProblems. Zip members are then read through ZipReader into a
 * RomView, in the same way the loader reads files. The fixture makes a fresh temporary folder for
 * each test, with helpers that write plain files and build zips with libzip. It restores
 * permissions before removal, so a locked folder does not block cleanup.
 */
#include "collection/collection_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include "collection/zip_members.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed at the end.
class CollectionFolder : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-collection-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
    }
    // A test may set a folder's permissions to none. Giving owner_all to the root and to each
    // entry lets remove_all enter and delete them. Errors are ignored so that teardown itself
    // never fails a test.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    // Writes bytes to root/relative, making any missing parent folders, and returns the full path.
    std::string file(const std::string& relative, const std::string& bytes) {
        const std::string path = root + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A .zip made with libzip: the members in this order, "name/" for a folder.
    std::string archive(const std::string& relative,
                        const std::vector<std::pair<std::string, std::string>>& members) {
        const std::string path = root + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        int error = 0;
        // ZIP_TRUNCATE starts from an empty archive even when the file already exists.
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(nullptr, zip);
        for (const auto& member : members) {
            // A name ending in '/' becomes a folder entry with no data.
            if (member.first.back() == '/') {
                zip_dir_add(zip, member.first.c_str(), 0);
                continue;
            }
            // With a last argument of 0, libzip does not free the buffer. It reads the data at
            // zip_close, so the member strings must live until then.
            zip_source_t* source =
                zip_source_buffer(zip, member.second.data(), member.second.size(), 0);
            EXPECT_GE(zip_file_add(zip, member.first.c_str(), source, 0), 0);
        }
        EXPECT_EQ(0, zip_close(zip));
        return path;
    }
    std::string root;
};

// Turns items into strings that can be compared: the path alone, or path|member for an archive
// member.
std::vector<std::string> names(const std::vector<CollectionItem>& items) {
    std::vector<std::string> listed;
    for (const CollectionItem& item : items)
        listed.push_back(item.in_archive ? item.path + "|" + item.member : item.path);
    return listed;
}

TEST_F(CollectionFolder, FoldersAreWalkedByNameWithArchivesOpenedAndOddFilesPassedOver) {
    file("b/z.bin", "z");
    file("b/a/deep/x.gb", "x");
    file("a.bin", "");
    // The uppercase .ZIP extension is still opened as an archive. Its folder entry "dir/" gives no
    // item of its own.
    archive("c/set.ZIP", {{"one.bin", "1"}, {"dir/", ""}, {"dir/two.bin", "22"}});
    fs::create_directories(root + "/empty");
    ASSERT_EQ(0, mkfifo((root + "/b/pipe").c_str(), 0600));
    fs::create_symlink(root + "/b", root + "/c/loop");           // a folder link: not followed
    fs::create_symlink(root + "/b/z.bin", root + "/c/link.bin"); // a file link: followed
    std::vector<CollectionItem> items;
    std::vector<CollectionProblem> problems;
    // a.bin is listed twice, once from the walk and once as the second argument, so a repeated
    // path across arguments is kept. Inside a folder, entries go by name: b/a/deep/x.gb comes
    // before b/z.bin, and link.bin before set.ZIP. Members keep their order in the archive. The
    // empty folder, the fifo and the folder link give neither an item nor a problem.
    list_collection({root, root + "/a.bin"}, &items, &problems);
    EXPECT_TRUE(problems.empty());
    const std::vector<std::string> expected = {
        root + "/a.bin",      root + "/b/a/deep/x.gb",     root + "/b/z.bin",
        root + "/c/link.bin", root + "/c/set.ZIP|one.bin", root + "/c/set.ZIP|dir/two.bin",
        root + "/a.bin",
    };
    EXPECT_EQ(expected, names(items));
}

TEST_F(CollectionFolder, WhatCannotBeWalkedIsAProblemAndTheRestIsListed) {
    file("ok.bin", "ok");
    file("broken.zip", "not an archive at all");
    ASSERT_EQ(0, mkfifo((root + "/pipe").c_str(), 0600));
    struct Case {
        std::string path;
        const char* problem; // empty: listed without a problem
    };
    // Each path is listed on its own. broken.zip has a zip name but no zip contents, so it is a
    // problem, not a plain item.
    const Case cases[] = {
        {root + "/missing.bin", "no such file or folder"},
        {root + "/broken.zip", "not a zip archive"},
        {root + "/pipe", "not a regular file or folder"},
        {root + "/ok.bin", ""},
    };
    for (const Case& c : cases) {
        std::vector<CollectionItem> items;
        std::vector<CollectionProblem> problems;
        list_collection({c.path}, &items, &problems);
        // An empty problem text marks a case that must be listed with no problem.
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.empty()) << c.path;
            EXPECT_EQ(1u, items.size()) << c.path;
            continue;
        }
        ASSERT_EQ(1u, problems.size()) << c.path;
        EXPECT_EQ(c.path, problems[0].path);
        EXPECT_EQ(c.problem, problems[0].problem);
        EXPECT_TRUE(items.empty()) << c.path;
    }
}

// Root reads every folder, so there the listing runs in a child process that has given up
// root for the user nobody.
TEST_F(CollectionFolder, AnUnreadableFolderIsAProblem) {
    file("locked/x.bin", "x");
    file("open/y.bin", "y");
    const uid_t nobody = 65534;
    // As root, the root folder, open and open/y.bin are given to nobody so the child can still
    // read them after dropping root. locked stays with its owner.
    if (geteuid() == 0) {
        for (const char* path : {"", "/open", "/open/y.bin"})
            ASSERT_EQ(0, chown((root + path).c_str(), nobody, nobody)) << path;
    }
    // This is done after writing locked/x.bin, because once the mode is none the folder can no
    // longer be entered to write it.
    fs::permissions(root + "/locked", fs::perms::none);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid has to come before setuid, since a process that has given up root can no longer
        // change its group. Exit code 3 keeps a failed drop apart from a wrong result, which exits
        // with 1.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
        std::vector<CollectionItem> items;
        std::vector<CollectionProblem> problems;
        list_collection({root}, &items, &problems);
        // There must be exactly one problem, for the locked folder, and the only item is
        // open/y.bin. x.bin inside locked must not be listed.
        const bool right = problems.size() == 1 && problems[0].path == root + "/locked" &&
                           names(items) == std::vector<std::string>{root + "/open/y.bin"};
        // _exit skips the test framework's exit handling in the child, so only the parent reports
        // results.
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(3, WEXITSTATUS(status)) << "could not give up root";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the locked folder was not the one problem";
}

TEST_F(CollectionFolder, MembersReadAsTheLoaderReadsFiles) {
    const std::string big(70000, 'q');
    const std::string path =
        archive("set.zip", {{"small.bin", "abc"}, {"big.bin", big}, {"empty.bin", ""}});
    std::vector<ZipMember> members;
    std::string problem;
    ASSERT_TRUE(list_zip_members(path, &members, &problem)) << problem;
    ASSERT_EQ(3u, members.size());
    ZipReader reader;
    // The buffer starts as 100000 bytes of 0xEE, longer than any member, to show that nothing of
    // an earlier image is left past a member's end.
    std::vector<uint8_t> buffer(100000, 0xEE); // an earlier, longer image
    const std::string contents[] = {"abc", big, ""};
    for (int i = 0; i < 3; i++) {
        RomView view;
        ASSERT_TRUE(reader.read_member(path, members[i].index, &buffer, &view, &problem))
            << problem;
        EXPECT_EQ(contents[i].size(), view.size);
        // buffer_length is never below 65536. For "abc" it is 65536, with 65533 padding bytes. For
        // big it is 70000, with no padding.
        EXPECT_EQ(std::max<size_t>(contents[i].size(), 65536), view.buffer_length);
        EXPECT_EQ(contents[i], std::string(view.data, view.data + view.size));
        // Every byte from the member's end up to buffer_length must be zero, not 0xEE left over
        // from before.
        for (size_t k = view.size; k < view.buffer_length; k++)
            ASSERT_EQ(0, view.data[k]) << "byte " << k << " of member " << i;
    }
}

TEST_F(CollectionFolder, ADamagedMemberIsReportedNotTakenAsItsBytes) {
    const std::string path = archive("set.zip", {{"a.bin", std::string(5000, 'a')}});
    // Stored members would keep the bytes plain: flip one inside the compressed data.
    std::fstream zip(path, std::ios::in | std::ios::out | std::ios::binary);
    zip.seekp(40);
    zip.put('\x55');
    zip.close();
    std::vector<ZipMember> members;
    std::string problem;
    // Listing must still succeed; the damage has to show only when the member itself is read.
    ASSERT_TRUE(list_zip_members(path, &members, &problem)) << problem;
    ZipReader reader;
    std::vector<uint8_t> buffer;
    RomView view;
    EXPECT_FALSE(reader.read_member(path, members[0].index, &buffer, &view, &problem));
    EXPECT_NE(std::string::npos, problem.find("member")) << problem;
}

} // namespace
