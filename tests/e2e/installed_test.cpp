// Vandrel installed: `cmake --install` of this build into a temporary prefix, then both
// programs run from there, with nothing of the build folder beside them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// One install per test process, into a prefix removed when the process ends.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>("vandrel-install");
        install_ = run_program(
            {CMAKE_PROGRAM,
             {CMAKE_PROGRAM, "--install", VANDREL_BUILD_DIR, "--prefix", prefix_->path()},
             {"PATH=/usr/bin:/bin"},
             "",
             Millis(60000)});
    }
    static void TearDownTestSuite() { prefix_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(install_.finished && install_.status == 0) << "cmake --install failed:\n"
                                                               << install_.out << install_.err;
    }

    static std::string installed(const std::string& relative) {
        return prefix_->path() + "/" + relative;
    }

    static std::unique_ptr<TempDir> prefix_;
    static RunResult install_;
};

std::unique_ptr<TempDir> Installed::prefix_;
RunResult Installed::install_;

TEST_F(Installed, LaysOutTheProgramsAndTheDesktopFiles) {
    std::vector<std::string> expected = {
        "bin/vandrel",
        "bin/vandrel-tool",
        "share/vandrel/Mornu.dat",
        "share/applications/org.vandrel.Vandrel.desktop",
        "share/metainfo/org.vandrel.Vandrel.metainfo.xml",
    };
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected.push_back(std::string("share/icons/hicolor/") + size + "x" + size +
                           "/apps/vandrel.png");
    for (const std::string& file : expected)
        EXPECT_TRUE(file_exists(installed(file))) << file;
    // The window must find its data file in share/vandrel/, not beside itself.
    EXPECT_EQ(list_dir(installed("bin")), (std::vector<std::string>{"vandrel", "vandrel-tool"}));
}

TEST_F(Installed, ToolHelpsAndSearchesAsTheBuiltOneDoes) {
    TempDir dir;
    ASSERT_TRUE(
        write_file(dir.file("game.bin"), "..Sword.." + noise(300, 7) + "\x92\xb0\xa8\xab\x9d"));
    const std::string tool = installed("bin/vandrel-tool");
    const std::string built =
        vandrel_program().substr(0, vandrel_program().rfind('/')) + "/vandrel-tool";

    RunResult help = run_program({tool, {tool, "--help"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vandrel-tool", 0), 0u) << help.out;

    RunResult search = run_program(
        {tool, {tool, "search", "game.bin", "Sword"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    RunResult reference = run_program(
        {built, {built, "search", "game.bin", "Sword"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_NE(search.out.find("000002: 53 77 6F 72 64"), std::string::npos) << search.out;
    EXPECT_EQ(search.out, reference.out);
}

// The desktop menu runs the entry's Exec line with the programs on its PATH.
std::vector<std::string> exec_arguments(const std::string& desktop_entry) {
    std::istringstream lines(desktop_entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) {
            std::istringstream words(line.substr(5));
            std::vector<std::string> arguments;
            for (std::string word; words >> word;)
                if (word[0] != '%') arguments.push_back(word); // file codes: nothing chosen
            return arguments;
        }
    return {};
}

TEST_F(Installed, MenuEntryStartsTheWindowOnItsMainScreen) {
    const std::vector<std::string> exec =
        exec_arguments(read_file(installed("share/applications/org.vandrel.Vandrel.desktop")));
    ASSERT_FALSE(exec.empty());
    ASSERT_EQ(exec[0], "vandrel");

    SessionOptions options;
    options.program = installed("bin/vandrel");
    options.args.assign(exec.begin() + 1, exec.end());
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.program_stdout(), "");
    // A menu start keeps its settings in the configuration folder.
    EXPECT_TRUE(file_exists(session.home_dir() + "/.config/vandrel/Vandrel2.ini"));
    EXPECT_TRUE(list_dir(session.work_dir()).empty());
}

TEST_F(Installed, WindowStartedFromAShellFindsItsDataFile) {
    SessionOptions options;
    options.program = installed("bin/vandrel");
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(list_dir(session.work_dir()), std::vector<std::string>{"Vandrel2.ini"});
}

} // namespace
} // namespace e2e
