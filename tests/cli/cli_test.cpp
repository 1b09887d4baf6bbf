// vandrel-tool run as a user runs it: the built program on files made here, its output
// compared with what the program's own formatting functions give for the same bytes.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "hexview/hex_lines.h"
#include "rom/genesis.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"
#include "search/relative_search.h"
#include "tests/cli/png_reader.h"
#include "tests/cli/tool_run.h"
#include "tests/small_disk.h"
#include "tests/unit/noise.h"
#include "tileview/tile_decode.h"
#include "tileview/tile_navigation.h"
#include "tools/vandrel_tool/png_sheet.h"
#include "tools/vandrel_tool/tile_sheet.h"

namespace {

namespace fs = std::filesystem;

// These are the exact standard-error lines the tool gives for the two search notices. Tests
// compare whole error outputs against them, so the wording must match the tool's byte for byte,
// newline included.
const char WEAK[] = "Warning: This string may produce too many matches!\n";
const char FULL[] = "Warning: 1024 matches found. All further matches are ignored!\n";

// The stream is opened in binary mode so the bytes pass unchanged, and the default mode truncates
// any file already at the path.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 'A' at 0x80 and 'a' at 0x9A; anything else is 0.
std::vector<uint8_t> shifted(const char* text) {
    // Example: "Sword" becomes 92 B0 A8 AB 9D, since 'S' is 0x80 + 18 and 'w' is 0x9A + 22. A
    // space becomes 0, which is the 00 seen between the two words in the worked example.
    std::vector<uint8_t> bytes;
    for (const char* c = text; *c; c++) {
        if (*c >= 'a' && *c <= 'z')
            bytes.push_back(uint8_t(0x9A + (*c - 'a')));
        else if (*c >= 'A' && *c <= 'Z')
            bytes.push_back(uint8_t(0x80 + (*c - 'A')));
        else
            bytes.push_back(0);
    }
    return bytes;
}

// A plain cartridge of two 16 KiB blocks with "SEGA" at 0x100 and "Sword" at an odd offset.
std::vector<uint8_t> genesis_cartridge() {
    // ToolDeinterleave compares the tool's output with a second call of this function, so the same
    // seed must give the same noise each time.
    std::vector<uint8_t> plain = noise(2 * GENESIS_BLOCK, 7);
    std::memcpy(plain.data() + 0x100, "SEGA", 4);
    // The offset 0x4321 is odd, so in the interleaved file the word's bytes are split between the
    // two halves of its block. Finding "004321: 53 77 6F 72 64" again shows that deinterleaving
    // put them back in order.
    std::memcpy(plain.data() + 0x4321, "Sword", 5);
    return plain;
}

// How an interleaving copier stores it: a header, then per block the odd bytes, the even ones.
std::vector<uint8_t> interleave(const std::vector<uint8_t>& plain) {
    // GENESIS_HEADER bytes of 0x33 come first. plain.size() must be a whole number of
    // GENESIS_BLOCK blocks, or the inner loops read past its end. Example: plain bytes 0 1 2 3 of
    // a block are stored as 1 3 ... then 0 2 ....
    std::vector<uint8_t> stored(GENESIS_HEADER, 0x33);
    for (size_t block = 0; block < plain.size(); block += GENESIS_BLOCK) {
        for (size_t k = 0; k < GENESIS_BLOCK / 2; k++)
            stored.push_back(plain[block + 2 * k + 1]);
        for (size_t k = 0; k < GENESIS_BLOCK / 2; k++)
            stored.push_back(plain[block + 2 * k]);
    }
    return stored;
}

// The files every test of this process works on, in a directory of its own.
struct Fixtures {
    // The object is built once, on the first call of fixtures(), and its directory is removed at
    // exit, so every test in the process shares these inputs. Tests may add files beside them but
    // must leave these as they are.
    std::string dir;
    std::string game;  // 0x3000 bytes: ASCII "Sword!" at 0x10, shifted "Sword Shield" at 0x1234
    std::string tiles; // 100000 bytes of noise
    std::string interleaved; // genesis_cartridge() interleaved
    std::string empty;
    std::string directory;

    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable std::string
    // passed through data(). A failure aborts, since no test could run without the directory.
    Fixtures() {
        std::string pattern = (fs::temp_directory_path() / "vandrel-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        game = dir + "/game.bin";
        std::vector<uint8_t> bytes(0x3000, 0);
        // The bytes after "Sword!" are 00 31, and they appear as the last two columns of the first
        // line in the worked search example.
        const uint8_t sword[] = {0x53, 0x77, 0x6F, 0x72, 0x64, 0x21, 0x00, 0x31};
        std::memcpy(bytes.data() + 0x10, sword, sizeof sword);
        std::vector<uint8_t> word = shifted("Sword Shield");
        std::memcpy(bytes.data() + 0x1234, word.data(), word.size());
        write_file(game, bytes);
        tiles = dir + "/tiles.bin";
        write_file(tiles, noise(100000, 3));
        interleaved = dir + "/interleaved.smd";
        write_file(interleaved, interleave(genesis_cartridge()));
        empty = dir + "/empty.bin";
        write_file(empty, {});
        directory = dir + "/folder";
        // The folder gives the "is a directory" error case a real directory to refuse as input.
        fs::create_directory(directory);
    }
    // remove_all with an error_code reports failures instead of throwing, so teardown at program
    // exit cannot end in an exception.
    ~Fixtures() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

// This is a function-local static, built on first use after main has started and destroyed at
// exit. Tests reach the shared files only through here.
const Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

// Runs the tool with its standard output going to `out_path` (its text is read back from
// there) and, when `prefix` is given, under that program (setpriv ... vandrel-tool ...).
ToolRun run_tool_into(const std::string& out_path, const std::vector<std::string>& args,
                      const std::vector<std::string>& prefix = {}) {
    // Standard error goes to stderr.txt in the fixture directory for each run made this way.
    return run_tool_to(out_path, fixtures().path("stderr.txt"), args, prefix);
}

ToolRun run_tool(const std::vector<std::string>& args) {
    return run_tool_in(fixtures().dir, args);
}

// The file as the program loads it.
struct Loaded {
    // The file is loaded through load_rom_file just as the tool loads it, so expected lines
    // computed from view() come from the same bytes. A failed load is reported as a test failure,
    // and the image then stays at its empty start value, which the destructor frees.
    RomImage image = {nullptr, 0, 0};
    explicit Loaded(const std::string& path) {
        EXPECT_EQ(load_rom_file(path.c_str(), &image), LOAD_OK) << path;
    }
    ~Loaded() { free_rom_image(&image); }
    RomView view() const { return rom_view(image); }
};

// The result list's lines after the search button.
std::vector<std::string> result_list(const RomView& rom, const char* text) {
    // Both notices are null here because only the lines matter; the tool's warnings are checked
    // against WEAK and FULL separately. The lines are those of the table, so there are at most
    // match_count of them.
    std::unique_ptr<MatchTable> table(new MatchTable);
    relative_search(rom, text, table.get(), SearchNotices{nullptr, nullptr});
    std::vector<std::string> lines;
    for (int i = 0; i < table->match_count; i++)
        lines.push_back(table->matches[i].line);
    return lines;
}

std::vector<std::string> hex_lines(const RomView& rom, uint32_t first, uint32_t count,
                                   const HexBases& bases) {
    std::vector<std::string> lines;
    for (uint32_t index = first; index < first + count; index++) {
        char line[HEX_LINE_SIZE];
        format_hex_line(line, sizeof line, rom, index, bases);
        lines.push_back(line);
    }
    return lines;
}

// Each command must appear in the overall help and answer its own --help with exit status 0, an
// empty standard error, and its usage line first.
TEST(ToolHelp, ForTheWholeToolAndEachCommand) {
    ToolRun run = run_tool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* command : {"search", "grep", "hex", "tiles", "tiles-import", "table", "values",
                                "deinterleave", "dump", "insert", "pointers", "patch", "apply"}) {
        // The two leading spaces and the trailing space keep one name from matching inside
        // another, so "  tiles " does not match within "  tiles-import ".
        EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        ToolRun own = run_tool({command, "--help"});
        EXPECT_EQ(own.status, 0) << command;
        // rfind with position 0 can only match at index 0, so comparing the result with 0 is a
        // starts-with test. The same idiom is used throughout for message prefixes.
        EXPECT_EQ(own.out.rfind(std::string("Usage: vandrel-tool ") + command + " ", 0), 0u)
            << own.out;
        EXPECT_EQ(own.err, "") << command;
    }
}

TEST(ToolSearch, WorkedExampleOfTheResultList) {
    ToolRun run = run_tool({"search", fixtures().game, "Sword"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]\n"
                       "001234: 92 B0 A8 AB 9D 00 92 A1 [........] a=9A A=80 1=?? [Sword.Sh]\n");
}

// The tiles file is noise, so these texts cover runs with no match as well as runs with many
// matches. Each run is compared with result_list over the same loaded bytes rather than with fixed
// lines.
TEST(ToolSearch, PrintsTheResultListLinesWithItsWarnings) {
    Loaded rom(fixtures().tiles);
    for (const char* text : {"Sword", "Shield", "ab", "abc", "A1", "Aa"}) {
        ToolRun run = run_tool({"search", fixtures().tiles, text});
        EXPECT_EQ(run.status, 0) << text;
        std::vector<std::string> expected = result_list(rom.view(), text);
        EXPECT_EQ(lines_of(run.out), expected) << text;
        TextAnalysis analysis;
        analyse_text(text, &analysis);
        std::string err = is_weak_text(analysis) ? WEAK : "";
        // A list of exactly MAX_MATCHES lines means the table filled up, so FULL is expected after
        // any WEAK. When nothing matches, the warnings come before the "no match" message, which
        // is why that case is only searched for.
        if (expected.size() == MAX_MATCHES) err += FULL;
        if (expected.empty()) {
            EXPECT_NE(run.err.find(err + "vandrel-tool: " + fixtures().tiles + ": no match"),
                      std::string::npos)
                << text << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, err) << text;
        }
    }
}

TEST(ToolSearch, StopsAt1024UnlessAllIsAsked) {
    // The empty text matches at every offset of the 0x3000 bytes.
    Loaded rom(fixtures().game);
    ToolRun capped = run_tool({"search", fixtures().game, ""});
    EXPECT_EQ(capped.status, 0);
    std::vector<std::string> lines = lines_of(capped.out);
    EXPECT_EQ(lines, result_list(rom.view(), ""));
    EXPECT_EQ(lines.size(), 1024u);
    // The empty text draws WEAK, and its 0x3000 matches exceed the 1024 the table holds, which
    // draws FULL.
    EXPECT_EQ(capped.err, std::string(WEAK) + FULL);

    // --all lifts the cap, so FULL is no longer printed and every offset gets a line.
    ToolRun all = run_tool({"search", fixtures().game, "", "--all"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, WEAK);
    lines = lines_of(all.out);
    ASSERT_EQ(lines.size(), 0x3000u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 1024),
              result_list(rom.view(), ""));
    // The empty text matches at every offset in order, so lines[offset] belongs to that offset.
    // Past the first 1024 lines, each line is the match line with all three bases unset, as
    // format_match_line gives with NO_BASE.
    for (uint32_t offset = 1024; offset < 0x3000; offset++) {
        char line[MATCH_LINE_SIZE];
        format_match_line(line, sizeof line, rom.view(), offset, NO_BASE, NO_BASE, NO_BASE);
        ASSERT_EQ(lines[offset], line);
    }
}

// In JSON, offsets and bases are decimal: 16 is 0x10, 97 is 0x61, 4660 is 0x1234, 154 is 0x9A and
// 128 is 0x80. A base that was not found is null, and relative_text is the text line's last
// bracket.
TEST(ToolSearch, JsonGivesOneObjectPerMatch) {
    ToolRun run = run_tool({"search", "--json", fixtures().game, "Sword"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "{\"offset\":16,\"lower_base\":97,\"upper_base\":65,\"digit_base\":null,"
                       "\"bytes\":\"53 77 6F 72 64 21 00 31\",\"relative_text\":\"Sword...\"}\n"
                       "{\"offset\":4660,\"lower_base\":154,\"upper_base\":128,\"digit_base\":"
                       "null,\"bytes\":\"92 B0 A8 AB 9D 00 92 A1\",\"relative_text\":"
                       "\"Sword.Sh\"}\n");
}

TEST(ToolHex, WorkedExampleThroughGivenBases) {
    // --bases takes hexadecimal bytes, each named by a sample character: a=61 means the byte 0x61
    // reads as 'a'. The expected hex line ends with a space after its bracket.
    ToolRun run = run_tool(
        {"hex", fixtures().game, "--bases", "a=61,A=41", "--from", "0x1F", "--lines", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // --from 0x1F is inside the line that starts at 0x10.
    EXPECT_EQ(run.out,
              "000010: 53 77 6F 72 64 21 00 31 00 00 00 00 00 00 00 00 [Sword...........] \n");
}

TEST(ToolHex, MatchGivesItsBasesAndOpensAtItsLine) {
    Loaded rom(fixtures().game);
    const HexBases shifted_bases = {0x9A, 0x80, NO_BASE};
    ToolRun run = run_tool({"hex", fixtures().game, "--match", "Sword:2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = lines_of(run.out);
    EXPECT_EQ(lines, hex_lines(rom.view(), 0x123, 25, shifted_bases));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "001230: 00 00 00 00 92 B0 A8 AB 9D 00 92 A1 A2 9E A5 9D [....Sword.Shield] ");

    run = run_tool({"hex", fixtures().game, "--match=Sword:2", "--from", "0", "--lines", "2"});
    EXPECT_EQ(lines_of(run.out), hex_lines(rom.view(), 0, 2, shifted_bases));
    run = run_tool({"hex", fixtures().game, "--match", "Sword", "--lines", "1"});
    EXPECT_EQ(lines_of(run.out), hex_lines(rom.view(), 1, 1, {0x61, 0x41, NO_BASE}));
}

TEST(ToolHex, WithoutBasesEveryRelativeCharacterIsADot) {
    Loaded rom(fixtures().tiles);
    ToolRun run = run_tool({"hex", fixtures().tiles});
    EXPECT_EQ(run.status, 0);
    // substr(56) skips the 8-character offset and 16 three-character byte columns to reach the
    // text bracket.
    std::vector<std::string> lines = lines_of(run.out);
    EXPECT_EQ(lines, hex_lines(rom.view(), 0, 25, {NO_BASE, NO_BASE, NO_BASE}));
    for (const std::string& line : lines)
        EXPECT_EQ(line.substr(56), "[................] ") << line;
}

TEST(ToolHex, OnlyTheGivenBasesDecode) {
    Loaded rom(fixtures().game);
    ToolRun run =
        run_tool({"hex", fixtures().game, "--bases", "A=80", "--from", "0x1234", "--lines", "3"});
    std::vector<std::string> lines = lines_of(run.out);
    EXPECT_EQ(lines, hex_lines(rom.view(), 0x123, 3, {NO_BASE, 0x80, NO_BASE}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(56), "[....S.....S.....] ");
}

TEST(ToolHex, EndsWithTheLastLineOfTheView) {
    // 0x3000 bytes: the view's last line starts at 0x3000 and lies wholly past the file.
    Loaded rom(fixtures().game);
    ToolRun run = run_tool({"hex", fixtures().game, "--from", "0x2FF5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), hex_lines(rom.view(), 0x2FF, 2, {NO_BASE, NO_BASE, NO_BASE}));
}

// The picture the viewer shows, R rows of tiles at a time, read back from the tool's PNG.
void expect_png_of_screens(const std::string& png_path, const RomView& rom, uint32_t offset,
                           const TileFormat& format, uint32_t rows) {
    // The sheet must be 256 pixels wide and 8-bit paletted, with format.height pixel rows per row
    // of tiles.
    StoredPng png;
    ASSERT_TRUE(read_stored_png(read_file(png_path), &png)) << png_path;
    EXPECT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, rows * uint32_t(format.height));
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    // build_tile_palette gives 6-bit components, while the PNG stores them widened to 8 bits by
    // repeating the top bits. So 63 becomes (63 << 2) | (63 >> 4) = 252 | 3 = 255, and 0 stays 0.
    uint8_t six_bit[256][3];
    build_tile_palette(six_bit);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(png.palette[i][c], (six_bit[i][c] << 2) | (six_bit[i][c] >> 4)) << i;

    // A viewer screen is 256 by 240 pixels. For 8x16 tiles that is 240 / 16 = 15 rows of 256 / 8 =
    // 32 tiles, and screen_bytes is how far into the ROM the next screen starts.
    const uint32_t rows_per_screen = 240 / uint32_t(format.height);
    const uint32_t screen_bytes =
        rows_per_screen * (256 / uint32_t(format.width)) * tile_bytes(format);
    const size_t row_pixels = 256 * size_t(format.height);
    std::vector<uint8_t> screen(256 * 240);
    // Each screen is decoded from its own offset and compared with its band of the PNG. The last
    // band may be short: 40 rows at 15 a screen give bands of 15, 15 and 10. first is always a
    // multiple of rows_per_screen, so the division on the next line is exact.
    for (uint32_t first = 0; first < rows; first += rows_per_screen) {
        const uint32_t at = offset + first / rows_per_screen * screen_bytes;
        ASSERT_EQ(decode_tiles(rom.data, rom.buffer_length, at, format, screen.data()),
                  TILES_DRAWN);
        const uint32_t shown = std::min(rows - first, rows_per_screen);
        EXPECT_EQ(0, std::memcmp(png.pixels.data() + first * row_pixels, screen.data(),
                                 shown * row_pixels))
            << "screen from offset " << at;
    }
}

TEST(ToolTiles, WritesTheDecodedScreenWithTheTilePalette) {
    Loaded rom(fixtures().tiles);
    const std::string out = fixtures().path("2planes.png");
    // The sheet must start exactly at the odd offset 0x2001, without rounding to a tile. 30 rows
    // are one full 8x8 screen, and the run prints nothing on either stream.
    ToolRun run = run_tool(
        {"tiles", fixtures().tiles, "--format", "2planes", "--offset", "0x2001", "-o", out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    expect_png_of_screens(out, rom.view(), 0x2001, {2, 0, 0, 8, 8}, 30);
}

TEST(ToolTiles, RowsStackTheScreensTheViewerShowsOneAfterTheOther) {
    Loaded rom(fixtures().tiles);
    struct Case {
        std::vector<std::string> format_args;
        TileFormat format;
        uint32_t rows;
    };
    const Case cases[] = {
        // Snes 4-plane at 8x16: 15 rows of 48-byte tiles a screen, 40 rows reach a third.
        {{"--format", "4planes", "--snes", "--size", "8x16"}, {4, 0, 1, 8, 16}, 40},
        {{"--format", "4bpp", "--size", "16x8"}, {4, 1, 0, 16, 8}, 31},
        {{"--format", "1bpp"}, {1, 1, 0, 8, 8}, 7},
    };
    // Every case writes the same sheet.png and reads it back before the next run replaces it. 31
    // rows at 8 pixels take one row of a second screen and 7 rows fill part of one, so short last
    // bands are checked too.
    for (const Case& c : cases) {
        const std::string out = fixtures().path("sheet.png");
        std::vector<std::string> args = {"tiles",  fixtures().tiles,       "--offset", "17",
                                         "--rows", std::to_string(c.rows), "-o",       out};
        args.insert(args.end(), c.format_args.begin(), c.format_args.end());
        ToolRun run = run_tool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        expect_png_of_screens(out, rom.view(), 17, c.format, c.rows);
    }
}

TEST(ToolTiles, ListsTheFormatsWithTheirConsoles) {
    ToolRun run = run_tool({"tiles", "--list-formats"});
    EXPECT_EQ(run.status, 0);
    // Each name is looked for at the start of a line after two spaces, so a name found only inside
    // another word does not count.
    for (const char* name :
         {"1bpp", "2bpp", "4bpp", "8bpp", "1plane", "2planes", "4planes", "8planes"})
        EXPECT_NE(run.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    EXPECT_NE(run.out.find("Super Nintendo"), std::string::npos);
    EXPECT_NE(run.out.find("Genesis"), std::string::npos);
}

// This is the table file the tool should write for a match: 26 upper-case lines from upper_base,
// then 26 lower-case lines from lower_base, each in the form "HEX=LETTER". Each formatted line is
// 5 characters plus the terminator, which fits in the 8-byte buffer.
std::string letters_table(int upper_base, int lower_base) {
    std::string table;
    for (int k = 0; k < 26; k++) {
        char line[8];
        std::snprintf(line, sizeof line, "%02X=%c\n", upper_base + k, 'A' + k);
        table += line;
    }
    for (int k = 0; k < 26; k++) {
        char line[8];
        std::snprintf(line, sizeof line, "%02X=%c\n", lower_base + k, 'a' + k);
        table += line;
    }
    return table;
}

// --match 2 picks the shifted word, so the table starts at 0x80 and 0x9A. Without -o and --match,
// the first match's ASCII table goes to standard output instead.
TEST(ToolTable, WritesTheEncodingOfTheChosenMatch) {
    const std::string out = fixtures().path("game.tbl");
    ToolRun run = run_tool({"table", fixtures().game, "Sword", "--match", "2", "-o", out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    std::vector<uint8_t> written = read_file(out);
    EXPECT_EQ(std::string(written.begin(), written.end()), letters_table(0x80, 0x9A));

    run = run_tool({"table", fixtures().game, "Sword"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, letters_table(0x41, 0x61));
}

// The input is read before and after the run to show that deinterleaving wrote only the output
// file.
TEST(ToolDeinterleave, WritesThePlainImageAndLeavesTheInputAlone) {
    const std::vector<uint8_t> stored = read_file(fixtures().interleaved);
    const std::string out = fixtures().path("plain.bin");
    ToolRun run = run_tool({"deinterleave", fixtures().interleaved, out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(out), genesis_cartridge());
    EXPECT_EQ(read_file(fixtures().interleaved), stored);
}

TEST(ToolDeinterleave, RefusesToOverwriteItsInput) {
    const std::vector<uint8_t> stored = read_file(fixtures().interleaved);
    // The second path names the same file through "/./", so the tool must compare files rather
    // than spellings. Status 2 is the status given for bad command lines.
    const std::string same_file = fixtures().dir + "/./interleaved.smd";
    for (const std::string& out : {fixtures().interleaved, same_file}) {
        ToolRun run = run_tool({"deinterleave", fixtures().interleaved, out});
        EXPECT_EQ(run.status, 2) << out;
        EXPECT_NE(run.err.find("never overwritten"), std::string::npos) << run.err;
        EXPECT_EQ(read_file(fixtures().interleaved), stored);
    }
    // Nor do the other commands write over the ROM they read.
    ToolRun run =
        run_tool({"table", fixtures().game, "Sword", "-o", fixtures().dir + "/./game.bin"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(read_file(fixtures().game).size(), 0x3000u);
}

// A plain image is not recognised as interleaved, so the tool exits with status 1 and creates no
// output. With --force it converts anyway, and the result must match genesis_deinterleave run here
// on the same bytes, at the size that call leaves.
TEST(ToolDeinterleave, RefusesAPlainImageUnlessForced) {
    const std::string out = fixtures().path("forced.bin");
    ToolRun run = run_tool({"deinterleave", fixtures().game, out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind("vandrel-tool: " + fixtures().game + ": not detected as an interleaved", 0),
        0u)
        << run.err;
    EXPECT_FALSE(fs::exists(out));

    run = run_tool({"deinterleave", "--force", fixtures().game, out});
    EXPECT_EQ(run.status, 0);
    Loaded rom(fixtures().game);
    uint32_t size = rom.image.size;
    ASSERT_TRUE(genesis_deinterleave(rom.image.data, rom.image.buffer_length, &size));
    EXPECT_EQ(read_file(out), std::vector<uint8_t>(rom.image.data, rom.image.data + size));
}

// Without --deinterleave, the interleaved file is searched as stored and only a note goes to
// standard error. With it, the word at 0x4321 of the plain cartridge is found. Asking to
// deinterleave a plain file gives a note, not a failure.
TEST(ToolGenesis, ReportedWhenLoadedAndConvertedOnlyWhenAsked) {
    ToolRun as_is = run_tool({"search", fixtures().interleaved, "Sword"});
    EXPECT_EQ(as_is.status, 0);
    EXPECT_EQ(as_is.err.rfind("vandrel-tool: " + fixtures().interleaved +
                                  ": looks like an interleaved Genesis ROM",
                              0),
              0u)
        << as_is.err;
    Loaded stored(fixtures().interleaved);
    EXPECT_EQ(lines_of(as_is.out), result_list(stored.view(), "Sword"));

    ToolRun converted = run_tool({"search", fixtures().interleaved, "Sword", "--deinterleave"});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, "");
    Loaded rom(fixtures().interleaved);
    // genesis_deinterleave rewrites the loaded bytes and updates image.size through the pointer,
    // so view() afterwards shows the plain cartridge.
    ASSERT_TRUE(genesis_deinterleave(rom.image.data, rom.image.buffer_length, &rom.image.size));
    std::vector<std::string> lines = result_list(rom.view(), "Sword");
    EXPECT_EQ(lines_of(converted.out), lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("004321: 53 77 6F 72 64 ", 0) == 0;
    })) << converted.out;

    ToolRun plain = run_tool({"hex", fixtures().game, "--deinterleave", "--lines", "1"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.err.find("not an interleaved Genesis ROM"), std::string::npos);
}

// Status 1 is for files and values that cannot be used, and 2 for bad command lines. Each message
// only has to occur within standard error, and standard output must stay empty in every case. The
// empty item between the two commas in "a=61,,1=30" is refused as ''.
TEST(ToolErrors, BadInputIsNamedWithTheRightExitStatus) {
    const std::string game = fixtures().game;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message; // part of standard error
    };
    const Case cases[] = {
        {{"search", fixtures().path("missing.bin"), "Sword"},
         1,
         fixtures().path("missing.bin") + ": no such file"},
        {{"hex", fixtures().empty}, 1, fixtures().empty + ": the file is empty"},
        {{"tiles", fixtures().directory, "--format", "1bpp", "-o", fixtures().path("d.png")},
         1,
         fixtures().directory + ": is a directory"},
        {{"tiles", game, "--format", "3bpp", "-o", fixtures().path("x.png")},
         2,
         "unknown format '3bpp'"},
        {{"hex", game, "--from", "0x3000"}, 1, game + ": --from 12288 (0x3000) is past the end"},
        {{"tiles", game, "--format", "1bpp", "--offset", "99999999999", "-o",
          fixtures().path("x.png")},
         1,
         game + ": --offset 99999999999"},
        {{"hex", game, "--bases", "a=61,A=4G"}, 2, "--bases: 'A=4G'"},
        {{"hex", game, "--bases", "a=61,,1=30"}, 2, "--bases: ''"},
        {{"hex", game, "--lines", "-3"}, 2, "'-3' is not a number"},
        {{"table", game, "Sword", "--match", "3"}, 1, "no match 3 of \"Sword\": there are only 2"},
        {{"hex", game, "--match", "Zyxwv"}, 1, "no match of \"Zyxwv\""},
        {{"table", game, "Sword", "-o", fixtures().path("no/such/dir.tbl")},
         1,
         fixtures().path("no/such/dir.tbl") + ": cannot write"},
        {{}, 2, "no command given"},
        {{"frob"}, 2, "unknown command 'frob'"},
        {{"search", game},
         2,
         "vandrel-tool search: missing TEXT\nTry 'vandrel-tool search --help'."},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        const std::string name = c.args.empty() ? "(nothing)" : c.args[0];
        EXPECT_EQ(run.status, c.status) << name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << name << ": " << run.err;
        EXPECT_EQ(run.out, "") << name;
    }
}

// ---- Outputs: whole or not at all, never through something else ----

// The three commands that write a result file, writing to `out`.
struct OutputCommand {
    // args builds the whole command line for a given output path, so each output test can aim the
    // same three commands at files, links, pipes, folders or "-".
    const char* name;
    std::function<std::vector<std::string>(const std::string& out)> args;
};

// These are the three commands that write a result file, each paired with a lambda that builds its
// command line for a given output path.
const OutputCommand OUTPUT_COMMANDS[] = {
    {"tiles",
     [](const std::string& out) {
         return std::vector<std::string>{"tiles", fixtures().tiles, "--format", "2planes", "-o",
                                         out};
     }},
    {"table",
     [](const std::string& out) {
         return std::vector<std::string>{"table", fixtures().game, "Sword", "-o", out};
     }},
    {"deinterleave",
     [](const std::string& out) {
         return std::vector<std::string>{"deinterleave", fixtures().interleaved, out};
     }},
};

// Every name in a directory, sorted: a temporary file left behind shows here.
std::vector<std::string> names_in(const std::string& dir) {
    // The names are sorted because directory_iterator gives no fixed order.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory for one test's outputs, removed at its end.
struct OutputDir {
    // mkdtemp under the fixture directory gives each test its own output directory, so files left
    // by one test cannot affect another test's names_in check.
    std::string path;
    OutputDir() {
        path = fixtures().path("outputs-XXXXXX");
        if (!mkdtemp(path.data())) std::abort();
    }
    ~OutputDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return path + "/" + name; }
};

// The file written with -o NAME must equal, byte for byte, what -o - sends to standard output.
TEST(ToolOutputs, DashWritesTheResultToStandardOutput) {
    OutputDir dir;
    for (const OutputCommand& command : OUTPUT_COMMANDS) {
        const std::string out = dir.file(command.name);
        ToolRun to_file = run_tool(command.args(out));
        ASSERT_EQ(to_file.status, 0) << command.name << ": " << to_file.err;
        const std::vector<uint8_t> written = read_file(out);
        ASSERT_FALSE(written.empty()) << command.name;

        ToolRun to_stdout = run_tool(command.args("-"));
        EXPECT_EQ(to_stdout.status, 0) << command.name << ": " << to_stdout.err;
        EXPECT_EQ(to_stdout.err, "") << command.name;
        EXPECT_EQ(std::vector<uint8_t>(to_stdout.out.begin(), to_stdout.out.end()), written)
            << command.name;
        // No file literally named "-" may appear in the test's working directory.
        EXPECT_FALSE(fs::exists(fs::current_path() / "-")) << command.name;
    }
}

// An existing output is replaced whole; where the output is something other than a regular
// file the command fails at once and nothing there changes. A link is not followed.
TEST(ToolOutputs, OnlyARegularFileIsReplacedAndNothingIsWrittenThroughALink) {
    for (const OutputCommand& command : OUTPUT_COMMANDS) {
        OutputDir dir;
        // victim is reached only through link, and it must still hold its single byte 'v' after
        // every refused run.
        const std::string old_file = dir.file("old"), victim = dir.file("victim");
        write_file(old_file, {'o', 'l', 'd'});
        write_file(victim, {'v'});
        ASSERT_EQ(symlink(victim.c_str(), dir.file("link").c_str()), 0);
        ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
        fs::create_directory(dir.file("folder"));
        // The names are taken before any run, so a temporary file left by a refused write would
        // show up as an extra name at the end.
        const std::vector<std::string> names = names_in(dir.path);

        ToolRun replaced = run_tool(command.args(old_file));
        EXPECT_EQ(replaced.status, 0) << command.name << ": " << replaced.err;
        EXPECT_GT(read_file(old_file).size(), 3u) << command.name;
        // Each of these must be refused before anything is written, with status 1 and a "cannot
        // write" message that starts with the path as given.
        for (const char* refused : {"link", "pipe", "folder"}) {
            ToolRun run = run_tool(command.args(dir.file(refused)));
            EXPECT_EQ(run.status, 1) << command.name << " -o " << refused;
            EXPECT_EQ(run.err.rfind("vandrel-tool: " + dir.file(refused) + ": cannot write: ", 0),
                      0u)
                << command.name << " -o " << refused << ": " << run.err;
        }
        EXPECT_EQ(read_file(victim), std::vector<uint8_t>{'v'}) << command.name;
        EXPECT_TRUE(fs::is_symlink(dir.file("link"))) << command.name;
        EXPECT_TRUE(fs::is_fifo(dir.file("pipe"))) << command.name;
        EXPECT_EQ(names_in(dir.path), names) << command.name;
    }
}

// The prefix runs the tool under setpriv only when the test itself runs as root; otherwise the
// permission bits already apply.
TEST(ToolOutputs, AReadOnlyOutputIsLeftAsItIs) {
    OutputDir dir;
    // As root the tool runs without the capabilities that override permission bits.
    const std::vector<std::string> prefix =
        geteuid() == 0 ? std::vector<std::string>{"/usr/bin/setpriv",
                                                  "--bounding-set=-dac_override,-dac_read_search,"
                                                  "-fowner"}
                       : std::vector<std::string>{};
    for (const OutputCommand& command : OUTPUT_COMMANDS) {
        const std::string out = dir.file(command.name);
        write_file(out, {'o', 'l', 'd'});
        ASSERT_EQ(chmod(out.c_str(), 0444), 0);
        ToolRun run = run_tool_into(fixtures().path("stdout.txt"), command.args(out), prefix);
        EXPECT_EQ(run.status, 1) << command.name;
        EXPECT_EQ(run.err, "vandrel-tool: " + out + ": cannot write: Permission denied\n")
            << command.name;
        EXPECT_EQ(read_file(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << command.name;
    }
    // Only the three read-only files remain, so a refused write left no temporary file beside
    // them.
    std::vector<std::string> expected = {"deinterleave", "table", "tiles"};
    EXPECT_EQ(names_in(dir.path), expected);
}

TEST(ToolOutputs, AFullDiskLeavesTheOldOutputsAndNoPartialOrTemporaryFile) {
    OutputDir dir;
    SmallDisk disk(dir.path);
    // When SmallDisk cannot provide its small disk, why_not gives the reason and the test is
    // skipped rather than failed.
    if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
    for (const OutputCommand& command : OUTPUT_COMMANDS)
        write_file(dir.file(command.name), {'o', 'l', 'd'});
    // The old outputs are written before the disk is filled, so each one already exists and has
    // contents that a failed write could destroy.
    ASSERT_TRUE(disk.fill("filler"));
    const std::vector<std::string> names = names_in(dir.path);

    for (const OutputCommand& command : OUTPUT_COMMANDS) {
        const std::string out = dir.file(command.name);
        ToolRun run = run_tool(command.args(out));
        EXPECT_EQ(run.status, 1) << command.name;
        EXPECT_EQ(run.err, "vandrel-tool: " + out + ": cannot write: No space left on device\n")
            << command.name;
        EXPECT_EQ(read_file(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << command.name;
        // A new output that does not fit leaves nothing either.
        ToolRun fresh = run_tool(command.args(dir.file("new")));
        EXPECT_EQ(fresh.status, 1) << command.name;
    }
    EXPECT_EQ(names_in(dir.path), names);
}

// Results that go to standard output are checked too: a full disk behind a redirection is a
// failure, not a success.
TEST(ToolOutputs, AFailedWriteToStandardOutputIsReported) {
    // /dev/full accepts the open but fails every write with ENOSPC. A run that ignored write
    // errors on standard output would still exit 0 here.
    const std::vector<std::vector<std::string>> commands = {
        {"search", fixtures().game, "Sword"},
        {"hex", fixtures().game},
        {"table", fixtures().game, "Sword"},
        {"tiles", fixtures().tiles, "--format", "1bpp", "-o", "-"},
    };
    for (const std::vector<std::string>& args : commands) {
        ToolRun run = run_tool_into("/dev/full", args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "vandrel-tool: standard output: cannot write: No space left on device\n")
            << args[0];
    }
}

// ---- Counts, offsets and match numbers ----

TEST(ToolHex, ACountPastTheEndMeansToTheEnd) {
    Loaded rom(fixtures().game);
    const HexBases none = {NO_BASE, NO_BASE, NO_BASE};
    const uint32_t lines = uint32_t(hex_line_count(rom.image.size));
    // 4294967296 is 2^32, one more than 32 bits hold, so a count cut to 32 bits would become 0.
    // The two spellings of 2^64 - 1 and the plain 1000 must all mean "to the end" as well.
    for (const char* count : {"18446744073709551615", "0xFFFFFFFFFFFFFFFF", "4294967296", "1000"}) {
        ToolRun run = run_tool({"hex", fixtures().game, "--from", "0x2F00", "--lines", count});
        EXPECT_EQ(run.status, 0) << count << ": " << run.err;
        EXPECT_EQ(lines_of(run.out), hex_lines(rom.view(), 0x2F0, lines - 0x2F0, none)) << count;
    }
}

// The largest 64-bit value is read as a number and then refused as past the end, with status 1.
// One more than that cannot be read at all and is a usage error, with status 2.
TEST(ToolErrors, NumbersTooLargeForAnyImageAreNamed) {
    const std::string game = fixtures().game;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"hex", game, "--match", "Sword:99999999999999999999"},
         2,
         "vandrel-tool hex: --match: match number 99999999999999999999 is out of range\n"
         "Try 'vandrel-tool hex --help'.\n"},
        {{"hex", game, "--from", "18446744073709551615"},
         1,
         "vandrel-tool: " + game +
             ": --from 18446744073709551615 (0xFFFFFFFFFFFFFFFF) is past the end of the image "
             "(12288 bytes, last offset 0x2FFF)\n"},
        {{"hex", game, "--lines", "18446744073709551616"},
         2,
         "vandrel-tool hex: --lines: '18446744073709551616' is out of range (at most "
         "18446744073709551615)\nTry 'vandrel-tool hex --help'.\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[2];
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// ---- Outside text in messages ----

// A file name or a text with terminal controls in it is echoed with those bytes escaped.
TEST(ToolErrors, ControlBytesInEchoedPathsAndTextsAreEscaped) {
    // The ESC, BEL and 0x9B bytes in each echoed text must appear as \xHH escapes, so a terminal
    // showing the message gets no control sequence from it.
    const std::string dir = fixtures().dir;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The literal is split after "\x9B" because a hex escape would otherwise take the following
    // "2" as one more digit.
    const Case cases[] = {
        {{"search", dir + "/\x1B]0;owned\x07.bin", "Sword"},
         "vandrel-tool: " + dir + "/\\x1B]0;owned\\x07.bin: no such file\n"},
        {{"hex", fixtures().game, "--match", "Zy\x1B[2J"},
         "vandrel-tool: " + fixtures().game + ": no match of \"Zy\\x1B[2J\"\n"},
        {{"search", fixtures().game, "Sword", "extra\x9B" "2J"},
         "vandrel-tool search: unexpected argument 'extra\\x9B2J'\n"
         "Try 'vandrel-tool search --help'.\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, c.err);
    }
}

// ---- Japanese and wide text ----

// "さくらがさいた。" in Shift-JIS, big-endian at 0x41 (odd) and little-endian at 0x90; the same
// in a gojuon-order game table from 0x40 at 0x100; prices 10 20 35 100 stored with 5 added
// at 0x180 (8-bit) and at 0x1A1 (16-bit little-endian).
const std::vector<uint16_t> SAKURA_SJIS = {0x82B3, 0x82AD, 0x82E7, 0x82AA,
                                           0x82B3, 0x82A2, 0x82BD, 0x8142};

// The file is made once per process: the lambda runs on the first call, and later calls return the
// same path.
std::string kana_rom() {
    static const std::string path = [] {
        std::vector<uint8_t> bytes(0x200, 0);
        for (size_t i = 0; i < SAKURA_SJIS.size(); i++) {
            // The big-endian copy sits at the odd offset 0x41 and the little-endian copy at the
            // even 0x90, so both unit orders and an odd alignment are present in one file.
            bytes[0x41 + 2 * i] = uint8_t(SAKURA_SJIS[i] >> 8);
            bytes[0x42 + 2 * i] = uint8_t(SAKURA_SJIS[i]);
            bytes[0x90 + 2 * i] = uint8_t(SAKURA_SJIS[i]);
            bytes[0x91 + 2 * i] = uint8_t(SAKURA_SJIS[i] >> 8);
        }
        const uint8_t gojuon[] = {0x4A, 0x47, 0x66, 0xB0, 0x4A, 0x41, 0x4F, 0xFE};
        std::memcpy(bytes.data() + 0x100, gojuon, sizeof gojuon);
        // Each price is stored 5 above its value: 10, 20, 35 and 100 become 15, 25, 40 and 105. At
        // 0x1A1 they are 16-bit little-endian with a zero high byte.
        const uint8_t prices[] = {15, 25, 40, 105};
        for (size_t i = 0; i < 4; i++) {
            bytes[0x180 + i] = prices[i];
            bytes[0x1A1 + 2 * i] = prices[i];
        }
        write_file(fixtures().path("kana.bin"), bytes);
        return fixtures().path("kana.bin");
    }();
    return path;
}

// With 16-bit units, eight bytes show as four characters and the base is the unit of ぁ. For the
// values cases, the zero bytes after the prices read as -5 because every value is stored 5 above,
// and 0x23 is given as 35.
TEST(ToolKana, SearchFindsKanaInEachWidthAndNamesEachBase) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"search", kana_rom(), "さくらがさいた", "--kana", "jis", "--units", "16be"},
         "000041: 82 B3 82 AD 82 E7 82 AA [........] ぁ=829F [さくらが]\n"},
        {{"search", kana_rom(), "さくらがさいた", "--kana", "jis", "--units", "16le"},
         "000090: B3 82 AD 82 E7 82 AA 82 [........] ぁ=829F [さくらが]\n"},
        {{"search", kana_rom(), "さくらがさいた", "--kana", "gojuon"},
         "000100: 4A 47 66 B0 4A 41 4F FE [JGf.JAO.] あ=40 [さくら.さいた.]\n"},
        {{"search", kana_rom(), "さくらがさいた", "--kana", "gojuon", "--json"},
         "{\"offset\":256,\"units\":\"8\",\"bases\":{\"a\":null,\"A\":null,\"1\":null,"
         "\"あ\":64,\"ア\":null},\"bytes\":\"4A 47 66 B0 4A 41 4F FE\","
         "\"relative_text\":\"さくら.さいた.\"}\n"},
        {{"values", kana_rom(), "10", "20", "35", "100"},
         "000180: 0F 19 28 69 00 00 00 00 [..(i....] 10=0F [10 20 35 100 -5 -5 -5 -5]\n"},
        {{"values", kana_rom(), "10", "20", "0x23", "100", "--units", "16le"},
         "0001A1: 0F 00 19 00 28 00 69 00 [....(.i.] 10=000F [10 20 35 100]\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0] << " " << c.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.back();
        EXPECT_EQ(run.err, "") << c.args.back();
    }
}

TEST(ToolKana, CustomClassesAndAMissedAlignment) {
    // The gojuon text read through a class file of its own: the kana of the match only.
    const std::string classes = fixtures().path("sakura-classes.txt");
    const std::string table = "# a partial table\nあいうえおかきくけこさしすせそたちつてと\n"
                              "なにぬねのはひふへほまみむめもやゆよらりるれろ\n";
    write_file(classes, std::vector<uint8_t>(table.begin(), table.end()));
    // The class file lists only some kana, which is enough for the match at 0x104 to read as さいた
    // with the base あ=40. The short text draws WEAK.
    ToolRun run = run_tool({"search", kana_rom(), "さいた", "--classes", classes});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000104: 4A 41 4F FE 00 00 00 00 [JAO.....] あ=40 [さいた.....]\n");
    EXPECT_EQ(run.err, WEAK);
    // Big-endian text is not found as little-endian.
    run = run_tool({"search", kana_rom(), "さくらがさいた", "--kana", "jis", "--units", "16le",
                    "--all"});
    // --all is given so that no cap could hide extra matches: the only match is the little-endian
    // copy at 0x90.
    EXPECT_EQ(lines_of(run.out).size(), 1u) << run.out;
}

TEST(ToolKana, TableAndHexReadTheMatchThroughEveryClass) {
    ToolRun be = run_tool({"table", kana_rom(), "さくらがさいた", "--kana", "jis", "--units", "16be"});
    ASSERT_EQ(be.status, 0) << be.err;
    std::vector<std::string> lines = lines_of(be.out);
    // With 16-bit units, the keys are four hex digits. The 83 lines run from 829F to 82F1, and さ
    // at index 20 is 829F + 0x14 = 82B3.
    ASSERT_EQ(lines.size(), 83u) << "the hiragana block, the only class with a base";
    EXPECT_EQ(lines[0], "829F=ぁ");
    EXPECT_EQ(lines[20], "82B3=さ");
    EXPECT_EQ(lines[82], "82F1=ん");
    ToolRun le = run_tool({"table", kana_rom(), "さくらがさいた", "--kana", "jis", "--units", "16le"});
    ASSERT_EQ(le.status, 0) << le.err;
    EXPECT_EQ(lines_of(le.out)[20], "B382=さ") << "keys are the bytes as the ROM holds them";

    ToolRun hex = run_tool({"hex", kana_rom(), "--match", "さくらがさいた", "--kana", "jis",
                            "--units", "16be", "--lines", "2"});
    ASSERT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(hex.out, "000040: 00 82 B3 82 AD 82 E7 82 AA 82 B3 82 A2 82 BD 81 [さくらがさいた.]\n"
                       "000050: 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 [........]\n");
}

TEST(ToolKana, BadOptionsAndClassFilesAreNamed) {
    const std::string bad_classes = fixtures().path("bad-classes.txt");
    const std::string text = "abc\nxyza\n";
    // The file's second line repeats 'a' from its first line, which a class file may not do. The
    // message names both lines and the code point.
    write_file(bad_classes, std::vector<uint8_t>(text.begin(), text.end()));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message; // part of standard error
    } cases[] = {
        {{"search", kana_rom(), "さくら", "--kana", "hiragana"},
         2,
         "--kana takes gojuon, jis or none, not 'hiragana'"},
        {{"search", kana_rom(), "さくら", "--units", "16"}, 2, "--units takes 8, 16le or 16be"},
        {{"search", kana_rom(), "さくら", "--classes", bad_classes},
         1,
         bad_classes + ": line 2: 'a' (U+0061) already stands in line 1"},
        {{"search", kana_rom(), "さくら", "--classes", fixtures().path("none.txt")},
         1,
         fixtures().path("none.txt") + ": "},
        {{"search", kana_rom(), "\xE3\x81", "--kana", "jis"}, 1, "the text is not UTF-8"},
        {{"hex", kana_rom(), "--kana", "jis"}, 2, "--kana, --classes and --units take their"},
        {{"values", kana_rom(), "10", "x2"}, 2, "'x2' is not a whole number"},
        {{"values", kana_rom()}, 2, "missing NUMBERS"},
        {{"table", kana_rom(), "さくら", "--kana", "jis", "--units", "16be", "--match", "2"},
         1,
         "no match 2 of \"さくら\": there is only 1"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.args.back();
    }
}

// ---- grep over a collection ----

// A folder for grep to walk, open to every user, so that the tool can run without root's
// rights over it.
struct TreeDir {
    // A 0755 folder and 0644 files let run_tool_as_nobody, which lacks the capabilities that
    // bypass permissions, still read them. mkdtemp alone creates the folder as 0700.
    std::string dir;
    std::vector<std::string> files; // every file added outside archives, in walk order

    TreeDir() {
        std::string pattern = (fs::temp_directory_path() / "vandrel-grep-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        chmod(dir.c_str(), 0755);
    }
    ~TreeDir() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    TreeDir(const TreeDir&) = delete;
    TreeDir& operator=(const TreeDir&) = delete;
    // create_directories makes any missing parent folders, so names like "sub/deeper/b.bin" work.
    // Callers add files in walk order, since files records them in the order added.
    void add(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        write_file(path, bytes);
        chmod(path.c_str(), 0644);
        files.push_back(path);
    }
    // ARCHIVE (a name in the folder itself) holding MEMBER, made by zip.
    void add_zip(const std::string& archive, const std::string& member,
                 const std::vector<uint8_t>& bytes) {
        // The member is zipped from the folder itself so the archive stores its bare name, then
        // removed so it is not walked as a plain file. The archive and member names go unquoted
        // into the shell command, so they must be plain names.
        write_file(dir + "/" + member, bytes);
        const std::string command = "cd '" + dir + "' && zip -q " + archive + " " + member;
        if (std::system(command.c_str()) != 0) std::abort();
        fs::remove(dir + "/" + member);
    }
};

// Files of "Sword" in shifted encodings among noise, in nested folders and a .zip archive,
// an empty folder.
struct Collection : TreeDir {
    // In walk order: a.bin, the member of set.zip, sub/deeper/b.bin, then sub/none.bin. The empty
    // folder under sub must give neither output nor an error.
    Collection() {
        add("a.bin", rom_with({"Sword", "Sword!"}, 1));
        add("sub/deeper/b.bin", rom_with({"Sword Shield"}, 2));
        add("sub/none.bin", noise(5000, 3));
        fs::create_directories(dir + "/sub/empty");
        add_zip("set.zip", "x.bin", rom_with({"Sword"}, 4));
    }
    // Noise with each text written in its own encoding.
    static std::vector<uint8_t> rom_with(const std::vector<std::string>& texts, unsigned seed) {
        // Each text is written 1500 bytes after the last, starting at offset 100, with every byte
        // raised by 5 × seed, so each file has its own bases. With seed 1, 'S' becomes 0x92 + 5 =
        // 0x97.
        std::vector<uint8_t> bytes = noise(6000, seed);
        size_t at = 100;
        for (const std::string& text : texts) {
            std::vector<uint8_t> word = shifted(text.c_str());
            for (size_t i = 0; i < word.size(); i++)
                bytes[at + i] = uint8_t(word[i] + 5 * seed);
            at += 1500;
        }
        return bytes;
    }
};

// Each of search's lines with "NAME:" before it.
std::vector<std::string> named(const std::string& name, const std::string& search_out) {
    // Each output line gets "NAME:" in front, the form in which grep prints search's lines.
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(search_out))
        lines.push_back(name + ":" + line);
    return lines;
}

// What grep prints for a file (`member` empty) or an archive's member, given search's output
// for it: each line after "FILE:" ("ARCHIVE:MEMBER:"), or with --json each object naming its
// "file" (and "member") first. The paths here need no JSON escapes.
std::vector<std::string> grep_lines(const std::string& path, const std::string& member,
                                    const std::string& search_out, bool json) {
    if (!json) return named(member.empty() ? path : path + ":" + member, search_out);
    // line.substr(1) drops the opening brace of search's object, so the file and member keys can
    // be put before its own keys.
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(search_out))
        lines.push_back("{\"file\":\"" + path + "\"," +
                        (member.empty() ? "" : "\"member\":\"" + member + "\",") + line.substr(1));
    return lines;
}

// The lines that grep gives for each item in turn.
void append(std::vector<std::string>* lines, const std::vector<std::string>& more) {
    lines->insert(lines->end(), more.begin(), more.end());
}

// The tool without the capabilities that let root read any file, for a file that root could
// read anyway. The user stays, so the tool is reached wherever the build lies; dropped from
// the bounding set, the capabilities stay gone across the exec.
ToolRun run_tool_as_nobody(const std::vector<std::string>& args) {
    // Both streams go to files in the fixture directory, and each run truncates them.
    const std::string out_path = fixtures().path("stdout.txt");
    const std::string err_path = fixtures().path("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit status 125 marks a failed redirection, 126 a failed capability drop and 127 a
        // failed exec. The grep test asserts that the status is never 126.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
        if (geteuid() == 0)
            for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(126);
        std::vector<char*> argv = {const_cast<char*>(VANDREL_TOOL_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(VANDREL_TOOL_PATH, argv.data());
        _exit(127);
    }
    // status stays -1 when fork or waitpid fails or when the child ends by a signal, so no
    // expected exit status can match by accident.
    ToolRun run = {-1, "", ""};
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    // Output is read back whatever the status, so a failed run's partial output still appears in
    // the test's messages.
    std::vector<uint8_t> out = read_file(out_path), err = read_file(err_path);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

// The loop runs once plain and once with --json. Each search lambda adds the same option to the
// search it runs, so the expected grep lines use the same format.
TEST(ToolGrep, EachFileAndMemberGivesSearchsOwnLinesAfterItsName) {
    Collection collection;
    const std::string& dir = collection.dir;
    // What search prints for each, in the order grep walks: by name, the archive's member
    // where the archive sorts.
    std::vector<std::string> expected;
    for (const std::string& options : {std::string(""), std::string("--json")}) {
        SCOPED_TRACE("options '" + options + "'");
        std::vector<std::string> extra;
        if (!options.empty()) extra.push_back(options);
        expected.clear();
        auto search = [&](const std::string& path) {
            std::vector<std::string> args = {"search", path, "Sword"};
            args.insert(args.end(), extra.begin(), extra.end());
            return run_tool(args).out;
        };
        // The zip member cannot be searched in place, so search is run on a file made by the same
        // call, rom_with with seed 4.
        const std::string member_file = fixtures().path("member.bin");
        write_file(member_file, Collection::rom_with({"Sword"}, 4));
        const bool json = !options.empty();
        // sub/none.bin is searched as well, so a stray match in it would show as an extra expected
        // line.
        append(&expected, grep_lines(dir + "/a.bin", "", search(dir + "/a.bin"), json));
        append(&expected, grep_lines(dir + "/set.zip", "x.bin", search(member_file), json));
        for (const char* name : {"/sub/deeper/b.bin", "/sub/none.bin"})
            append(&expected, grep_lines(dir + name, "", search(dir + name), json));
        std::vector<std::string> args = {"grep", "Sword", dir};
        args.insert(args.end(), extra.begin(), extra.end());
        ToolRun run = run_tool(args);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_EQ(expected, lines_of(run.out));
        EXPECT_EQ(4u, expected.size()); // Sword twice in a.bin, once in the member, once in b.bin
    }
}

// The runs go through run_tool_as_nobody so that root cannot read the locked file anyway. The
// status follows grep: 0 with matches, 1 with none, and 2 when anything could not be read, even if
// other files matched.
TEST(ToolGrep, ExitsAsGrepDoesAndReportsWhatItCannotRead) {
    Collection collection;
    const std::string& dir = collection.dir;
    const std::string locked = dir + "/sub/locked.bin";
    write_file(locked, Collection::rom_with({"Sword"}, 9));
    chmod(locked.c_str(), 0);
    // broken.zip begins like a zip archive but holds nothing readable after that, so walking the
    // whole tree must name it.
    write_file(dir + "/broken.zip", {'P', 'K', 3, 4, 'n', 'o', 't'});
    chmod((dir + "/broken.zip").c_str(), 0644);
    struct Case {
        std::vector<std::string> args;
        int status;
        size_t lines;        // on standard output
        std::string message; // standard error holds it; "" for an empty standard error
    };
    // The readable files still give their lines when another path fails: 2 lines for a.bin beside
    // the missing path, 4 for the whole tree, and 1 for sub beside the locked file.
    const Case cases[] = {
        {{"grep", "Sword", dir + "/sub/none.bin", dir + "/sub/empty"}, 1, 0, ""},
        {{"grep", "Sword", dir + "/a.bin"}, 0, 2, ""},
        {{"grep", "Sword", dir + "/missing", dir + "/a.bin"},
         2,
         2,
         dir + "/missing: no such file or folder"},
        {{"grep", "Sword", dir}, 2, 4, dir + "/broken.zip: not a zip archive"},
        {{"grep", "Sword", locked}, 2, 0, locked + ": cannot open for reading: Permission denied"},
        {{"grep", "Sword", dir + "/sub"}, 2, 1, locked + ": cannot open for reading"},
        {{"grep", "Sword"}, 2, 0, "missing PATH"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool_as_nobody(c.args);
        const std::string name = c.args.back();
        ASSERT_NE(126, run.status) << "could not give up root";
        EXPECT_EQ(c.status, run.status) << name << ": " << run.err;
        EXPECT_EQ(c.lines, lines_of(run.out).size()) << name << ": " << run.out;
        if (c.message.empty())
            EXPECT_EQ("", run.err) << name;
        else
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << name << ": " << run.err;
    }
}

TEST(ToolGrep, TakesSearchsOptionsAndNotesAFullList) {
    Collection collection;
    // 0x00 0x01 repeated: "ab" matches at every even offset, 3000 times.
    std::vector<uint8_t> busy;
    for (int i = 0; i < 3000; i++) {
        busy.push_back(0);
        busy.push_back(1);
    }
    collection.add("busy.bin", busy);
    const std::string busy_path = collection.dir + "/busy.bin";
    // grep replaces search's FULL warning with its own note naming the file and --all, since 3000
    // matches exceed the 1024 cap.
    ToolRun listed = run_tool({"grep", "ab", busy_path});
    EXPECT_EQ(0, listed.status);
    EXPECT_EQ(size_t(MAX_MATCHES), lines_of(listed.out).size());
    EXPECT_EQ(std::string(WEAK) + "vandrel-tool: " + busy_path +
                  ": more than 1024 matches; the first 1024 are listed (--all lists every one)\n",
              listed.err);
    ToolRun all = run_tool({"grep", "--all", "ab", busy_path});
    // With --all, grep's lines must be search --all's own lines, each with the path in front.
    EXPECT_EQ(named(busy_path, run_tool({"search", "--all", busy_path, "ab"}).out),
              lines_of(all.out));
    EXPECT_EQ(3000u, lines_of(all.out).size());
}

// 16-bit units written from `at`, big- or little-endian.
void plant_units(std::vector<uint8_t>* bytes, size_t at, const std::vector<uint16_t>& units,
                 bool big_endian) {
    // bytes must already hold at + 2 × units.size() bytes; the function only overwrites.
    for (size_t i = 0; i < units.size(); i++) {
        (*bytes)[at + 2 * i] = uint8_t(big_endian ? units[i] >> 8 : units[i]);
        (*bytes)[at + 2 * i + 1] = uint8_t(big_endian ? units[i] : units[i] >> 8);
    }
}

// "さくらがさいた。" in EUC-JP: the same hiragana order as Shift-JIS from another first unit.
const std::vector<uint16_t> SAKURA_EUC = {0xA4B5, 0xA4AF, 0xA4E9, 0xA4AC,
                                          0xA4B5, 0xA4A4, 0xA4BF, 0xA1A3};

// kana_rom() as a plain file; a member holding the text big-endian in Shift-JIS at an even
// and an odd offset and in EUC-JP; a file of noise. Walked in that order.
struct KanaTree : TreeDir {
    // member_copy keeps the member's bytes as an ordinary file so that search can be run on them.
    std::string plain, member_copy, quiet;
    KanaTree() {
        add("a.bin", read_file(kana_rom()));
        std::vector<uint8_t> member = noise(0x300, 11);
        plant_units(&member, 0x80, SAKURA_EUC, true);
        plant_units(&member, 0x120, SAKURA_SJIS, true);
        plant_units(&member, 0x201, SAKURA_SJIS, true);
        add_zip("set.zip", "m.bin", member);
        member_copy = fixtures().path("kana-member.bin");
        write_file(member_copy, member);
        add("sub/none.bin", noise(3000, 12));
        // files[0] and files[1] are a.bin and sub/none.bin, because add_zip does not record its
        // archive in files.
        plain = files[0];
        quiet = files[1];
    }
};

TEST(ToolGrep, WideTextOptionsSearchEachFileAsSearchDoes) {
    KanaTree tree;
    const std::string classes = fixtures().path("grep-classes.txt");
    const std::string table = "あいうえおかきくけこさしすせそたちつてと\n"
                              "なにぬねのはひふへほまみむめもやゆよらりるれろ\n";
    write_file(classes, std::vector<uint8_t>(table.begin(), table.end()));
    // lines is the expected total across the tree. Checking expected.size() against it catches a
    // search that finds more or fewer matches than planned before grep is compared.
    struct Case {
        std::vector<std::string> options;
        size_t lines; // in the whole tree
    } cases[] = {
        {{"--kana", "jis", "--units", "16be"}, 4}, // one in a.bin, three in the member
        {{"--units", "16le", "--kana", "jis"}, 1},
        {{"--kana", "gojuon"}, 1},
        {{"--classes", classes}, 1},
        {{"--kana", "jis", "--units", "16be", "--all"}, 4},
    };
    const std::string text = "さくらがさいた";
    for (const Case& c : cases) {
        for (bool json : {false, true}) {
            std::vector<std::string> options = c.options;
            if (json) options.push_back("--json");
            std::string shown;
            for (const std::string& option : options)
                shown += " " + option;
            SCOPED_TRACE("options" + shown);
            auto search = [&](const std::string& path) {
                std::vector<std::string> args = {"search", path, text};
                args.insert(args.end(), options.begin(), options.end());
                return run_tool(args).out;
            };
            std::vector<std::string> expected;
            append(&expected, grep_lines(tree.plain, "", search(tree.plain), json));
            append(&expected,
                   grep_lines(tree.dir + "/set.zip", "m.bin", search(tree.member_copy), json));
            append(&expected, grep_lines(tree.quiet, "", search(tree.quiet), json));
            EXPECT_EQ(c.lines, expected.size());
            std::vector<std::string> args = {"grep", text, tree.dir};
            args.insert(args.end(), options.begin(), options.end());
            ToolRun run = run_tool(args);
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_EQ("", run.err);
            EXPECT_EQ(expected, lines_of(run.out));
        }
    }
    // The member's three lines, EUC-JP's base first.
    ToolRun run =
        run_tool({"grep", text, tree.dir + "/set.zip", "--kana", "jis", "--units", "16be"});
    const std::string name = tree.dir + "/set.zip:m.bin:";
    // EUC-JP's hiragana start at A4A1 rather than 829F, so the first line has its own base. The
    // even and odd Shift-JIS copies share 829F.
    EXPECT_EQ(std::vector<std::string>(
                  {name + "000080: A4 B5 A4 AF A4 E9 A4 AC [........] ぁ=A4A1 [さくらが]",
                   name + "000120: 82 B3 82 AD 82 E7 82 AA [........] ぁ=829F [さくらが]",
                   name + "000201: 82 B3 82 AD 82 E7 82 AA [........] ぁ=829F [さくらが]"}),
              lines_of(run.out));
}

TEST(ToolGrep, WideTextListsStopAt1024PerFileAsSearchsDo) {
    TreeDir tree;
    // 82 A0 repeated: "ああ" matches at every byte offset, big-endian, 5997 times.
    std::vector<uint8_t> busy(6000);
    // The text needs four bytes, so it fits at offsets 0 to 5996, which is 5997 of them. At odd
    // offsets the units read A0 82, still two equal units, which the search accepts just as it
    // accepts 82 A0.
    plant_units(&busy, 0, std::vector<uint16_t>(3000, 0x82A0), true);
    tree.add("busy.bin", busy);
    const std::string path = tree.files[0];
    const std::vector<std::string> wide = {"--kana", "jis", "--units", "16be"};
    auto run_with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return run_tool(args);
    };
    ToolRun listed = run_with({"grep", "ああ", path}, wide);
    EXPECT_EQ(0, listed.status);
    EXPECT_EQ(named(path, run_with({"search", path, "ああ"}, wide).out), lines_of(listed.out));
    EXPECT_EQ(size_t(MAX_MATCHES), lines_of(listed.out).size());
    EXPECT_EQ(std::string(WEAK) + "vandrel-tool: " + path +
                  ": more than 1024 matches; the first 1024 are listed (--all lists every one)\n",
              listed.err);
    ToolRun all = run_with({"grep", "--all", "ああ", path}, wide);
    EXPECT_EQ(named(path, run_with({"search", "--all", path, "ああ"}, wide).out),
              lines_of(all.out));
    EXPECT_EQ(5997u, lines_of(all.out).size());
    // With --all, only WEAK remains and the cap note is gone.
    EXPECT_EQ(WEAK, all.err);
}

// Each search on a plain file shows what the bad option or text gives. grep must print the same
// problem with "vandrel-tool: " in place of the file name, and stop with status 2 before walking
// any path. "さ\xFF" fails because 0xFF can never begin a UTF-8 character.
TEST(ToolGrep, WhatSearchRefusesInTheClassFileOrTextStopsGrepBeforeAnyFile) {
    KanaTree tree;
    const std::string bad_classes = fixtures().path("grep-bad-classes.txt");
    const std::string text = "abc\nxyza\n";
    write_file(bad_classes, std::vector<uint8_t>(text.begin(), text.end()));
    struct Case {
        std::string text;
        std::vector<std::string> options;
        std::string problem; // part of what search says, after "vandrel-tool: ROM: "
    } cases[] = {
        {"さくら", {"--classes", bad_classes}, "line 2: 'a' (U+0061) already stands in line 1"},
        {"さくら", {"--classes", fixtures().path("none.txt")}, fixtures().path("none.txt") + ": "},
        {"さくら", {"--kana", "jis", "--classes", tree.dir}, tree.dir + ": "},
        {"\xE3\x81", {"--kana", "jis"}, "the text is not UTF-8"},
        {"さ\xFF", {"--units", "16be"}, "the text is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        std::vector<std::string> args = {"search", tree.plain, c.text};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // search's message begins "vandrel-tool: FILE: ", and only its part after that prefix is
        // expected from grep.
        const ToolRun search = run_tool(args);
        const std::string searchs_prefix = "vandrel-tool: " + tree.plain + ": ";
        ASSERT_EQ(1, search.status) << search.err;
        ASSERT_EQ(0u, search.err.find(searchs_prefix)) << search.err;
        EXPECT_NE(std::string::npos, search.err.find(c.problem)) << search.err;
        // A missing path first: had grep walked or searched anything, it would be named.
        args = {"grep", c.text, tree.dir + "/missing", tree.dir};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The missing path comes first in the argument list, so walking it would have put a "no
        // such file or folder" line into the error.
        const ToolRun grep = run_tool(args);
        EXPECT_EQ(2, grep.status);
        EXPECT_EQ("vandrel-tool: " + search.err.substr(searchs_prefix.size()), grep.err);
        EXPECT_EQ("", grep.out);
    }
    // Words the options do not take are usage errors, as for search.
    const ToolRun usage = run_tool({"grep", "さくら", tree.dir, "--units", "16"});
    EXPECT_EQ(2, usage.status);
    EXPECT_EQ("vandrel-tool grep: --units takes 8, 16le or 16be, not '16'\n"
              "Try 'vandrel-tool grep --help'.\n",
              usage.err);
}

// ---- Palettes of the sheet, and the sheet back into the ROM ----

TEST(ToolTiles, WritesThePaletteAskedForAndTheSameIndices) {
    // The pixel indices must not depend on the palette, so every case's pixels are compared with
    // those of the first case.
    const std::string rom_path = fixtures().path("palette.bin");
    std::vector<uint8_t> rom = noise(20000, 8);
    const uint8_t words[] = {0x1F, 0x00, 0xE0, 0x03,
                             0x00, 0x7C, 0xFF, 0x7F}; // red green blue white
    std::memcpy(rom.data() + 0x10, words, sizeof words);
    rom[0x1A] = 0x1F; // word 5, entry 1 of sub-palette 1 at two bits: magenta
    rom[0x1B] = 0x7C;
    const uint8_t genesis[] = {0x0E, 0x00, 0x00, 0x0E}; // blue, red
    std::memcpy(rom.data() + 0x20, genesis, sizeof genesis);
    write_file(rom_path, rom);
    // The JASC-PAL file has 6 colours. Entry 1 is (4, 5, 6); with --subpalette 1 and four colours
    // a sub-palette, entry 1 becomes file entry 5, which is (16, 17, 18).
    const std::string jasc = fixtures().path("font.pal");
    const std::string text =
        "JASC-PAL\n0100\n6\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n16 17 18\n";
    write_file(jasc, std::vector<uint8_t>(text.begin(), text.end()));
    struct Case {
        std::vector<std::string> palette_args;
        int index;
        std::array<uint8_t, 3> colour;
    };
    // Four grey levels are 0, 85, 170 and 255, so index 2 is 170; "gray" and "grey" are both
    // accepted. rom:0x10 and rom:16 name the same offset, in hex and in decimal.
    const Case cases[] = {
        {{"--palette", "gray"}, 2, {170, 170, 170}},
        {{"--palette", "grey"}, 3, {255, 255, 255}},
        {{"--palette", "rom:0x10:bgr15"}, 1, {0, 255, 0}},
        {{"--palette", "rom:16:bgr15", "--subpalette", "1"}, 1, {255, 0, 255}},
        {{"--palette", "rom:0x20:genesis"}, 0, {0, 0, 255}},
        {{"--palette", jasc}, 1, {4, 5, 6}},
        {{"--palette", jasc, "--subpalette", "1"}, 1, {16, 17, 18}},
    };
    std::string plain_pixels;
    for (const Case& c : cases) {
        const std::string out = fixtures().path("palette.png");
        std::vector<std::string> args = {"tiles", rom_path, "--format", "nes", "-o", out};
        args.insert(args.end(), c.palette_args.begin(), c.palette_args.end());
        ToolRun run = run_tool(args);
        ASSERT_EQ(run.status, 0) << c.palette_args[1] << ": " << run.err;
        StoredPng png;
        ASSERT_TRUE(read_stored_png(read_file(out), &png));
        EXPECT_EQ(png.palette[c.index], c.colour) << c.palette_args[1];
        const std::string pixels(png.pixels.begin(), png.pixels.end());
        if (plain_pixels.empty()) plain_pixels = pixels;
        EXPECT_EQ(pixels, plain_pixels) << c.palette_args[1] << ": the indices changed";
    }
}

// Every format and size: a sheet over more than one screen written and taken back unchanged.
TEST(ToolTilesImport, ExportThenImportGivesTheSameRomInEveryFormatAndSize) {
    // The sheet from 0x123 is imported back at the same offset, and the new ROM must equal the
    // original byte for byte. --snes is tried only with 4planes.
    const std::string rom = fixtures().tiles;
    const std::vector<uint8_t> original = read_file(rom);
    for (const char* format : {"1bpp", "2bpp", "4bpp", "8bpp", "2planes", "4planes", "nes",
                               "2bpp-rev", "4bpp-rev", "snes3bpp", "snes8bpp"})
        for (const char* size : {"8x8", "8x16", "16x8", "16x16"})
            for (bool snes : {false, true}) {
                if (snes && std::string(format) != "4planes") continue;
                std::vector<std::string> shape = {"--format", format, "--size", size};
                if (snes) shape.push_back("--snes");
                const std::string sheet = fixtures().path("round.png");
                const std::string again = fixtures().path("round.bin");
                std::vector<std::string> out = {"tiles",  rom,  "--offset", "0x123",
                                                "--rows", "17", "-o",       sheet};
                out.insert(out.end(), shape.begin(), shape.end());
                ToolRun written = run_tool(out);
                ASSERT_EQ(written.status, 0) << format << " " << size << ": " << written.err;
                std::vector<std::string> in = {"tiles-import", rom,  sheet, "--offset",
                                               "0x123",        "-o", again};
                in.insert(in.end(), shape.begin(), shape.end());
                ToolRun imported = run_tool(in);
                ASSERT_EQ(imported.status, 0) << format << " " << size << ": " << imported.err;
                EXPECT_EQ(imported.out + imported.err, "");
                EXPECT_TRUE(read_file(again) == original) << format << " " << size << snes;
            }
}

TEST(ToolTilesImport, AnEditedGlyphIsWhatTheViewShowsOfTheNewRom) {
    const std::string rom = fixtures().tiles;
    const std::string sheet = fixtures().path("glyph.png");
    ASSERT_EQ(run_tool({"tiles", rom, "--format", "4bpp-rev", "--offset", "64", "--rows", "2", "-o",
                        sheet})
                  .status,
              0);
    StoredPng png;
    ASSERT_TRUE(read_stored_png(read_file(sheet), &png));
    // A stroke down tile 3 of row 1, in colour 9.
    for (int y = 8; y < 16; ++y)
        png.pixels[size_t(y) * 256 + 3 * 8 + 4] = 9;
    // The palette is all zeros because the import reads an indexed PNG's indices, not its colours.
    // The stroke is at x = 4 within tile 3 across pixel rows 8 to 15, the second row of tiles.
    uint8_t palette[256][3] = {};
    std::vector<uint8_t> edited;
    std::string problem;
    ASSERT_TRUE(encode_indexed_png(png.pixels.data(), 256, 16, palette, &edited, &problem));
    write_file(sheet, edited);
    const std::string fresh = fixtures().path("glyph.bin");
    ToolRun run = run_tool(
        {"tiles-import", rom, sheet, "--format", "4bpp-rev", "--offset", "64", "-o", fresh});
    ASSERT_EQ(run.status, 0) << run.err;
    Loaded result(fresh);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(decode_tile_sheet(result.view().data, result.view().buffer_length, 64,
                                  {4, 1, 0, 8, 8, EXTRA_4BPP_REVERSED}, 2, &shown));
    EXPECT_TRUE(shown == png.pixels);
    // Only the bytes of that tile changed: 32 bytes from 64 + (32 + 3) * 32.
    const std::vector<uint8_t> before = read_file(rom), after = read_file(fresh);
    // Row 1 holds tiles 32 to 63, so tile 3 of that row is tile 35, and its 32 bytes start at 64 +
    // 35 × 32.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            EXPECT_GE(i, 64u + 35 * 32) << i;
            EXPECT_LT(i, 64u + 36 * 32) << i;
        }
}

// Every case must fail, leaving no output file and the ROM unchanged.
TEST(ToolTilesImport, RefusesNamingTheFirstOffenceAndWritesNothing) {
    const std::string rom = fixtures().game; // 0x3000 bytes
    const std::vector<uint8_t> original = read_file(rom);
    uint8_t palette[256][3] = {};
    auto indexed = [&](const char* name, uint32_t width, uint32_t height, size_t at,
                       uint8_t value) {
        std::vector<uint8_t> pixels(size_t(width) * height, 1);
        // If at lies past the picture, every pixel keeps index 1.
        if (at < pixels.size()) pixels[at] = value;
        std::vector<uint8_t> png;
        std::string problem;
        EXPECT_TRUE(encode_indexed_png(pixels.data(), width, height, palette, &png, &problem));
        write_file(fixtures().path(name), png);
        return fixtures().path(name);
    };
    const std::string narrow = indexed("narrow.png", 248, 8, 0, 0);
    const std::string short_row = indexed("short.png", 256, 20, 0, 0);
    // The offending pixel is at 9 × 256 + 7, which the message names as (7, 9). The NES format has
    // only indices 0 to 3.
    const std::string index_5 = indexed("index5.png", 256, 16, 9 * 256 + 7, 5);
    // The message's numbers imply 0x400 bytes per row of tiles: row 11 ends at 0x100 + 12 × 0x400
    // = 0x3100, past the 0x3000-byte image. Row 10, which ends at 0x2D00, still fits, so row 11 is
    // the first offence.
    const std::string long_sheet = indexed("long.png", 256, 8 * 13, 0, 0);
    const std::string not_png = fixtures().game;
    const std::string out = fixtures().path("refused.bin");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{rom, narrow, "--format", "1bpp", "--offset", "0"},
         1,
         narrow + ": the sheet is 248 pixels wide: tile sheets are 256 wide"},
        {{rom, short_row, "--format", "2planes", "--size", "8x16", "--offset", "0"},
         1,
         short_row +
             ": pixel row 16 begins a row of tiles that the sheet's 20 pixel rows do not fill"},
        {{rom, index_5, "--format", "nes", "--offset", "0"},
         1,
         index_5 + ": pixel (7, 9) has index 5: the format has 4 colours (0 to 3)"},
        {{rom, long_sheet, "--format", "4bpp", "--offset", "0x100"},
         1,
         long_sheet +
             ": row of tiles 11 (pixel rows 88 to 95) would end at 0x3100, past the end of "
             "the image (0x3000 bytes)"},
        {{rom, not_png, "--format", "1bpp", "--offset", "0"}, 1, not_png + ": not a PNG file"},
        {{rom, narrow, "--format", "1bpp"}, 2, "missing --offset N"},
        {{rom, narrow, "--format", "5bpp", "--offset", "0"}, 2, "unknown format '5bpp'"},
        {{rom, narrow, "--format", "1bpp", "--offset", "0", "--palette", "rom:1:rgb"},
         2,
         "--palette: 'rom:1:rgb'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"tiles-import"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", out});
        ToolRun run = run_tool(args);
        EXPECT_EQ(run.status, c.status) << c.message << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.message;
        EXPECT_TRUE(read_file(rom) == original);
    }
    // The output may be neither input.
    ToolRun same =
        run_tool({"tiles-import", rom, index_5, "--format", "4bpp", "--offset", "0", "-o", rom});
    // Writing over either the ROM or the sheet is refused as a usage error, and both files are
    // left unchanged.
    EXPECT_EQ(same.status, 2);
    EXPECT_TRUE(read_file(rom) == original);
    const std::vector<uint8_t> sheet_bytes = read_file(index_5);
    same = run_tool(
        {"tiles-import", rom, index_5, "--format", "4bpp", "--offset", "0", "-o", index_5});
    EXPECT_EQ(same.status, 2);
    EXPECT_TRUE(read_file(index_5) == sheet_bytes);
}

TEST(ToolTilesImport, AnRgbSheetIsReadThroughItsPalette) {
    const std::string rom = fixtures().tiles;
    // Four colours of a grey NES sheet, written as RGB triples.
    const std::string sheet = fixtures().path("rgb.png");
    // (i × 7 + i / 256) % 4 spreads all four indices along each row and shifts them from row to
    // row.
    std::vector<uint8_t> indices(256 * 8);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 7 + i / 256) % 4);
    uint8_t grey[256][3] = {};
    for (int v = 0; v < 4; ++v)
        grey[v][0] = grey[v][1] = grey[v][2] = uint8_t(v * 85);
    // An indexed PNG whose palette is the grey ramp, and the tool reads its indices; the same
    // picture as RGB needs --palette gray.
    std::vector<uint8_t> png;
    std::string problem;
    ASSERT_TRUE(encode_indexed_png(indices.data(), 256, 8, grey, &png, &problem));
    SheetPicture picture;
    // decode_png_sheet must see the indexed picture as indexed, which is the case whose indices
    // the tool takes directly.
    ASSERT_TRUE(decode_png_sheet(png.data(), png.size(), 256, 8, &picture, &problem));
    ASSERT_TRUE(picture.indexed);
    std::vector<uint8_t> rgb;
    for (uint8_t v : indices)
        rgb.insert(rgb.end(), {grey[v][0], grey[v][1], grey[v][2]});
    // libpng writes the RGB picture through its simplified API.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 256;
    image.height = 8;
    // PNG_FORMAT_RGB stores three bytes per pixel and no palette, so the tool can only map the
    // colours back to indices through --palette gray.
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, sheet.c_str(), 0, rgb.data(), 0, nullptr));

    const std::string out = fixtures().path("rgb.bin");
    ToolRun grey_run = run_tool({"tiles-import", rom, sheet, "--format", "nes", "--offset", "0",
                                 "--palette", "gray", "-o", out});
    ASSERT_EQ(grey_run.status, 0) << grey_run.err;
    Loaded result(out);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(decode_tile_sheet(result.view().data, result.view().buffer_length, 0,
                                  {2, 0, 0, 8, 8, EXTRA_NES}, 1, &shown));
    EXPECT_TRUE(shown == indices);

    ToolRun ramp_run =
        run_tool({"tiles-import", rom, sheet, "--format", "nes", "--offset", "0", "-o", out + "2"});
    EXPECT_EQ(ramp_run.status, 1);
    // Pixel (1, 0) has index (1 × 7 + 0) % 4 = 3, which is grey 255, #FFFFFF. Pixel (0, 0) is
    // index 0, black, and passes, so without --palette the first refused pixel is (1, 0).
    EXPECT_NE(ramp_run.err.find(": pixel (1, 0) has the colour #FFFFFF"), std::string::npos)
        << ramp_run.err;
}

TEST(ToolTiles, ListsTheConsoleFormats) {
    ToolRun run = run_tool({"tiles", "--list-formats"});
    EXPECT_EQ(run.status, 0);
    for (const char* name : {"nes", "2bpp-rev", "4bpp-rev", "snes3bpp", "snes8bpp"})
        EXPECT_NE(run.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    // Besides the format names, the list must mention each console that the extra formats are for.
    for (const char* console : {"NES", "Virtual Boy", "Game Boy Advance", "Nintendo DS"})
        EXPECT_NE(run.out.find(console), std::string::npos) << console;
}

} // namespace
