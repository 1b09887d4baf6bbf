// vandrel-tool hex ROM: lines of the hex view, decoded through a match's bases or a table.
#include <algorithm>
#include <cstring>

#include "hexview/hex_lines.h"
#include "hexview/hex_table_line.h"
#include "text/table_cells.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/text_command_support.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text handed to HEX_COMMAND. Its example line is what format_hex_line prints for those
// bytes with bases 61, 41.
const char HEX_HELP[] =
    "Usage: vandrel-tool hex ROM [--bases a=HH,A=HH,1=HH | --match TEXT[:N]]\n"
    "                           [--table FILE] [--from OFFSET] [--lines N] [--deinterleave]\n"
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
    "  --table FILE     decode the text column through a table file instead, one cell a\n"
    "                   byte as the window shows it: '.' for a byte without an entry, a\n"
    "                   value's first characters on its key's bytes (─ on those left over,\n"
    "                   » where a longer value is cut), ■ an end token, ¬ a line break,\n"
    "                   ▒ a character the window's font lacks. --match still chooses\n"
    "                   where to start\n"
    "  --lines N        print N lines (25 by default, as many as the hex view shows)\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

// What hex's options said, before their values are checked.
struct HexArguments {
    // The options are kept as CLI11 handles so check_hex can tell, through count(), whether each
    // option appeared at all. The values stay as text until checked.
    CLI::Option* rom;
    CLI::Option* bases;
    CLI::Option* match;
    CLI::Option* from;
    CLI::Option* lines;
    CLI::Option* table;
    // Raw values, parsed only by check_hex. An option that was not given leaves its text unread.
    std::string bases_text, match_text, from_text, lines_text;
};

// Stops at the first problem, leaving its message in `error`. The conflicts are tested first, then
// each given value is parsed into `options`. An option that was not given leaves its field in
// `options` as it was.
bool check_hex(const HexArguments& given, ToolOptions* options, std::string* error) {
    if (!check_missing(missing_positionals({given.rom}), error)) return false;
    if (given.bases->count() && given.match->count()) {
        *error = "--bases and --match cannot be used together";
        return false;
    }
    // Tests for an option that appeared with an empty value: count() is nonzero while the bound
    // path is still empty.
    if (given.table->count() && options->table_path.empty()) {
        *error = "--table needs a file name";
        return false;
    }
    if (given.bases->count() && given.table->count()) {
        *error = "--bases and --table cannot be used together";
        return false;
    }
    if (given.bases->count() && !parse_bases(given.bases_text, &options->bases, error))
        return false;
    // use_match is set before parsing. A failure here returns false anyway, so run_hex never sees
    // the half-set state.
    if (given.match->count()) {
        options->use_match = true;
        // "TEXT[:N]" is split so only a number after the last ':' counts as N. For example,
        // "HP:10:1" gives TEXT "HP:10" and match 1.
        if (!parse_match_option(given.match_text, &options->text, &options->match_number, error) ||
            !check_search_text(options->text, error))
            return false;
    }
    // Recorded separately from `from` so run_hex can let an explicit --from win over a match's
    // offset, even an explicit --from 0.
    options->has_from = given.from->count() > 0;
    if (options->has_from && !number_argument("--from", given.from_text, &options->from, error))
        return false;
    if (given.lines->count() &&
        !count_argument("--lines", given.lines_text, &options->lines, error))
        return false;
    return true;
}

// Loads the table first, then the ROM. It resolves --match into bases and a start offset, checks
// that offset, then prints at most options.lines lines of 16 bytes each. Each failure reports on
// `err` and returns TOOL_EXIT_INPUT before anything is printed.
int run_hex(const ToolOptions& options, FILE* out, FILE* err) {
    TextTable table;
    if (!options.table_path.empty() && !load_table(options.table_path, &table, err))
        return TOOL_EXIT_INPUT;
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    // Copied so a match can replace the bases without changing the caller's options.
    MatchBases bases = options.bases;
    uint64_t from = options.from;
    if (options.use_match) {
        FoundMatch found;
        if (!choose_match(options.rom_path, options.text, options.match_number, view, &found, err))
            return TOOL_EXIT_INPUT;
        bases = found.bases;
        // With --match "Sword" found at 0x1234 and no --from, printing starts at that match. With
        // --from 0x10, printing starts at 0x10, but the match's bases are still used.
        if (!options.has_from) from = found.offset;
    }
    // Checked after the match is chosen, so an explicit and a match-given offset are tested
    // against the image size the same way.
    if (!check_offset(options.rom_path, "--from", from, view.size, err)) return TOOL_EXIT_INPUT;
    const HexBases hex_bases = {bases.lower_base, bases.upper_base, bases.digit_base};
    const uint64_t first_line = from / 16;
    const uint64_t end_line =
        std::min<uint64_t>(first_line + options.lines, uint64_t(hex_line_count(view.size)));
    for (uint64_t index = first_line; index < end_line; index++) {
        char line[HEX_LINE_SIZE];
        if (options.table_path.empty()) {
            // The line index is narrowed to 32 bits for the formatter.
            format_hex_line(line, sizeof line, view, uint32_t(index), hex_bases);
            std::fprintf(out, "%s\n", line);
            continue;
        }
        // The window's code page 437 cells, as UTF-8 for the terminal.
        format_hex_table_line(line, sizeof line, view, uint32_t(index), table);
        const std::string text =
            cells_utf8(reinterpret_cast<const uint8_t*>(line), std::strlen(line));
        std::fprintf(out, "%s\n", text.c_str());
    }
    return TOOL_EXIT_OK;
}

// --table writes straight into options->table_path, which check_hex reads to catch an empty name.
// The other values go into `given` as text.
DeclaredCommand declare_hex(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<HexArguments>();
    given->rom = add_positional(command, "ROM", &options->rom_path);
    given->bases = add_value_option(command, "--bases", &given->bases_text);
    given->match = add_value_option(command, "--match", &given->match_text);
    given->from = add_value_option(command, "--from", &given->from_text);
    given->lines = add_value_option(command, "--lines", &given->lines_text);
    given->table = add_value_option(command, "--table", &options->table_path);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_hex(*given, options, error);
    };
    // Reads only `options`, which check_hex has finished filling, so the check must run first.
    declared.run = [options](FILE* out, FILE* err) { return run_hex(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow HEX_COMMAND = {
    "hex", "ROM", "print hex view lines decoded through a match's encoding", HEX_HELP, declare_hex};
