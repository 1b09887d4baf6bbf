// vandrel-tool's table commands run as a translator runs them: hex --table, dump and insert
// on small files made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as given, 0x0A included, and an existing file is truncated, so a
// rewritten script replaces the old one whole.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A linear image: three 2-byte little-endian pointers at 0 to "Hi" (0x10), "Bye" (0x13) and
// "the end" (0x17), each ended by FF; around them bytes without an entry.
const char TABLE[] = "\xEF\xBB\xBF"
                     "48=H\n69=i\n42=B\n79=y\n65=e\n20= \n6E=n\n64=d\nA0=the\n8140=\xE3\x81\x82\n"
                     "/FF=<end>\n*FE\n";

// Builds a 0x30-byte image: the pointers at 0, then 0x07 filler up to 0x10, then the three strings
// at 0x10..0x1C. At 0x1D comes a string of 81 40 (the two-byte key), 48, FE and 69, ended by FF at
// 0x22, then filler again.
std::string image() {
    // The length is passed because the literal holds zero bytes; a constructor without a length
    // would stop at the first one and keep only "\x10".
    std::string rom("\x10\x00\x13\x00\x17\x00", 6);
    rom.resize(0x10, '\x07');
    rom += std::string("\x48\x69\xFF\x42\x79\x65\xFF\xA0\x20\x65\x6E\x64\xFF", 13);
    rom += std::string("\x81\x40\x48\xFE\x69\xFF", 6);
    rom.resize(0x30, '\x07');
    return rom;
}

// One temporary folder holding game.bin and game.tbl; the other scripts, tables and outputs the
// tests write go there too, each under a name of its own.
struct Files {
    std::string dir, rom, table;
    Files() {
        std::string pattern = (fs::temp_directory_path() / "vandrel-text-XXXXXX").string();
        // mkdtemp writes the finished name into the buffer itself, so pattern is read back
        // afterwards; no test can run without the folder, hence the abort.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        rom = path("game.bin");
        table = path("game.tbl");
        write_file(rom, image());
        write_file(table, TABLE);
    }
    // The error_code overload keeps remove_all from throwing out of the destructor.
    ~Files() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

// The static is made on the first call and destroyed at exit, so every test in the process shares
// one folder and one game.bin; that is why the insert tests check that game.bin still equals
// image().
const Files& files() {
    static Files made;
    return made;
}

// The tool's output is caught in stdout.txt and stderr.txt in the shared folder, and each run
// truncates both files.
ToolRun run_tool(const std::vector<std::string>& args) {
    return run_tool_in(files().dir, args);
}

std::string file_text(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ToolHexTable, TheTextColumnDecodesThroughTheTableOneCellPerByte) {
    // From 0x10, two 16-byte lines cover 0x10..0x2F. Every byte gets exactly one text cell, so a
    // two-byte key or a one-byte multi-letter entry fills as many cells as it has bytes, and the
    // 0x07 filler, which has no entry, shows as '.'.
    ToolRun run =
        run_tool({"hex", files().rom, "--table", files().table, "--from", "0x10", "--lines", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // あ has no glyph in the window's font (▒), its second byte is ─; "the" is cut (t);
    // end tokens are ■, the line break ¬.
    EXPECT_EQ(run.out, "000010: 48 69 FF 42 79 65 FF A0 20 65 6E 64 FF 81 40 48 "
                       "[Hi\u25A0Bye\u25A0t end\u25A0\u2592\u2500H] \n"
                       "000020: FE 69 FF 07 07 07 07 07 07 07 07 07 07 07 07 07 "
                       "[\u00ACi\u25A0.............] \n");
}

TEST(ToolHexTable, ARefusedTableIsNamedWithItsLine) {
    const std::string bad = files().path("bad.tbl");
    write_file(bad, "41=A\n# a remark\n41=B\n");
    ToolRun run = run_tool({"hex", files().rom, "--table", bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vandrel-tool: " + bad + ": line 3: key 41 is given twice (first on line 1)\n");
    EXPECT_EQ(run.out, "");
    run = run_tool({"hex", files().rom, "--table", files().table, "--bases", "a=61"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot be used together"), std::string::npos) << run.err;
}

TEST(ToolDump, WritesEachStringUnderItsOffset) {
    // The last string starts at 0x1D, the --to bound itself, and is still dumped whole up to its
    // FF at 0x22; its FE becomes the newline between "H" and "i".
    ToolRun run =
        run_tool({"dump", files().rom, "--table", files().table, "--from", "0x10", "--to", "0x1D"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "@000010\nHi\n@000013\nBye\n@000017\nthe end\n"
                       "@00001D\n\xE3\x81\x82H\ni\n");

    // With --pointers the strings are read through the three 2-byte pointers at 0, and each header
    // is tagged with its pointer's index; with -o nothing goes to stdout.
    run = run_tool({"dump", files().rom, "--table", files().table, "--pointers", "0", "--count",
                    "3", "--width", "2", "-o", files().path("pointed.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(file_text(files().path("pointed.txt")),
              "@000010 #0\nHi\n@000013 #1\nBye\n@000017 #2\nthe end\n");
}

TEST(ToolInsert, AnUnchangedScriptGivesTheRomBackByteForByte) {
    const std::string script = files().path("same.txt"), out = files().path("same.bin");
    // The script spans all 0x30 bytes, pointers and filler included, so comparing the result with
    // image() checks a full round trip.
    ASSERT_EQ(run_tool({"dump", files().rom, "--table", files().table, "--from", "0", "--to",
                        "0x2F", "-o", script})
                  .status,
              0);
    ToolRun run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(file_text(out), image());
    EXPECT_EQ(file_text(files().rom), image());
}

TEST(ToolInsert, ALongerStringMovesAndItsPointerIsRewritten) {
    const std::string script = files().path("longer.txt"), out = files().path("longer.bin");
    // "Hey" does not fit the three bytes of "Hi"; "the end" shrinks to nothing and frees
    // 0x18..0x1C, where "Hey" goes.
    write_file(script, "@000010 #0\nHey\n@000013 #1\nBye\n@000017 #2\n\n");
    // Without --pointers a string longer than its room has nowhere to move, so the insert is
    // refused with status 1.
    ToolRun run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("give the pointer table with --pointers"), std::string::npos);

    run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out,
                    "--pointers", "0", "--count", "3", "--width", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expected = image();
    expected[0] = '\x18';                             // pointer #0
    expected[0x17] = '\xFF';                          // "" in place
    // Four bytes at 0x18..0x1B; 0x1C keeps its old FF, and the old "Hi" at 0x10..0x12 is left as
    // it was.
    expected.replace(0x18, 4, "\x48\x65\x79\xFF", 4); // "Hey"
    EXPECT_EQ(file_text(out), expected);
    // The source image is only read, never written.
    EXPECT_EQ(file_text(files().rom), image());
}

TEST(ToolInsert, StringsThatFitOnlyInTotalArePackedAnewAndEveryMoveIsTold) {
    const std::string script = files().path("packed.txt"), out = files().path("packed.bin");
    // "Bye Bye" needs 8 bytes; with "H" and "the" in place the free space is 5 + 4 bytes, so
    // all three are packed anew into the 13 bytes they used, the longest first.
    write_file(script, "@000010 #0\nH\n@000013 #1\nBye Bye\n@000017 #2\nthe\n");
    ToolRun run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out,
                            "--pointers", "0", "--count", "3", "--width", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each move is reported in script order under the line of its @ header (1, 3, 5), and the size
    // of the new file comes last.
    EXPECT_EQ(run.out, "line 1: the string at 0x000010 moved to 0x000018; pointer #0 now holds "
                       "$0018\n"
                       "line 3: the string at 0x000013 moved to 0x000010; pointer #1 now holds "
                       "$0010\n"
                       "line 5: the string at 0x000017 moved to 0x00001A; pointer #2 now holds "
                       "$001A\n" +
                           out + ": 48 bytes\n");
    std::string expected = image();
    // Only the low bytes change, since every new address is below 0x100.
    expected[0] = '\x18', expected[2] = '\x10', expected[4] = '\x1A';
    // "Bye Bye" fills 0x10..0x17, then the two 2-byte strings follow, "H" before "the", at 0x18
    // and 0x1A; 0x1C keeps its FF.
    expected.replace(0x10, 12, "\x42\x79\x65\x20\x42\x79\x65\xFF\x48\xFF\xA0\xFF", 12);
    EXPECT_EQ(file_text(out), expected);

    // Without pointer #2 "the" cannot move, and splits the space into 7 and 4 bytes.
    const std::string split = files().path("split.bin");
    // This header has no pointer index and --count is 2, so "the" (A0 FF) stays at 0x17..0x18.
    write_file(script, "@000010 #0\nH\n@000013 #1\nBye Bye\n@000017\nthe\n");
    run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", split,
                    "--pointers", "0", "--count", "2", "--width", "2"});
    // The pieces are 0x10..0x16 and 0x19..0x1C; "H" and "Bye Bye" need 2 + 8 bytes of those 11,
    // but the 8 fit in neither piece.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vandrel-tool: " + script +
                           ": line 3: no free run of 8 bytes is left for this string: the strings "
                           "that can move need 10 bytes and 11 are free, but in pieces of 7 and "
                           "4 bytes; shorten it or another string\n");
    // A refused insert leaves no output file behind.
    EXPECT_FALSE(fs::exists(split));
}

TEST(ToolInsert, TooLongStringsAreErrorsNamingLineAndBytes) {
    const std::string script = files().path("long.txt"), out = files().path("long.bin");
    write_file(script, "@000013\nBye\n@000010\nHey\n");
    ToolRun run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vandrel-tool: " + script +
                           ": line 3: the string at 0x000010 is 1 byte too long: it needs 4 "
                           "bytes, its room is 3 bytes (with --pointers it could move)\n");
    EXPECT_FALSE(fs::exists(out));

    // "Hi the end" encodes as 48 69 20 A0 20 65 6E 64 FF, 9 bytes, since "the" exists only as
    // entry A0. The script's strings used 0x10..0x16, 7 bytes; "Bye" takes 4 of them, leaving the
    // 3 in the message.
    write_file(script, "@000010 #0\nHi the end\n@000013 #1\nBye\n");
    run = run_tool({"insert", files().rom, script, "--table", files().table, "-o", out,
                    "--pointers", "0", "--count", "3", "--width", "2", "--map", "linear"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": the moved strings need 9 bytes but the space the original strings "
                           "used holds 3 bytes free: 6 bytes short"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(out));

    // The path is spelled with "/./", yet it names game.bin itself, and the tool refuses it as a
    // usage error.
    run = run_tool({"insert", files().rom, script, "--table", files().table, "-o",
                    files().dir + "/./game.bin"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("never overwritten"), std::string::npos) << run.err;
    EXPECT_EQ(file_text(files().rom), image());
}

// None of the named files exist in the folder, so each expected message comes from the argument
// checks, each with status 2.
TEST(ToolInsert, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"insert", "a.bin", "s.txt", "-o", "b.bin"}, "missing --table FILE"},
        {{"insert", "a.bin", "s.txt", "--table", "t.tbl"}, "missing -o NEW"},
        {{"insert", "a.bin", "--table", "t.tbl", "-o", "b.bin"}, "missing SCRIPT"},
        {{"insert", "a.bin", "s.txt", "--table", "t.tbl", "-o", "b.bin", "--pointers", "0"},
         "missing --count"},
        {{"insert", "a.bin", "s.txt", "--table", "t.tbl", "-o", "b.bin", "--count", "3"},
         "--count needs --pointers"},
        {{"dump", "a.bin", "--table", "t.tbl", "--pointers", "0", "--count", "2", "--width", "5"},
         "--width must be 2, 3 or 4, not '5'"},
        {{"dump", "a.bin", "--table", "t.tbl", "--pointers", "0", "--count", "2", "--endian",
          "middle"},
         "--endian must be little or big, not 'middle'"},
        {{"dump", "a.bin", "--table", "t.tbl", "--pointers", "0", "--count", "2", "--map", "psx"},
         "--map must be one of linear|nes|snes-lorom|snes-hirom|gb|gba|genesis, not 'psx'"},
        {{"dump", "a.bin", "--table", "t.tbl", "--from", "0x20", "--to", "0x10"},
         "--to comes before --from"},
        {{"dump", "a.bin", "--table", "t.tbl", "--from", "0"}, "missing --to"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        // The case's message is printed with a failed status check, to tell which case broke.
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
