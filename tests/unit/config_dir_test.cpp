/*
 * Tests how the configuration folder is chosen and created. config_directory picks a folder from
 * how the program was started and from the XDG_CONFIG_HOME and HOME values. set_config_directory
 * fixes the folder that config_file_path and options_file_path put before file names.
 * make_config_directory creates the folder with private permissions.
 */
#include "options/config_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ConfigDir, ShellStartKeepsTheCurrentDirectoryMenuStartTheConfigurationFolder) {
    // A null stands for an unset variable, and an empty directory means the current one. A shell
    // start always gives the current directory. A menu start uses an absolute XDG_CONFIG_HOME,
    // otherwise HOME plus .config, and never doubles a trailing slash. With neither usable, it
    // falls back to the current directory.
    struct Case {
        StartedFrom from;
        const char* xdg_config_home;
        const char* home;
        const char* directory;
    } cases[] = {
        {StartedFrom::shell, "/x/conf", "/home/ann", ""},
        {StartedFrom::menu, nullptr, "/home/ann", "/home/ann/.config/vandrel/"},
        {StartedFrom::menu, nullptr, "/home/ann/", "/home/ann/.config/vandrel/"},
        {StartedFrom::menu, "", "/home/ann", "/home/ann/.config/vandrel/"},
        {StartedFrom::menu, "/x/conf", "/home/ann", "/x/conf/vandrel/"},
        {StartedFrom::menu, "/x/conf/", nullptr, "/x/conf/vandrel/"},
        // A relative XDG_CONFIG_HOME is to be ignored.
        {StartedFrom::menu, "conf", "/home/ann", "/home/ann/.config/vandrel/"},
        {StartedFrom::menu, nullptr, nullptr, ""},
        {StartedFrom::menu, "conf", "", ""},
    };
    // A failure prints both inputs, showing a null as "(null)", because streaming a null char
    // pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(config_directory(c.from, c.xdg_config_home, c.home), c.directory)
            << (c.xdg_config_home ? c.xdg_config_home : "(null)") << " "
            << (c.home ? c.home : "(null)");
}

TEST(ConfigDir, BothFilesLieInTheChosenDirectory) {
    // The folder is set without a trailing slash, yet the joined paths must still get exactly one
    // slash.
    set_config_directory("/home/ann/.config/vandrel");
    EXPECT_EQ(config_file_path("Vandrel2.ini"), "/home/ann/.config/vandrel/Vandrel2.ini");
    EXPECT_EQ(options_file_path(), "/home/ann/.config/vandrel/Vandrel2.opt");
    // An empty folder leaves the bare names, which are then relative to the current directory.
    set_config_directory("");
    EXPECT_EQ(config_file_path("Vandrel2.ini"), "Vandrel2.ini");
    EXPECT_EQ(options_file_path(), "Vandrel2.opt");
}

class MakeConfigDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-config-XXXXXX";
        root = mkdtemp(pattern);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // True only for an existing folder whose permission bits are exactly 0700.
    bool is_private_directory(const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
               (status.st_mode & 0777) == 0700;
    }
    std::string root;
    std::string error;
};

TEST_F(MakeConfigDir, MakesTheMissingParentsToo) {
    const std::string directory = root + "/home/.config/vandrel/";
    ASSERT_TRUE(make_config_directory(directory, &error)) << error;
    // The parent .config made on the way must be private too, not just the last folder.
    EXPECT_TRUE(is_private_directory(root + "/home/.config"));
    EXPECT_TRUE(is_private_directory(directory));
    // A second start finds it there.
    EXPECT_TRUE(make_config_directory(directory, &error)) << error;
}

TEST_F(MakeConfigDir, AFileInTheWayIsReported) {
    std::FILE* file = std::fopen((root + "/.config").c_str(), "w");
    ASSERT_TRUE(file);
    std::fclose(file);
    EXPECT_FALSE(make_config_directory(root + "/.config/vandrel/", &error));
    // The message must name the file that blocks the path.
    EXPECT_NE(error.find(root + "/.config"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(make_config_directory(root + "/.config", &error));
    // When the folder itself is a file, the exact message is "Not a folder: " followed by the
    // path.
    EXPECT_EQ(error, "Not a folder: " + root + "/.config");
}

TEST_F(MakeConfigDir, TheCurrentDirectoryNeedsNothing) {
    // An empty name is the current directory, so there is nothing to create.
    EXPECT_TRUE(make_config_directory("", &error));
}

} // namespace
