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
    for (const Case& c : cases) EXPECT_EQ(data_file_path(c.program), c.data) << c.program;
}

TEST(DataPath, PathsOfAnyLengthFit) {
    std::string directory = "/" + std::string(4000, 'd') + "/";
    EXPECT_EQ(data_file_path(directory + "vandrel"), directory + "Mornu.dat");
}
