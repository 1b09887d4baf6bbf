// Vandrel installed: `cmake --install` of this build into a temporary prefix, then both
// programs run from there, with nothing of the build folder beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// One install per test process, into a prefix removed when the process ends.
class Installed : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite: installs the build tree into a fresh prefix
    // with PATH cut to the system folders and a 60 second limit. The result is only stored here,
    // so that SetUp can report a failed install in every test.
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>("vandrel-install");
        install_ = run_program(
            {CMAKE_PROGRAM,
             {CMAKE_PROGRAM, "--install", VANDREL_BUILD_DIR, "--prefix", prefix_->path()},
             {"PATH=/usr/bin:/bin"},
             "",
             Millis(60000)});
    }
    // Drops the prefix after the last test of the suite, so the installed tree does not outlive
    // the run.
    static void TearDownTestSuite() { prefix_.reset(); }
    void SetUp() override {
        // Checked before every test, so a failed or timed-out install fails each test with cmake's
        // own output rather than with a missing file further on; an ASSERT here skips the test
        // body.
        ASSERT_TRUE(install_.finished && install_.status == 0) << "cmake --install failed:\n"
                                                               << install_.out << install_.err;
    }

    // Joins the prefix and a path inside it, e.g. "bin/vandrel" gives "<prefix>/bin/vandrel";
    // valid only while SetUpTestSuite's prefix exists.
    static std::string installed(const std::string& relative) {
        return prefix_->path() + "/" + relative;
    }

    // Shared by every test of the suite; set once in SetUpTestSuite.
    static std::unique_ptr<TempDir> prefix_;
    static RunResult install_;
};

// Out-of-class definitions the static members need.
std::unique_ptr<TempDir> Installed::prefix_;
RunResult Installed::install_;

TEST_F(Installed, LaysOutTheProgramsAndTheDesktopFiles) {
    std::vector<std::string> expected = {
        "bin/vandrel",
        "bin/vandrel-tool",
        "share/vandrel/Mornu.dat",
        "share/applications/org.vandrel.Vandrel.desktop",
        "share/metainfo/org.vandrel.Vandrel.metainfo.xml",
        "share/man/man1/vandrel.1",
        "share/man/man1/vandrel-tool.1",
        "share/bash-completion/completions/vandrel",
        "share/bash-completion/completions/vandrel-tool",
    };
    // Eight square icon sizes, e.g. "16" gives "share/icons/hicolor/16x16/apps/vandrel.png", which
    // brings the list to 17 files.
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected.push_back(std::string("share/icons/hicolor/") + size + "x" + size +
                           "/apps/vandrel.png");
    // EXPECT rather than ASSERT, so every missing file is named, not just the first.
    for (const std::string& file : expected)
        EXPECT_TRUE(file_exists(installed(file))) << file;
    // The window must find its data file in share/vandrel/, not beside itself.
    EXPECT_EQ(list_dir(installed("bin")), (std::vector<std::string>{"vandrel", "vandrel-tool"}));
}

TEST_F(Installed, ToolHelpsAndSearchesAsTheBuiltOneDoes) {
    TempDir dir;
    // "Sword" starts two bytes in, which is why the match below is expected at offset 000002.
    ASSERT_TRUE(
        write_file(dir.file("game.bin"), "..Sword.." + noise(300, 7) + "\x92\xb0\xa8\xab\x9d"));
    const std::string tool = installed("bin/vandrel-tool");
    // The tool built beside the window program: everything up to the last '/' of its path, plus
    // "vandrel-tool".
    const std::string built =
        vandrel_program().substr(0, vandrel_program().rfind('/')) + "/vandrel-tool";

    RunResult help = run_program({tool, {tool, "--help"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 matches only at the start, so the usage line must open the output.
    EXPECT_EQ(help.out.rfind("Usage: vandrel-tool", 0), 0u) << help.out;

    RunResult search = run_program(
        {tool, {tool, "search", "game.bin", "Sword"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    RunResult reference = run_program(
        {built, {built, "search", "game.bin", "Sword"}, {"PATH=/usr/bin:/bin"}, dir.path()});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_NE(search.out.find("000002: 53 77 6F 72 64"), std::string::npos) << search.out;
    // Byte for byte the same output as the built tool gives on the same file and arguments.
    EXPECT_EQ(search.out, reference.out);
}

// The desktop menu runs the entry's Exec line with the programs on its PATH.
std::vector<std::string> exec_arguments(const std::string& desktop_entry) {
    // Only the first "Exec=" line counts; the key must start the line. Without one, the result is
    // empty.
    std::istringstream lines(desktop_entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) {
            // Skips the five characters of "Exec=" and splits the rest on whitespace; >> never
            // yields an empty word, so word[0] exists.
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
    // A bare name, not a path, so the entry relies on the menu's PATH.
    ASSERT_EQ(exec[0], "vandrel");

    SessionOptions options;
    options.program = installed("bin/vandrel");
    // Whatever the entry passes after the program name, with % codes already removed.
    options.args.assign(exec.begin() + 1, exec.end());
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    // Nothing may be written to standard output on a menu start.
    EXPECT_EQ(session.program_stdout(), "");
    // A menu start keeps its settings in the configuration folder.
    EXPECT_TRUE(file_exists(session.home_dir() + "/.config/vandrel/Vandrel2.ini"));
    // The working directory stays empty, unlike a start from a shell, which leaves its settings
    // there.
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
    // A shell start keeps its settings file in the working directory and writes nothing else
    // there.
    EXPECT_EQ(list_dir(session.work_dir()), std::vector<std::string>{"Vandrel2.ini"});
}

// What Tab offers after `words` (the last one being completed), from bash with Debian's
// completion helpers and the installed completion file, run in `cwd`.
std::vector<std::string> offered(const std::string& completion_file,
                                 const std::vector<std::string>& words, const std::string& cwd) {
    // The completion file is $1; after shift the words fill COMP_WORDS, and COMP_CWORD points at
    // the last. The function is the third field of `complete -p`, as in "complete -F func name",
    // and it is called as bash would call it, with the command, the current word and the one
    // before. COMPREPLY is printed one entry per line.
    const char script[] =
        "source /usr/share/bash-completion/bash_completion\n"
        "source \"$1\"\n"
        "shift\n"
        "COMP_WORDS=(\"$@\")\n"
        "COMP_CWORD=$(($# - 1))\n"
        "COMP_LINE=\"$*\"\n"
        "COMP_POINT=${#COMP_LINE}\n"
        "function=$(complete -p \"$1\" | awk '{print $3}')\n"
        "\"$function\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // "bash" fills $0, so the completion file lands in $1 and the words follow it.
    std::vector<std::string> argv = {"bash", "-c", script, "bash", completion_file};
    argv.insert(argv.end(), words.begin(), words.end());
    RunResult run = run_program({"/bin/bash", argv, {"PATH=/usr/bin:/bin"}, cwd});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    // Empty lines are dropped and the rest sorted, so the order COMPREPLY was filled in does not
    // matter.
    for (std::string line; std::getline(out, line);)
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Membership only: extra candidates never fail a check.
bool holds(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

TEST_F(Installed, BashCompletesCommandsOptionsFormatsAndFiles) {
    const std::string file = installed("share/bash-completion/completions/vandrel-tool");
    ASSERT_TRUE(file_exists(file));
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("game.bin"), "x"));

    // Both begin with "tiles", so Tab on "ti" completes to "tiles" and then offers the two.
    EXPECT_EQ(offered(file, {"vandrel-tool", "ti"}, dir.path()),
              (std::vector<std::string>{"tiles", "tiles-import"}));
    // An empty word offers every command; the loop only demands these, so more may be offered.
    const std::vector<std::string> commands = offered(file, {"vandrel-tool", ""}, dir.path());
    for (const char* command : {"search", "hex", "tiles", "table", "deinterleave", "values", "dump",
                                "insert", "patch", "apply", "pointers", "grep", "tiles-import"})
        EXPECT_TRUE(holds(commands, command)) << command;
    EXPECT_EQ(offered(file, {"vandrel-tool", "tiles", "--fo"}, dir.path()),
              std::vector<std::string>{"--format"});
    const std::vector<std::string> formats =
        offered(file, {"vandrel-tool", "tiles", "--format", "2"}, dir.path());
    // The prefix "2" must offer at least both two-bit formats.
    EXPECT_TRUE(holds(formats, "2bpp") && holds(formats, "2planes"));
    EXPECT_TRUE(holds(offered(file, {"vandrel-tool", "search", "ga"}, dir.path()), "game.bin"));
    // After -o, the offered candidates must include a file name from the working directory.
    EXPECT_TRUE(
        holds(offered(file, {"vandrel-tool", "tiles", "-o", "ga"}, dir.path()), "game.bin"));
    // An option of another command is not offered.
    EXPECT_FALSE(holds(offered(file, {"vandrel-tool", "search", "--"}, dir.path()), "--format"));
}

// A manual page as man shows it in a terminal; fails the test on any complaint from groff.
std::string rendered_page(const std::string& page) {
    // -l reads the given file rather than a page from the manual path, and --warnings sends
    // groff's warnings to stderr. A fixed width of 100 and cat as pager keep the text plain and
    // the indentation predictable.
    RunResult man = run_program({"/usr/bin/man",
                                 {"man", "--warnings", "-E", "UTF-8", "-l", page},
                                 {"PATH=/usr/bin:/bin", "MANWIDTH=100", "MANPAGER=cat"},
                                 "",
                                 Millis(30000)});
    EXPECT_EQ(man.status, 0) << page << man.err;
    // Any groff warning lands in stderr and fails the page.
    EXPECT_EQ(man.err, "") << page;
    return man.out;
}

TEST_F(Installed, ManualPagesReadAndTellEveryOptionTheHelpTells) {
    for (const std::string program : {"vandrel", "vandrel-tool"}) {
        const std::string text = rendered_page(installed("share/man/man1/" + program + ".1"));
        // The NAME section as rendered: the heading, then the body indented seven spaces as
        // "program - ".
        EXPECT_NE(text.find("NAME\n       " + program + " - "), std::string::npos) << text;
        EXPECT_NE(text.find("SYNOPSIS"), std::string::npos) << text;
    }
    const std::string text = rendered_page(installed("share/man/man1/vandrel-tool.1"));
    const std::string tool = installed("bin/vandrel-tool");
    for (const char* command : {"search", "hex", "tiles", "table", "deinterleave"}) {
        // Each command must appear on a line of its own, indented three spaces.
        EXPECT_NE(text.find(std::string("   ") + command + "\n"), std::string::npos) << command;
        RunResult help =
            run_program({tool, {tool, command, "--help"}, {"PATH=/usr/bin:/bin"}, ""});
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  -", 0) == 0) {
                // Help lines starting "  -" hold options; the option runs from column 2 to the
                // first space or comma, e.g. "  -o, --out FILE" gives "-o". The page must contain
                // it somewhere.
                const std::string option = line.substr(2, line.find_first_of(" ,", 2) - 2);
                EXPECT_NE(text.find(option), std::string::npos) << command << " " << option;
            }
    }
}

} // namespace
} // namespace e2e
