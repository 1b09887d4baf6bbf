/*
 * Tests where the data file is looked for. data_file_path replaces the last part of the program
 * path with Mornu.dat, splitting at the last slash or backslash. data_file_candidates lists that
 * path first. It then adds the installed folder, joined to the program's folder when relative or
 * used as it is when absolute.
 */
#include "app/data_path.h"

#include <gtest/gtest.h>

TEST(DataPath, ReplacesTheFileNamePartOfTheProgramPath) {
    struct Case {
        const char* program;
        const char* data;
    } cases[] = {
        {"/usr/local/bin/vandrel", "/usr/local/bin/Mornu.dat"},
        {"vandrel", "Mornu.dat"},
        {"./vandrel", "./Mornu.dat"},
        {"C:\\TOOLS\\VANDREL.EXE", "C:\\TOOLS\\Mornu.dat"},
        {"/odd\\dir/x", "/odd\\dir/Mornu.dat"},
        {"/", "/Mornu.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data_file_path(c.program), c.data) << c.program;
}

TEST(DataPath, PathsOfAnyLengthFit) {
    // A folder name of 4000 characters: the result must not be cut to a fixed buffer size.
    std::string directory = "/" + std::string(4000, 'd') + "/";
    EXPECT_EQ(data_file_path(directory + "vandrel"), directory + "Mornu.dat");
}

TEST(DataPath, InstalledLayoutIsTriedAfterTheProgramsOwnFolder) {
    struct Case {
        const char* program;
        const char* installed_dir;
        std::vector<std::string> candidates;
    } cases[] = {
        {"/usr/bin/vandrel",
         "../share/vandrel",
         {"/usr/bin/Mornu.dat", "/usr/bin/../share/vandrel/Mornu.dat"}},
        {"/opt/v/bin/vandrel",
         "../share/vandrel/",
         {"/opt/v/bin/Mornu.dat", "/opt/v/bin/../share/vandrel/Mornu.dat"}},
        {"/opt/v/bin/vandrel",
         "/usr/share/vandrel",
         {"/opt/v/bin/Mornu.dat", "/usr/share/vandrel/Mornu.dat"}},
        // No folder to start from: only the current directory, as before.
        {"vandrel", "../share/vandrel", {"Mornu.dat"}},
        {"/usr/bin/vandrel", "", {"/usr/bin/Mornu.dat"}},
    };
    // The ".." is kept as written and a trailing slash is not doubled. An empty installed folder
    // adds no second candidate.
    for (const Case& c : cases)
        EXPECT_EQ(data_file_candidates(c.program, c.installed_dir), c.candidates) << c.program;
}
