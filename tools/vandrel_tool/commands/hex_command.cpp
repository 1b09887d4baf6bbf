// vandrel-tool hex ROM: lines of the hex view, decoded through a match's bases.
#include <algorithm>

#include "hexview/hex_lines.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

const char HEX_HELP[] =
    "Usage: vandrel-tool hex ROM [--bases a=HH,A=HH,1=HH | --match TEXT[:N]]\n"
    "                           [--from OFFSET] [--lines N] [--deinterleave]\n"
    "\n"
    "Prints lines of Vandrel's hex view: 16 bytes a line and their relative text, the bytes\n"
    "decoded through the bases for 'a', 'A' and '1' (here --bases a=61,A=41, plain ASCII):\n"
    "  000010: 53 77 6F 72 64 21 00 31 00 00 00 00 00 00 00 00 [Sword...........] \n"
    "\n"
    "Options:\n"
    "  --bases LIST     the bases, in hex as the search lines show them, e.g. a=61,A=41;\n"
    "                   any may be left out (or given as ?\?). Without bases, and without\n"
    "                   --match, every relative character is '.'\n"
    "  --match TEXT[:N] take the bases of match N of TEXT (1, the first, by default), N\n"
    "                   counted as 'vandrel-tool search --all' lists them. Only a number\n"
    "                   after the last ':' is N: write \"HP:10:1\" to search for \"HP:10\"\n"
    "  --from OFFSET    start with the line that holds this byte; by default the line of\n"
    "                   the match with --match, else the first line\n"
    "  --lines N        print N lines (25 by default, as many as the hex view shows)\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

// What hex's options said, before their values are checked.
struct HexArguments {
    CLI::Option* rom;
    CLI::Option* bases;
    CLI::Option* match;
    CLI::Option* from;
    CLI::Option* lines;
    std::string bases_text, match_text, from_text, lines_text;
};

bool check_hex(const HexArguments& given, ToolOptions* options, std::string* error) {
    if (!check_missing(missing_positionals({given.rom}), error)) return false;
    if (given.bases->count() && given.match->count()) {
        *error = "--bases and --match cannot be used together";
        return false;
    }
    if (given.bases->count() && !parse_bases(given.bases_text, &options->bases, error))
        return false;
    if (given.match->count()) {
        options->use_match = true;
        if (!parse_match_option(given.match_text, &options->text, &options->match_number, error) ||
            !check_search_text(options->text, error))
            return false;
    }
    options->has_from = given.from->count() > 0;
    if (options->has_from && !number_argument("--from", given.from_text, &options->from, error))
        return false;
    if (given.lines->count() &&
        !count_argument("--lines", given.lines_text, &options->lines, error))
        return false;
    return true;
}

int run_hex(const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    MatchBases bases = options.bases;
    uint64_t from = options.from;
    if (options.use_match) {
        FoundMatch found;
        if (!choose_match(options.rom_path, options.text, options.match_number, view, &found, err))
            return TOOL_EXIT_INPUT;
        bases = found.bases;
        if (!options.has_from) from = found.offset;
    }
    if (!check_offset(options.rom_path, "--from", from, view.size, err)) return TOOL_EXIT_INPUT;
    const HexBases hex_bases = {bases.lower_base, bases.upper_base, bases.digit_base};
    const uint64_t first_line = from / 16;
    const uint64_t end_line =
        std::min<uint64_t>(first_line + options.lines, uint64_t(hex_line_count(view.size)));
    for (uint64_t index = first_line; index < end_line; index++) {
        char line[HEX_LINE_SIZE];
        format_hex_line(line, sizeof line, view, uint32_t(index), hex_bases);
        std::fprintf(out, "%s\n", line);
    }
    return TOOL_EXIT_OK;
}

DeclaredCommand declare_hex(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<HexArguments>();
    given->rom = add_positional(command, "ROM", &options->rom_path);
    given->bases = add_value_option(command, "--bases", &given->bases_text);
    given->match = add_value_option(command, "--match", &given->match_text);
    given->from = add_value_option(command, "--from", &given->from_text);
    given->lines = add_value_option(command, "--lines", &given->lines_text);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_hex(*given, options, error);
    };
    declared.run = [options](FILE* out, FILE* err) { return run_hex(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow HEX_COMMAND = {
    "hex", "ROM", "print hex view lines decoded through a match's encoding", HEX_HELP, declare_hex};
