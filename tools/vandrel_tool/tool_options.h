#pragma once
// The command line of vandrel-tool: what each subcommand accepts, read into plain values.
// Nothing here touches a file; whatever needs the ROM (offsets past its end, the Nth match)
// is checked by the commands.
#include <cstdint>
#include <string>
#include <vector>

#include "search/relative_search.h"
#include "tileview/tile_decode.h"
#include "tileview/tile_format.h"

// A command is its row in TOOL_COMMANDS (tool_command.h) counted from 1; 0 is none. The
// commands whose options live in ToolOptions are named here, in the table's first rows.
enum ToolCommand : int {
    COMMAND_NONE, // no command given: the whole tool's help
    COMMAND_SEARCH,
    COMMAND_HEX,
    COMMAND_TILES,
    COMMAND_TABLE,
    COMMAND_DEINTERLEAVE,
};

// Exit statuses of every command.
enum ToolExit {
    TOOL_EXIT_OK = 0,
    TOOL_EXIT_INPUT = 1, // a file cannot be read or written, an offset is past the end, no match
    TOOL_EXIT_USAGE = 2, // the command line is wrong
};

constexpr uint64_t DEFAULT_HEX_LINES = 25; // what the hex view shows at a time
constexpr uint64_t MAX_SHEET_ROWS = 32768; // rows of tiles in one PNG: at most 128 MiB of pixels

struct ToolOptions {
    ToolCommand command;
    bool help; // --help or -h: print the help of the command and do nothing else

    std::string rom_path; // ROM, or IN for deinterleave
    std::string text;     // TEXT of search and table, or of hex --match
    std::string out_path; // -o, or OUT for deinterleave; empty for none
    bool deinterleave;    // convert a detected interleaved Genesis image without asking

    // search
    bool all;  // every match, not only the first MAX_MATCHES
    bool json; // one JSON object a line instead of the result list's lines

    // hex; the bases are NO_BASE where --bases leaves one out
    MatchBases bases;
    bool use_match;        // --match TEXT[:N] (hex) or --match N (table): bases of the Nth match
    uint64_t match_number; // 1 for the first match
    bool has_from;         // without --from, hex starts at the match (or at 0 without one)
    uint64_t from;
    uint64_t lines;         // 1.. ; DEFAULT_HEX_LINES without --lines
    std::string table_path; // --table: the text column through this table file

    // tiles
    bool list_formats;
    TileFormat format;
    uint64_t offset; // first byte of the first tile
    bool has_rows;   // without --rows, one screen: TILE_AREA_HEIGHT / format.height rows
    uint64_t rows;   // 1..MAX_SHEET_ROWS rows of tiles

    // deinterleave
    bool force; // convert although the image is not detected as interleaved
};

// argv[0] is the program's name. On a usage error returns false with a one-line message
// in *error (without the program's name); options->command is set as far as it was read.
// Defined with the command table (tool_command_line.cpp).
bool parse_tool_arguments(int argc, const char* const* argv, ToolOptions* options,
                          std::string* error);

// A count or an offset: decimal digits, or 0x / 0X and hex digits. No sign, no blanks.
bool parse_number(const std::string& text, uint64_t* value);

// "a=HH,A=HH,1=HH" in any order, each at most once, any left out; HH is one or two hex
// digits, or "??" for no base. Bases left out are NO_BASE.
bool parse_bases(const std::string& text, MatchBases* bases, std::string* error);

// "TEXT" or "TEXT:N". Only a number after the last ':' counts as N, so "HP:" and "a:b" are
// whole texts; "Time:10:1" is the text "Time:10", match 1.
bool parse_match_option(const std::string& value, std::string* text, uint64_t* number,
                        std::string* error);

// The tile format dialog's depth-and-family choices, and its extra layouts, under short
// names.
struct TileFormatName {
    const char* name;     // "1bpp" ..., the word in brackets in the dialog's label
    ModeChoice choice;    // the dialog's radio button
    const char* consoles; // what stores its tiles this way
};
constexpr int TILE_FORMAT_NAME_COUNT = 13;
extern const TileFormatName TILE_FORMAT_NAMES[TILE_FORMAT_NAME_COUNT];

// The settings the dialog's buttons give for a format name, "WxH" (or "" for 8x8) and the
// order; false for an unknown name or size.
bool tile_format_from_names(const std::string& name, const std::string& size, bool snes,
                            TileFormat* format, std::string* error);

// The text --list-formats prints.
std::string tile_format_list();

// Checks the commands share, each giving the usage message the tool prints.

// A number option's value (see parse_number); `name` is the option as the user knows it.
bool number_argument(const char* name, const std::string& text, uint64_t* value,
                     std::string* error);
// A number of at least 1: a count of lines or rows, or the number of a match.
bool count_argument(const char* name, const std::string& text, uint64_t* value, std::string* error);
// "missing ROM and TEXT" for the names of the positionals not given (in order); true when
// every one was given.
bool check_missing(const std::vector<std::string>& missing, std::string* error);
// A search text: at most 255 characters, as the program's search field holds.
bool check_search_text(const std::string& text, std::string* error);
