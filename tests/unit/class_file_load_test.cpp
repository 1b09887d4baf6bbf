/*
 * Checks load_class_file on real files in a fresh temporary folder: a good file, one repeating a
 * character, a named pipe and a missing path. Each refusal starts with the path and ": ", and none
 * disturbs the classes already loaded. The folder and its files are removed at the end.
 */
#include "search/char_classes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ClassFileLoad, ReadsAFileAndNamesThePathInEveryRefusal) {
    char pattern[] = "/tmp/vandrel-classes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string good = folder + "/game.txt", bad = folder + "/bad.txt",
                      pipe = folder + "/pipe", missing = folder + "/missing.txt";
    FILE* file = std::fopen(good.c_str(), "wb");
    std::fputs("アイウ\nxyz\n", file);
    std::fclose(file);
    file = std::fopen(bad.c_str(), "wb");
    std::fputs("abc\nca\n", file);
    std::fclose(file);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    std::vector<CharClass> classes;
    std::string error;
    ASSERT_TRUE(load_class_file(good, &classes, &error)) << error;
    EXPECT_EQ(classes.size(), 2u);
    EXPECT_FALSE(load_class_file(bad, &classes, &error));
    EXPECT_EQ(error, bad + ": line 2: 'c' (U+0063) already stands in line 1");
    // Only the path prefix is checked for these two, and the reason after it is left open.
    for (const std::string& path : {pipe, missing}) {
        EXPECT_FALSE(load_class_file(path, &classes, &error)); // the pipe refused at once
        EXPECT_EQ(error.compare(0, path.size() + 2, path + ": "), 0) << error;
    }
    EXPECT_EQ(classes.size(), 2u) << "refusals keep what was there";
    for (const std::string& path : {good, bad, pipe})
        unlink(path.c_str());
    rmdir(folder.c_str());
}

} // namespace
