// vandrel-tool table ROM TEXT: the table file of a match's encoding.
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/table_file.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text that TABLE_COMMAND carries.
const char TABLE_HELP[] =
    "Usage: vandrel-tool table ROM TEXT [--match N] [-o OUT.tbl] [--deinterleave]\n"
    "\n"
    "Writes a table file for the encoding that match N of TEXT reveals: one line \"HH=c\"\n"
    "for every byte HH (upper-case hex) that stands for a letter or a digit through the\n"
    "match's bases, in byte order, the form other ROM tools read:\n"
    "  41=A\n"
    "  42=B\n"
    "  ...\n"
    "A byte reads as Vandrel's relative text reads it: where the ranges of 'a', 'A' and '1'\n"
    "overlap, lower case wins over upper case, and both over digits.\n"
    "\n"
    "Options:\n"
    "  --match N        use match N (1, the first, by default), counted as\n"
    "                   'vandrel-tool search --all' lists them\n"
    "  -o OUT.tbl       write the table to this file instead of standard output\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

// What table's options said, before their values are checked.
struct TableArguments {
    // The ROM and TEXT positionals, kept so that check_table can name whichever of them is
    // missing.
    std::vector<CLI::Option*> positionals;
    // Held so that count() can tell whether --match was given at all; its value arrives as text in
    // match_text and is parsed only in check_table.
    CLI::Option* match;
    CLI::Option* output;
    std::string match_text;
};

// Checks the positionals and the text before the number, so a missing argument is reported first.
// use_match is set whenever those pass. match_number is parsed only when --match was given;
// otherwise it keeps the value ToolOptions already holds.
bool check_table(const TableArguments& given, ToolOptions* options, std::string* error) {
    if (!check_missing(missing_positionals(given.positionals), error) ||
        !check_search_text(options->text, error))
        return false;
    options->use_match = true;
    if (given.match->count() &&
        !count_argument("--match", given.match_text, &options->match_number, error))
        return false;
    // An empty out_path means standard output in run_table. Without this check, "-o" given an
    // empty value would quietly write to the terminal instead of failing.
    if (given.output->count() && options->out_path.empty()) {
        *error = "-o needs a file name";
        return false;
    }
    return true;
}

// Refuses to write over the ROM before reading anything. It picks match N through choose_match and
// turns that match's bases into "HH=c" lines. The table goes to out when no -o was given, or else
// to the named file.
int run_table(const ToolOptions& options, FILE* out, FILE* err) {
    if (refuse_to_overwrite_rom("table", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    FoundMatch found;
    if (!choose_match(options.rom_path, options.text, options.match_number, rom.view(), &found,
                      err))
        return TOOL_EXIT_INPUT;
    const std::string table = table_file_text(found.bases);
    // An empty table means that none of the match's bases maps any byte to a letter or a digit.
    // That is refused rather than written as an empty file.
    if (table.empty()) {
        report(err, options.rom_path,
               "match " + std::to_string(options.match_number) + " of \"" + options.text +
                   "\" has no letters or digits, so it gives no table");
        return TOOL_EXIT_INPUT;
    }
    if (options.out_path.empty()) {
        std::fputs(table.c_str(), out);
        return TOOL_EXIT_OK;
    }
    std::string problem;
    if (!write_whole_file(options.out_path, table.data(), table.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

// The TableArguments are shared with the check lambda, because the option pointers and match_text
// they hold are read only when check runs, after this function has returned.
DeclaredCommand declare_table(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<TableArguments>();
    given->positionals = {add_positional(command, "ROM", &options->rom_path),
                          add_positional(command, "TEXT", &options->text)};
    given->match = add_value_option(command, "--match", &given->match_text);
    given->output = add_value_option(command, "-o,--output", &options->out_path);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_table(*given, options, error);
    };
    // Running needs only ToolOptions, since check_table has already moved everything it parsed
    // into them.
    declared.run = [options](FILE* out, FILE* err) { return run_table(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow TABLE_COMMAND = {"table", "ROM TEXT",
                                             "write a table file (HH=c lines) for a match of TEXT",
                                             TABLE_HELP, declare_table};
