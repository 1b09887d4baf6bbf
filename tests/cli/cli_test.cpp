// vandrel-tool run as a user runs it: the built program on files made here, its output
// compared with what the program's own formatting functions give for the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "hexview/hex_lines.h"
#include "rom/genesis.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"
#include "search/relative_search.h"
#include "tests/cli/png_reader.h"
#include "tests/cli/tool_run.h"
#include "tests/unit/noise.h"
#include "tileview/tile_decode.h"
#include "tileview/tile_navigation.h"

namespace {

namespace fs = std::filesystem;

const char WEAK[] = "Warning: This string may produce too many matches!\n";
const char FULL[] = "Warning: 1024 matches found. All further matches are ignored!\n";

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 'A' at 0x80 and 'a' at 0x9A; anything else is 0.
std::vector<uint8_t> shifted(const char* text) {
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
    std::vector<uint8_t> plain = noise(2 * GENESIS_BLOCK, 7);
    std::memcpy(plain.data() + 0x100, "SEGA", 4);
    std::memcpy(plain.data() + 0x4321, "Sword", 5);
    return plain;
}

// How an interleaving copier stores it: a header, then per block the odd bytes, the even ones.
std::vector<uint8_t> interleave(const std::vector<uint8_t>& plain) {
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
    std::string dir;
    std::string game;  // 0x3000 bytes: ASCII "Sword!" at 0x10, shifted "Sword Shield" at 0x1234
    std::string tiles; // 100000 bytes of noise
    std::string interleaved; // genesis_cartridge() interleaved
    std::string empty;
    std::string directory;

    Fixtures() {
        std::string pattern = (fs::temp_directory_path() / "vandrel-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        game = dir + "/game.bin";
        std::vector<uint8_t> bytes(0x3000, 0);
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
        fs::create_directory(directory);
    }
    ~Fixtures() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

const Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

ToolRun run_tool(const std::vector<std::string>& args) {
    return run_tool_in(fixtures().dir, args);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The file as the program loads it.
struct Loaded {
    RomImage image = {nullptr, 0, 0};
    explicit Loaded(const std::string& path) {
        EXPECT_EQ(load_rom_file(path.c_str(), &image), LOAD_OK) << path;
    }
    ~Loaded() { free_rom_image(&image); }
    RomView view() const { return rom_view(image); }
};

// The result list's lines after the search button.
std::vector<std::string> result_list(const RomView& rom, const char* text) {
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

TEST(ToolHelp, ForTheWholeToolAndEachCommand) {
    ToolRun run = run_tool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* command : {"search", "hex", "tiles", "table", "deinterleave"}) {
        EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        ToolRun own = run_tool({command, "--help"});
        EXPECT_EQ(own.status, 0) << command;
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
    EXPECT_EQ(capped.err, std::string(WEAK) + FULL);

    ToolRun all = run_tool({"search", fixtures().game, "", "--all"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, WEAK);
    lines = lines_of(all.out);
    ASSERT_EQ(lines.size(), 0x3000u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 1024),
              result_list(rom.view(), ""));
    for (uint32_t offset = 1024; offset < 0x3000; offset++) {
        char line[MATCH_LINE_SIZE];
        format_match_line(line, sizeof line, rom.view(), offset, NO_BASE, NO_BASE, NO_BASE);
        ASSERT_EQ(lines[offset], line);
    }
}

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
    StoredPng png;
    ASSERT_TRUE(read_stored_png(read_file(png_path), &png)) << png_path;
    EXPECT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, rows * uint32_t(format.height));
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    uint8_t six_bit[256][3];
    build_tile_palette(six_bit);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(png.palette[i][c], (six_bit[i][c] << 2) | (six_bit[i][c] >> 4)) << i;

    const uint32_t rows_per_screen = 240 / uint32_t(format.height);
    const uint32_t screen_bytes =
        rows_per_screen * (256 / uint32_t(format.width)) * tile_bytes(format);
    const size_t row_pixels = 256 * size_t(format.height);
    std::vector<uint8_t> screen(256 * 240);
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
    for (const char* name :
         {"1bpp", "2bpp", "4bpp", "8bpp", "1plane", "2planes", "4planes", "8planes"})
        EXPECT_NE(run.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    EXPECT_NE(run.out.find("Super Nintendo"), std::string::npos);
    EXPECT_NE(run.out.find("Genesis"), std::string::npos);
}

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

} // namespace
