#include "tools/vandrel_tool/tool_options.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "search/match_table.h"

namespace {

const char* const COMMAND_NAMES[COMMAND_COUNT] = {
    "",             // COMMAND_NONE
    "search",       // COMMAND_SEARCH
    "hex",          // COMMAND_HEX
    "tiles",        // COMMAND_TILES
    "table",        // COMMAND_TABLE
    "deinterleave", // COMMAND_DEINTERLEAVE
};

constexpr unsigned bit(ToolCommand command) {
    return 1u << command;
}
constexpr unsigned LOADING_COMMANDS =
    bit(COMMAND_SEARCH) | bit(COMMAND_HEX) | bit(COMMAND_TILES) | bit(COMMAND_TABLE);
constexpr unsigned EVERY_COMMAND = LOADING_COMMANDS | bit(COMMAND_DEINTERLEAVE);

enum OptionId {
    OPT_HELP,
    OPT_DEINTERLEAVE,
    OPT_ALL,
    OPT_JSON,
    OPT_BASES,
    OPT_MATCH,
    OPT_FROM,
    OPT_LINES,
    OPT_FORMAT,
    OPT_SNES,
    OPT_SIZE,
    OPT_OFFSET,
    OPT_ROWS,
    OPT_OUTPUT,
    OPT_LIST_FORMATS,
    OPT_FORCE,
    OPTION_COUNT
};

struct OptionRow {
    const char* name;       // the long form
    const char* short_name; // or null
    bool takes_value;
    unsigned commands; // bit(command) for each command that accepts it
};

// clang-format off
const OptionRow OPTIONS[OPTION_COUNT] = {
    // name            short    value  commands
    {"--help",         "-h",    false, EVERY_COMMAND},                  // OPT_HELP
    {"--deinterleave", nullptr, false, LOADING_COMMANDS},               // OPT_DEINTERLEAVE
    {"--all",          nullptr, false, bit(COMMAND_SEARCH)},            // OPT_ALL
    {"--json",         nullptr, false, bit(COMMAND_SEARCH)},            // OPT_JSON
    {"--bases",        nullptr, true,  bit(COMMAND_HEX)},               // OPT_BASES
    {"--match",        nullptr, true,  bit(COMMAND_HEX) | bit(COMMAND_TABLE)},   // OPT_MATCH
    {"--from",         nullptr, true,  bit(COMMAND_HEX)},               // OPT_FROM
    {"--lines",        nullptr, true,  bit(COMMAND_HEX)},               // OPT_LINES
    {"--format",       nullptr, true,  bit(COMMAND_TILES)},             // OPT_FORMAT
    {"--snes",         nullptr, false, bit(COMMAND_TILES)},             // OPT_SNES
    {"--size",         nullptr, true,  bit(COMMAND_TILES)},             // OPT_SIZE
    {"--offset",       nullptr, true,  bit(COMMAND_TILES)},             // OPT_OFFSET
    {"--rows",         nullptr, true,  bit(COMMAND_TILES)},             // OPT_ROWS
    {"--output",       "-o",    true,  bit(COMMAND_TILES) | bit(COMMAND_TABLE)}, // OPT_OUTPUT
    {"--list-formats", nullptr, false, bit(COMMAND_TILES)},             // OPT_LIST_FORMATS
    {"--force",        nullptr, false, bit(COMMAND_DEINTERLEAVE)},      // OPT_FORCE
};
// clang-format on
static_assert(sizeof(OPTIONS) / sizeof(OPTIONS[0]) == OPTION_COUNT, "one row per option");

// The tile sizes of the dialog, written width x height as its labels are.
struct TileSizeName {
    const char* name;
    ModeChoice choice;
};
const TileSizeName TILE_SIZE_NAMES[] = {
    // name   choice
    {"8x8", MODE_8X8},
    {"8x16", MODE_8X16},
    {"16x8", MODE_16X8},
    {"16x16", MODE_16X16},
};

// What the command line said, before any value is checked.
struct RawArguments {
    std::vector<std::string> positionals;
    bool given[OPTION_COUNT] = {};
    std::string value[OPTION_COUNT]; // the last one given
};

int find_option(const std::string& name) {
    for (int id = 0; id < OPTION_COUNT; id++) {
        if (name == OPTIONS[id].name) return id;
        if (OPTIONS[id].short_name && name == OPTIONS[id].short_name) return id;
    }
    return -1;
}

bool is_option(const char* arg) {
    return arg[0] == '-' && arg[1] != '\0';
}

bool split_arguments(ToolCommand command, int first, int argc, const char* const* argv,
                     RawArguments* raw, std::string* error) {
    bool options_end = false;
    for (int i = first; i < argc; i++) {
        const char* arg = argv[i];
        if (options_end || !is_option(arg)) {
            raw->positionals.push_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            options_end = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool attached = false;
        if (name.compare(0, 2, "--") == 0) {
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
                attached = true;
            }
        } else if (name.size() > 2) {
            // -oOUT.png
            value = name.substr(2);
            name.resize(2);
            attached = true;
        }
        int id = find_option(name);
        if (id < 0 || !(OPTIONS[id].commands & bit(command))) {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (OPTIONS[id].takes_value && !attached) {
            if (i + 1 >= argc) {
                *error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!OPTIONS[id].takes_value && attached) {
            *error = "option " + name + " takes no value";
            return false;
        }
        raw->given[id] = true;
        raw->value[id] = value;
    }
    return true;
}

bool number_option(const RawArguments& raw, OptionId id, uint64_t* value, std::string* error) {
    if (parse_number(raw.value[id], value)) return true;
    *error = std::string(OPTIONS[id].name) + ": '" + raw.value[id] +
             "' is not a number (write it in decimal, or in hex after 0x)";
    return false;
}

// At least 1: a count of lines or rows, or the number of a match.
bool count_option(const RawArguments& raw, OptionId id, uint64_t* value, std::string* error) {
    if (!number_option(raw, id, value, error)) return false;
    if (*value >= 1) return true;
    *error = std::string(OPTIONS[id].name) + " must be at least 1";
    return false;
}

bool check_positionals(const RawArguments& raw, const char* const names[], size_t wanted,
                       std::string* error) {
    size_t given = raw.positionals.size();
    if (given < wanted) {
        *error = "missing";
        for (size_t k = given; k < wanted; k++)
            *error += std::string(k == given ? " " : " and ") + names[k];
        return false;
    }
    if (given > wanted) {
        *error = "unexpected argument '" + raw.positionals[wanted] + "'";
        return false;
    }
    return true;
}

bool check_text(const std::string& text, std::string* error) {
    // The program's search text holds at most 255 characters.
    if (text.size() <= 255 && text.find('\0') == std::string::npos) return true;
    *error = "TEXT is longer than 255 characters";
    return false;
}

bool read_search(const RawArguments& raw, ToolOptions* options, std::string* error) {
    static const char* const NAMES[] = {"ROM", "TEXT"};
    if (!check_positionals(raw, NAMES, 2, error)) return false;
    options->rom_path = raw.positionals[0];
    options->text = raw.positionals[1];
    options->all = raw.given[OPT_ALL];
    options->json = raw.given[OPT_JSON];
    return check_text(options->text, error);
}

bool read_hex(const RawArguments& raw, ToolOptions* options, std::string* error) {
    static const char* const NAMES[] = {"ROM"};
    if (!check_positionals(raw, NAMES, 1, error)) return false;
    options->rom_path = raw.positionals[0];
    if (raw.given[OPT_BASES] && raw.given[OPT_MATCH]) {
        *error = "--bases and --match cannot be used together";
        return false;
    }
    if (raw.given[OPT_BASES] && !parse_bases(raw.value[OPT_BASES], &options->bases, error))
        return false;
    if (raw.given[OPT_MATCH]) {
        options->use_match = true;
        if (!parse_match_option(raw.value[OPT_MATCH], &options->text, &options->match_number,
                                error) ||
            !check_text(options->text, error))
            return false;
    }
    options->has_from = raw.given[OPT_FROM];
    if (options->has_from && !number_option(raw, OPT_FROM, &options->from, error)) return false;
    if (raw.given[OPT_LINES] && !count_option(raw, OPT_LINES, &options->lines, error)) return false;
    return true;
}

bool read_tiles(const RawArguments& raw, ToolOptions* options, std::string* error) {
    options->list_formats = raw.given[OPT_LIST_FORMATS];
    if (options->list_formats) {
        static const char* const NONE[] = {nullptr};
        return check_positionals(raw, NONE, 0, error);
    }
    static const char* const NAMES[] = {"ROM"};
    if (!check_positionals(raw, NAMES, 1, error)) return false;
    options->rom_path = raw.positionals[0];
    if (!raw.given[OPT_FORMAT]) {
        *error = "missing --format (see --list-formats)";
        return false;
    }
    if (!tile_format_from_names(raw.value[OPT_FORMAT], raw.value[OPT_SIZE], raw.given[OPT_SNES],
                                &options->format, error))
        return false;
    if (raw.given[OPT_OFFSET] && !number_option(raw, OPT_OFFSET, &options->offset, error))
        return false;
    options->has_rows = raw.given[OPT_ROWS];
    if (options->has_rows) {
        if (!count_option(raw, OPT_ROWS, &options->rows, error)) return false;
        if (options->rows > MAX_SHEET_ROWS) {
            *error = "--rows must be at most " + std::to_string(MAX_SHEET_ROWS);
            return false;
        }
    }
    options->out_path = raw.value[OPT_OUTPUT];
    if (options->out_path.empty()) {
        *error = "missing -o OUT.png";
        return false;
    }
    return true;
}

bool read_table(const RawArguments& raw, ToolOptions* options, std::string* error) {
    static const char* const NAMES[] = {"ROM", "TEXT"};
    if (!check_positionals(raw, NAMES, 2, error)) return false;
    options->rom_path = raw.positionals[0];
    options->text = raw.positionals[1];
    if (!check_text(options->text, error)) return false;
    options->use_match = true;
    if (raw.given[OPT_MATCH] && !count_option(raw, OPT_MATCH, &options->match_number, error))
        return false;
    if (raw.given[OPT_OUTPUT] && raw.value[OPT_OUTPUT].empty()) {
        *error = "-o needs a file name";
        return false;
    }
    options->out_path = raw.value[OPT_OUTPUT];
    return true;
}

bool read_deinterleave(const RawArguments& raw, ToolOptions* options, std::string* error) {
    static const char* const NAMES[] = {"IN", "OUT"};
    if (!check_positionals(raw, NAMES, 2, error)) return false;
    options->rom_path = raw.positionals[0];
    options->out_path = raw.positionals[1];
    options->force = raw.given[OPT_FORCE];
    if (options->rom_path == options->out_path) {
        *error = "OUT is the same file as IN; the input is never overwritten";
        return false;
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

const char* command_name(ToolCommand command) {
    return command >= 0 && command < COMMAND_COUNT ? COMMAND_NAMES[command] : "";
}

bool parse_number(const std::string& text, uint64_t* value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t radix = hex ? 16 : 10;
    size_t start = hex ? 2 : 0;
    if (text.size() <= start) return false;
    uint64_t result = 0;
    for (size_t i = start; i < text.size(); i++) {
        int digit =
            hex ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return false;
        if (result > (UINT64_MAX - uint64_t(digit)) / radix) return false;
        result = result * radix + uint64_t(digit);
    }
    *value = result;
    return true;
}

bool parse_bases(const std::string& text, MatchBases* bases, std::string* error) {
    MatchBases result = {NO_BASE, NO_BASE, NO_BASE};
    bool seen[3] = {false, false, false};
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int* slot = nullptr;
        int which = -1;
        if (item.size() >= 2 && item[1] == '=') {
            switch (item[0]) {
            case 'a':
                which = 0, slot = &result.lower_base;
                break;
            case 'A':
                which = 1, slot = &result.upper_base;
                break;
            case '1':
                which = 2, slot = &result.digit_base;
                break;
            }
        }
        if (!slot) {
            *error = "--bases: '" + item + "' is not a=HH, A=HH or 1=HH";
            return false;
        }
        if (seen[which]) {
            *error = std::string("--bases: ") + item[0] + "= is given twice";
            return false;
        }
        seen[which] = true;
        std::string digits = item.substr(2);
        if (digits == "??") {
            *slot = NO_BASE;
        } else if (digits.size() == 1 && hex_digit(digits[0]) >= 0) {
            *slot = hex_digit(digits[0]);
        } else if (digits.size() == 2 && hex_digit(digits[0]) >= 0 && hex_digit(digits[1]) >= 0) {
            *slot = hex_digit(digits[0]) * 16 + hex_digit(digits[1]);
        } else {
            *error = "--bases: '" + item + "' needs a byte in hex (00..FF) or ??";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *bases = result;
    return true;
}

bool parse_match_option(const std::string& value, std::string* text, uint64_t* number,
                        std::string* error) {
    size_t colon = value.rfind(':');
    uint64_t n = 1;
    if (colon != std::string::npos && parse_number(value.substr(colon + 1), &n)) {
        if (n == 0) {
            *error = "--match: matches count from 1";
            return false;
        }
        *text = value.substr(0, colon);
    } else {
        n = 1;
        *text = value;
    }
    *number = n;
    return true;
}

// clang-format off
const TileFormatName TILE_FORMAT_NAMES[TILE_FORMAT_NAME_COUNT] = {
    // name     choice              consoles
    {"1bpp",    MODE_1BPP,    "1-bit fonts of any system: one byte a row of 8 pixels"},
    {"2bpp",    MODE_2BPP,    "2 bits a pixel packed, the leftmost pixel in the top bits"},
    {"4bpp",    MODE_4BPP,    "Sega Genesis / Mega Drive"},
    {"8bpp",    MODE_8BPP,    "one byte a pixel"},
    {"1plane",  MODE_1PLANE,  "the same as 1bpp"},
    {"2planes", MODE_2PLANES, "Game Boy, Super Nintendo 2-bit tiles"},
    {"4planes", MODE_4PLANES, "Sega Master System, Game Gear; with --snes: Super Nintendo 4-bit tiles"},
    {"8planes", MODE_8PLANES, "the same as 8bpp"},
    {"nes",      MODE_NES,           "NES / Famicom 2-bit tiles: 8 bytes of plane 0, then 8 of plane 1"},
    {"2bpp-rev", MODE_2BPP_REVERSED, "Virtual Boy: 2 bits a pixel packed, the low bits the left pixel"},
    {"4bpp-rev", MODE_4BPP_REVERSED, "Game Boy Advance, Nintendo DS: 4 bits a pixel, the low half the left pixel"},
    {"snes3bpp", MODE_SNES_3BPP,     "Super Nintendo 3-bit tiles: planes 0-1 interleaved, then plane 2"},
    {"snes8bpp", MODE_SNES_8BPP,     "Super Nintendo 8-bit tiles: four pairs of interleaved planes"},
};
// clang-format on
static_assert(sizeof(TILE_FORMAT_NAMES) / sizeof(TILE_FORMAT_NAMES[0]) == TILE_FORMAT_NAME_COUNT,
              "one name per depth-and-family button");

bool tile_format_from_names(const std::string& name, const std::string& size, bool snes,
                            TileFormat* format, std::string* error) {
    bool selected[MODE_CHOICE_COUNT] = {};
    const TileFormatName* found = nullptr;
    for (const TileFormatName& row : TILE_FORMAT_NAMES)
        if (name == row.name) found = &row;
    if (!found) {
        *error = "unknown format '" + name + "' (see --list-formats)";
        return false;
    }
    selected[found->choice] = true;
    const std::string wanted = size.empty() ? "8x8" : size;
    bool size_found = false;
    for (const TileSizeName& row : TILE_SIZE_NAMES) {
        if (wanted == row.name) {
            selected[row.choice] = true;
            size_found = true;
        }
    }
    if (!size_found) {
        *error = "unknown tile size '" + size + "': use 8x8, 8x16, 16x8 or 16x16";
        return false;
    }
    selected[snes ? MODE_SNES : MODE_NORMAL] = true;
    *format = apply_mode_choices(TILE_FORMAT_AT_START, selected);
    return true;
}

std::string tile_format_list() {
    std::string list = "Formats (--format NAME), as the tile format dialog names them:\n";
    for (const TileFormatName& row : TILE_FORMAT_NAMES) {
        char line[200];
        std::snprintf(line, sizeof line, "  %-8s \"%s\"%*s %s\n", row.name,
                      MODE_CHOICES[row.choice].label,
                      int(20 - std::strlen(MODE_CHOICES[row.choice].label)), "", row.consoles);
        list += line;
    }
    list += "Order: Normal, or Snes with --snes (it changes only 4planes).\n"
            "Sizes (--size WxH, width x height in pixels): 8x8 (the default), 8x16, 16x8, "
            "16x16.\n";
    return list;
}

bool parse_tool_arguments(int argc, const char* const* argv, ToolOptions* options,
                          std::string* error) {
    *options = ToolOptions{};
    options->command = COMMAND_NONE;
    options->bases = {NO_BASE, NO_BASE, NO_BASE};
    options->match_number = 1;
    options->lines = DEFAULT_HEX_LINES;
    options->format = TILE_FORMAT_AT_START;
    if (argc < 2) {
        *error = "no command given";
        return false;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        options->help = true;
        return true;
    }
    // "vandrel-tool help hex" reads as "vandrel-tool hex --help".
    int command_at = 1;
    if (first == "help") {
        options->help = true;
        if (argc < 3) return true;
        command_at = 2;
    }
    const std::string name = argv[command_at];
    for (int command = COMMAND_SEARCH; command < COMMAND_COUNT; command++)
        if (name == COMMAND_NAMES[command]) options->command = ToolCommand(command);
    if (options->command == COMMAND_NONE) {
        *error = "unknown command '" + name + "'";
        return false;
    }
    if (options->help) return true;

    // --help wins over every other mistake on the line.
    for (int i = command_at + 1; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            options->help = true;
            return true;
        }
    }
    RawArguments raw;
    if (!split_arguments(options->command, command_at + 1, argc, argv, &raw, error)) return false;
    options->deinterleave = raw.given[OPT_DEINTERLEAVE];
    switch (options->command) {
    case COMMAND_SEARCH:
        return read_search(raw, options, error);
    case COMMAND_HEX:
        return read_hex(raw, options, error);
    case COMMAND_TILES:
        return read_tiles(raw, options, error);
    case COMMAND_TABLE:
        return read_table(raw, options, error);
    case COMMAND_DEINTERLEAVE:
        return read_deinterleave(raw, options, error);
    case COMMAND_NONE:
    case COMMAND_COUNT:
        break;
    }
    return false;
}
