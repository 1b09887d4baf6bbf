/*
 * Checks the command-line tool's parsing from the bottom up. It covers numbers, base lists, TEXT:N
 * match values and tile format names, then whole argument lists for each command. It also checks
 * the help and error reporting, and the command table that drives names and help text.
 * parse_tool_arguments fills ToolOptions and an error string, and on failure its command field
 * still names the command read so far. Help requests succeed wherever they appear before --.
 */
#include "tools/vandrel_tool/tool_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/match_table.h"
#include "tools/vandrel_tool/tool_command.h"
#include "tools/vandrel_tool/tool_help.h"

namespace {

// Keeps the return value, the filled options and the error text together so a test can check all
// three after one call.
struct Parsed {
    bool ok;
    ToolOptions options;
    std::string error;
};

// Prepends the program name as argv[0]; the pointers come from args, which stays unmodified until
// the call returns.
Parsed parse(std::vector<std::string> args) {
    std::vector<const char*> argv = {"vandrel-tool"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    Parsed parsed;
    parsed.ok = parse_tool_arguments(int(argv.size()), argv.data(), &parsed.options, &parsed.error);
    return parsed;
}

TEST(ParseNumber, DecimalOrHexAfter0xOnly) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t value;
    };
    // Hex needs 0x or 0X, and a leading 0 alone is still decimal. The whole string must be digits,
    // so signs, spaces, exponents and trailing letters fail, and one past UINT64_MAX overflows and
    // fails in either base.
    const Case cases[] = {
        {"0", true, 0},
        {"16", true, 16},
        {"010", true, 10}, // no octal
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"18446744073709551615", true, UINT64_MAX},
        {"0xFFFFFFFFFFFFFFFF", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"0x10000000000000000", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
        {"0x1g", false, 0},
        {"1e3", false, 0},
    };
    for (const Case& c : cases) {
        // 777 shows that a failed parse leaves the output untouched.
        uint64_t value = 777;
        EXPECT_EQ(parse_number(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text;
    }
}

TEST(ParseBases, AnyOrderAnySubsetInHex) {
    struct Case {
        const char* text;
        int lower, upper, digit;
    };
    const Case cases[] = {
        {"a=61,A=41,1=30", 0x61, 0x41, 0x30}, {"1=30,a=0A", 0x0A, NO_BASE, 0x30},
        {"A=80", NO_BASE, 0x80, NO_BASE},     {"a=??,A=41", NO_BASE, 0x41, NO_BASE},
        {"a=f", 0x0F, NO_BASE, NO_BASE},      {"a=fF", 0xFF, NO_BASE, NO_BASE},
    };
    for (const Case& c : cases) {
        MatchBases bases = {1, 2, 3};
        std::string error;
        ASSERT_TRUE(parse_bases(c.text, &bases, &error)) << c.text << ": " << error;
        EXPECT_EQ(bases.lower_base, c.lower) << c.text;
        EXPECT_EQ(bases.upper_base, c.upper) << c.text;
        EXPECT_EQ(bases.digit_base, c.digit) << c.text;
    }
}

TEST(ParseBases, MalformedListsAreRefusedWithTheItemNamed) {
    struct Case {
        const char* text;
        const char* named; // part of the message
    };
    // The error quotes the offending item: three digits, a sign or 0x, an unknown key, a missing =
    // or spaces all fail. A leading or trailing comma leaves an empty item, quoted as ''.
    const Case cases[] = {
        {"", "''"},
        {"a=", "'a='"},
        {"a=100", "'a=100'"},
        {"a=GG", "'a=GG'"},
        {"a=-1", "'a=-1'"},
        {"a=0x61", "'a=0x61'"},
        {"b=10", "'b=10'"},
        {"a61", "'a61'"},
        {"a = 61", "'a = 61'"},
        {"a=61,", "''"},
        {",a=61", "''"},
        {"a=61;A=41", "'a=61;A=41'"},
        {"a=61,a=62", "a= is given twice"},
    };
    for (const Case& c : cases) {
        MatchBases bases = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(parse_bases(c.text, &bases, &error)) << c.text;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.text << ": " << error;
        // On any failure no base is written, so the earlier 1 survives.
        EXPECT_EQ(bases.lower_base, 1) << "left untouched: " << c.text;
    }
}

TEST(ParseMatchOption, OnlyANumberAfterTheLastColonIsN) {
    struct Case {
        const char* value;
        const char* text;
        uint64_t number;
    };
    // The value is split at the last colon only when what follows reads as a number; otherwise the
    // whole value is the text and N is 1. 'Time:10:1' keeps 'Time:10', and ':3' leaves the text
    // empty.
    const Case cases[] = {
        {"Sword", "Sword", 1}, {"Sword:2", "Sword", 2}, {"Sword:0x10", "Sword", 16},
        {"HP:", "HP:", 1},     {"a:b", "a:b", 1},       {"Time:10:1", "Time:10", 1},
        {":3", "", 3},         {"Link 2", "Link 2", 1},
    };
    for (const Case& c : cases) {
        std::string text, error;
        uint64_t number = 0;
        ASSERT_TRUE(parse_match_option(c.value, &text, &number, &error)) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_EQ(number, c.number) << c.value;
    }
    std::string text, error;
    uint64_t number = 0;
    // N counts matches from 1, so 0 is refused.
    EXPECT_FALSE(parse_match_option("Sword:0", &text, &number, &error));
}

TEST(TileFormatNames, EachNameIsTheWordInItsDialogLabel) {
    // Each name indexes MODE_CHOICES, whose label must hold the name in brackets and belong to
    // group 0.
    for (const TileFormatName& row : TILE_FORMAT_NAMES) {
        const std::string label = MODE_CHOICES[row.choice].label;
        EXPECT_NE(label.find(std::string("(") + row.name + ")"), std::string::npos) << row.name;
        EXPECT_EQ(MODE_CHOICES[row.choice].group, 0) << row.name;
    }
}

TEST(TileFormatNames, GiveTheSettingsOfTheDialogButtons) {
    struct Case {
        const char* name;
        const char* size;
        bool snes;
        TileFormat expected; // bpp packed snes width height
    };
    // Names ending in bpp give packed formats and those ending in plane or planes give planar
    // ones; the snes flag sets only snes. An empty size means 8x8, and a size is width x height.
    const Case cases[] = {
        {"1bpp", "", false, {1, 1, 0, 8, 8}},         {"2bpp", "8x8", false, {2, 1, 0, 8, 8}},
        {"4bpp", "", false, {4, 1, 0, 8, 8}},         {"8bpp", "", false, {8, 1, 0, 8, 8}},
        {"1plane", "", false, {1, 0, 0, 8, 8}},       {"2planes", "", false, {2, 0, 0, 8, 8}},
        {"4planes", "", false, {4, 0, 0, 8, 8}},      {"8planes", "", false, {8, 0, 0, 8, 8}},
        {"4planes", "", true, {4, 0, 1, 8, 8}},       {"4planes", "8x16", true, {4, 0, 1, 8, 16}},
        {"2planes", "16x8", false, {2, 0, 0, 16, 8}}, {"8bpp", "16x16", false, {8, 1, 0, 16, 16}},
    };
    for (const Case& c : cases) {
        TileFormat format = {};
        std::string error;
        ASSERT_TRUE(tile_format_from_names(c.name, c.size, c.snes, &format, &error)) << c.name;
        EXPECT_EQ(format.bpp, c.expected.bpp) << c.name;
        EXPECT_EQ(format.packed, c.expected.packed) << c.name;
        EXPECT_EQ(format.snes, c.expected.snes) << c.name;
        EXPECT_EQ(format.width, c.expected.width) << c.name << " " << c.size;
        EXPECT_EQ(format.height, c.expected.height) << c.name << " " << c.size;
    }
    TileFormat format = {};
    std::string error;
    EXPECT_FALSE(tile_format_from_names("3bpp", "", false, &format, &error));
    EXPECT_NE(error.find("'3bpp'"), std::string::npos);
    // Names and sizes are matched case-sensitively, and 8x32 is not an offered size.
    EXPECT_FALSE(tile_format_from_names("4BPP", "", false, &format, &error));
    EXPECT_FALSE(tile_format_from_names("4bpp", "16X16", false, &format, &error));
    EXPECT_NE(error.find("'16X16'"), std::string::npos);
    EXPECT_FALSE(tile_format_from_names("4bpp", "8x32", false, &format, &error));
}

TEST(TileFormatList, NamesEveryFormatWithItsLabel) {
    const std::string list = tile_format_list();
    for (const TileFormatName& row : TILE_FORMAT_NAMES) {
        // Each row is two spaces, the name padded to nine columns, then the quoted label; 4bpp
        // gets five spaces of padding.
        const std::string line = std::string("  ") + row.name +
                                 std::string(9 - std::strlen(row.name), ' ') + "\"" +
                                 MODE_CHOICES[row.choice].label + "\"";
        EXPECT_NE(list.find(line), std::string::npos) << row.name;
    }
    // Beyond the rows, the list carries further text, including a mention of the --snes flag.
    EXPECT_NE(list.find("Sega Genesis"), std::string::npos);
    EXPECT_NE(list.find("--snes"), std::string::npos);
}

TEST(ParseToolArguments, SearchTakesRomTextAndFlags) {
    // Positionals are ROM then TEXT, and flags may follow them.
    Parsed p = parse({"search", "game.bin", "Sword", "--json", "--all", "--deinterleave"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.command, COMMAND_SEARCH);
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.options.rom_path, "game.bin");
    EXPECT_EQ(p.options.text, "Sword");
    EXPECT_TRUE(p.options.json);
    EXPECT_TRUE(p.options.all);
    EXPECT_TRUE(p.options.deinterleave);

    // -- ends option parsing, so a text starting with a dash is taken as TEXT.
    p = parse({"search", "--", "game.bin", "-Sword"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.text, "-Sword");
    EXPECT_FALSE(p.options.json);
    EXPECT_FALSE(p.options.all);
    EXPECT_FALSE(p.options.deinterleave);

    p = parse({"search", "game.bin", ""}); // the program searches an empty text too
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.text, "");
}

TEST(ParseToolArguments, HexDefaultsAndValues) {
    // Without options, hex shows 25 lines with no fixed start, no match and every base unset.
    Parsed p = parse({"hex", "game.bin"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.command, COMMAND_HEX);
    EXPECT_EQ(p.options.lines, 25u);
    EXPECT_FALSE(p.options.has_from);
    EXPECT_FALSE(p.options.use_match);
    EXPECT_EQ(p.options.bases.lower_base, NO_BASE);
    EXPECT_EQ(p.options.bases.upper_base, NO_BASE);
    EXPECT_EQ(p.options.bases.digit_base, NO_BASE);

    // Options may precede the ROM, and both the --opt=value and --opt value forms are read.
    p = parse({"hex", "--bases=A=41,a=61", "game.bin", "--from", "0x1234", "--lines=3"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.rom_path, "game.bin");
    EXPECT_EQ(p.options.bases.lower_base, 0x61);
    EXPECT_EQ(p.options.bases.upper_base, 0x41);
    EXPECT_EQ(p.options.bases.digit_base, NO_BASE);
    EXPECT_TRUE(p.options.has_from);
    EXPECT_EQ(p.options.from, 0x1234u);
    EXPECT_EQ(p.options.lines, 3u);

    // For hex, --match takes TEXT[:N], split as parse_match_option does.
    p = parse({"hex", "game.bin", "--match", "Sword:2"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.use_match);
    EXPECT_EQ(p.options.text, "Sword");
    EXPECT_EQ(p.options.match_number, 2u);
}

TEST(ParseToolArguments, TilesReadsFormatSizeOffsetRowsAndOutput) {
    // Every tiles option in its separate-value form; --rows also sets has_rows.
    Parsed p = parse({"tiles", "game.bin", "--format", "4planes", "--snes", "--size", "8x16",
                      "--offset", "0x200", "--rows", "40", "-o", "font.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.command, COMMAND_TILES);
    EXPECT_EQ(p.options.format.bpp, 4);
    EXPECT_EQ(p.options.format.packed, 0);
    EXPECT_EQ(p.options.format.snes, 1);
    EXPECT_EQ(p.options.format.width, 8);
    EXPECT_EQ(p.options.format.height, 16);
    EXPECT_EQ(p.options.offset, 0x200u);
    EXPECT_TRUE(p.options.has_rows);
    EXPECT_EQ(p.options.rows, 40u);
    EXPECT_EQ(p.options.out_path, "font.png");

    // -o also takes its path attached. Without --offset or --rows the offset is 0 and has_rows
    // stays false, and 2bpp is packed with the default height of 8.
    p = parse({"tiles", "game.bin", "--format=2bpp", "-ofont.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.out_path, "font.png");
    EXPECT_EQ(p.options.offset, 0u);
    EXPECT_FALSE(p.options.has_rows);
    EXPECT_EQ(p.options.format.bpp, 2);
    EXPECT_EQ(p.options.format.packed, 1);
    EXPECT_EQ(p.options.format.height, 8);

    // --list-formats needs no ROM.
    p = parse({"tiles", "--list-formats"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.list_formats);
}

TEST(ParseToolArguments, TableAndDeinterleave) {
    // Table's match number defaults to 1 and its output path to empty.
    Parsed p = parse({"table", "game.bin", "Sword"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.command, COMMAND_TABLE);
    EXPECT_EQ(p.options.match_number, 1u);
    EXPECT_EQ(p.options.out_path, "");

    // Here --match takes a plain number, hex allowed, rather than TEXT:N.
    p = parse({"table", "game.bin", "Sword", "--match", "0x2", "-o", "game.tbl"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.match_number, 2u);
    EXPECT_EQ(p.options.out_path, "game.tbl");

    // deinterleave takes IN and OUT positionals, and --force is its own flag.
    p = parse({"deinterleave", "in.smd", "out.bin", "--force"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.command, COMMAND_DEINTERLEAVE);
    EXPECT_EQ(p.options.rom_path, "in.smd");
    EXPECT_EQ(p.options.out_path, "out.bin");
    EXPECT_TRUE(p.options.force);
}

TEST(ParseToolArguments, HelpWinsWhereverItStands) {
    struct Case {
        std::vector<std::string> args;
        ToolCommand command;
    };
    // Help counts as success even after an unknown option or a bad --match value. The command
    // field is set when a command name comes first, and help followed by a name selects that
    // command.
    const Case cases[] = {
        {{"--help"}, COMMAND_NONE},
        {{"-h"}, COMMAND_NONE},
        {{"help"}, COMMAND_NONE},
        {{"help", "tiles"}, COMMAND_TILES},
        {{"hex", "--help"}, COMMAND_HEX},
        {{"search", "-h"}, COMMAND_SEARCH},
        {{"deinterleave", "--bogus", "--help"}, COMMAND_DEINTERLEAVE},
        {{"table", "--help", "extra", "args", "--match", "0"}, COMMAND_TABLE},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
        EXPECT_TRUE(p.options.help) << c.args[0];
        EXPECT_EQ(p.options.command, c.command) << c.args[0];
    }
    // After -- it is a search text.
    Parsed p = parse({"search", "game.bin", "--", "--help"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.options.help);
    EXPECT_EQ(p.options.text, "--help");
}

TEST(ParseToolArguments, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        ToolCommand command; // known before the mistake, for the "Try ... --help" line
        const char* message; // part of the message
    };
    // 256 characters, one more than the longest accepted text.
    const std::string long_text(256, 'a');
    // Options belong to their command: --bases is known only to hex, deinterleave has no
    // --deinterleave flag, and --all takes no value. --rows runs from 1 to 32768, and OUT may not
    // be IN.
    const Case cases[] = {
        {{}, COMMAND_NONE, "no command"},
        {{"frob"}, COMMAND_NONE, "unknown command 'frob'"},
        {{"help", "frob"}, COMMAND_NONE, "unknown command 'frob'"},
        {{"search"}, COMMAND_SEARCH, "missing ROM and TEXT"},
        {{"search", "game.bin"}, COMMAND_SEARCH, "missing TEXT"},
        {{"search", "game.bin", "a", "b"}, COMMAND_SEARCH, "unexpected argument 'b'"},
        {{"search", "game.bin", long_text}, COMMAND_SEARCH, "longer than 255"},
        {{"search", "game.bin", "Sword", "--bases", "a=61"},
         COMMAND_SEARCH,
         "unknown option '--bases'"},
        {{"search", "game.bin", "Sword", "-x"}, COMMAND_SEARCH, "unknown option '-x'"},
        {{"search", "game.bin", "Sword", "--all=1"}, COMMAND_SEARCH, "--all takes no value"},
        {{"hex", "game.bin", "--from"}, COMMAND_HEX, "--from needs a value"},
        {{"hex", "game.bin", "--from", "-1"}, COMMAND_HEX, "'-1' is not a number"},
        {{"hex", "game.bin", "--from=1e3"}, COMMAND_HEX, "'1e3' is not a number"},
        {{"hex", "game.bin", "--lines", "0"}, COMMAND_HEX, "--lines must be at least 1"},
        {{"hex", "game.bin", "--bases", "a=61", "--match", "Sword"},
         COMMAND_HEX,
         "cannot be used together"},
        {{"hex", "game.bin", "--bases", "a=6G"}, COMMAND_HEX, "'a=6G'"},
        {{"hex", "game.bin", "--match", "Sword:0"}, COMMAND_HEX, "count from 1"},
        {{"hex"}, COMMAND_HEX, "missing ROM"},
        {{"tiles", "game.bin", "-o", "x.png"}, COMMAND_TILES, "missing --format"},
        {{"tiles", "game.bin", "--format", "4bpp"}, COMMAND_TILES, "missing -o"},
        {{"tiles", "game.bin", "--format", "5bpp", "-o", "x.png"},
         COMMAND_TILES,
         "unknown format '5bpp'"},
        {{"tiles", "game.bin", "--format", "4bpp", "-o", "x.png", "--rows", "32769"},
         COMMAND_TILES,
         "at most 32768"},
        {{"tiles", "game.bin", "--format", "4bpp", "-o", "x.png", "--rows", "0"},
         COMMAND_TILES,
         "--rows must be at least 1"},
        {{"tiles", "game.bin", "--format", "4bpp", "-o", "x.png", "--offset", "-16"},
         COMMAND_TILES,
         "'-16' is not a number"},
        {{"tiles", "--list-formats", "game.bin"}, COMMAND_TILES, "unexpected argument"},
        {{"table", "game.bin", "Sword", "--match", "0"}, COMMAND_TABLE, "at least 1"},
        {{"table", "game.bin", "Sword", "--match", "two"}, COMMAND_TABLE, "'two' is not a number"},
        {{"deinterleave", "in.smd"}, COMMAND_DEINTERLEAVE, "missing OUT"},
        {{"deinterleave", "in.smd", "in.smd"}, COMMAND_DEINTERLEAVE, "same file as IN"},
        {{"deinterleave", "in.smd", "out.bin", "--deinterleave"},
         COMMAND_DEINTERLEAVE,
         "unknown option '--deinterleave'"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_FALSE(p.ok) << name << " " << c.message;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << name << ": " << p.error;
        EXPECT_EQ(p.options.command, c.command) << name << " " << c.message;
    }
}

TEST(ToolCommandTable, TheNamedCommandsAreItsFirstRowsAndEveryRowIsListed) {
    // Row k of TOOL_COMMANDS serves command k+1, as the tool_help check below confirms.
    const std::pair<ToolCommand, const char*> named[] = {
        {COMMAND_SEARCH, "search"},
        {COMMAND_HEX, "hex"},
        {COMMAND_TILES, "tiles"},
        {COMMAND_TABLE, "table"},
        {COMMAND_DEINTERLEAVE, "deinterleave"},
    };
    for (const auto& command : named)
        EXPECT_STREQ(command_name(command.first), command.second);
    EXPECT_STREQ(command_name(COMMAND_NONE), "");
    // COMMAND_NONE and a value past the table both give an empty name.
    EXPECT_STREQ(command_name(ToolCommand(TOOL_COMMAND_COUNT + 1)), "");
    const std::string overview = tool_help(COMMAND_NONE);
    for (int k = 0; k < TOOL_COMMAND_COUNT; k++) {
        const ToolCommandRow& row = *TOOL_COMMANDS[k];
        const std::string call = std::string(row.name) + " " + row.arguments;
        // The overview lists each row on its own line: two spaces, the name and arguments padded
        // to 25 columns with at least one space, then the summary. A 10-character call gets 15
        // spaces, a 30-character one gets 1.
        EXPECT_NE(overview.find("\n  " + call +
                                std::string(call.size() < 25 ? 25 - call.size() : 1, ' ') +
                                row.summary + "\n"),
                  std::string::npos)
            << row.name;
        EXPECT_EQ(tool_help(ToolCommand(k + 1)), row.help) << row.name;
        // rfind from position 0 matches only at the start, so each help text must begin with the
        // usage line for its own name.
        EXPECT_EQ(std::string(row.help).rfind(std::string("Usage: vandrel-tool ") + row.name, 0),
                  0u)
            << row.name;
        // Compares each name with every earlier row so that no name appears twice.
        for (int other = 0; other < k; other++)
            EXPECT_STRNE(TOOL_COMMANDS[other]->name, row.name) << "given twice";
    }
}

} // namespace
