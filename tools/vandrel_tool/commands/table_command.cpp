// vandrel-tool table ROM TEXT: the table file of a match's encoding.
#include "tools/vandrel_tool/class_command_support.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/table_file.h"
#include "tools/vandrel_tool/tool_command.h"
#include "tools/vandrel_tool/tool_output.h"

namespace {

const char TABLE_HELP[] =
    "Usage: vandrel-tool table ROM TEXT [--match N] [-o OUT.tbl] [--kana gojuon|jis]\n"
    "                          [--classes FILE] [--units 8|16le|16be] [--deinterleave]\n"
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
    "  -o, --output OUT.tbl\n"
    "                   write the table to this file (whole or not at all) instead of\n"
    "                   standard output; '-' is standard output too\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "  --kana, --classes, --units\n"
    "                   search as 'vandrel-tool search' does with them; the table then\n"
    "                   holds every character of every class that has a base, in UTF-8,\n"
    "                   with 4 hex digits per key for 16-bit units, bytes as the ROM holds\n"
    "                   them (8140=あ big-endian, 4081=あ little-endian)\n";

// What table's options said, before their values are checked.
struct TableArguments {
    std::vector<CLI::Option*> positionals;
    CLI::Option* match;
    CLI::Option* output;
    std::string match_text;
    ClassOptions classes;
};

bool check_table(const TableArguments& given, ToolOptions* options, std::string* error) {
    if (!check_missing(missing_positionals(given.positionals), error) ||
        !check_search_text(options->text, error))
        return false;
    options->use_match = true;
    if (given.match->count() &&
        !count_argument("--match", given.match_text, &options->match_number, error))
        return false;
    if (given.output->count() && options->out_path.empty()) {
        *error = "-o needs a file name";
        return false;
    }
    return check_class_options(given.classes, error);
}

// The table of match N: through the Latin bases, or every class of a widened search.
bool match_table_text(const ToolOptions& options, const ClassOptions& classes, const RomView& rom,
                      std::string* table, FILE* err) {
    if (!wants_class_search(classes)) {
        FoundMatch found;
        if (!choose_match(options.rom_path, options.text, options.match_number, rom, &found, err))
            return false;
        *table = table_file_text(found.bases);
        return true;
    }
    ClassSearch search;
    FoundClassMatch found;
    if (!choose_class_match(options.rom_path, options.text, classes, options.match_number, rom,
                            &search, &found, err))
        return false;
    *table = class_table_text(search, found.bases.data());
    return true;
}

int run_table(const ToolOptions& options, const ClassOptions& classes, FILE* out, FILE* err) {
    if (refuse_to_overwrite_rom("table", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    std::string table;
    if (!match_table_text(options, classes, rom.view(), &table, err)) return TOOL_EXIT_INPUT;
    if (table.empty()) {
        report(err, options.rom_path,
               "match " + std::to_string(options.match_number) + " of \"" + options.text +
                   "\" has no letters or digits, so it gives no table");
        return TOOL_EXIT_INPUT;
    }
    const std::string& out_path =
        options.out_path.empty() ? std::string(STANDARD_OUTPUT_NAME) : options.out_path;
    if (!write_tool_output(out_path, table.data(), table.size(), out, err)) return TOOL_EXIT_INPUT;
    return TOOL_EXIT_OK;
}

DeclaredCommand declare_table(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<TableArguments>();
    given->positionals = {add_positional(command, "ROM", &options->rom_path),
                          add_positional(command, "TEXT", &options->text)};
    given->match = add_value_option(command, "--match", &given->match_text);
    given->output = add_value_option(command, "-o,--output", &options->out_path);
    add_deinterleave_option(command, options);
    add_class_options(command, &given->classes);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_table(*given, options, error);
    };
    declared.run = [given, options](FILE* out, FILE* err) {
        return run_table(*options, given->classes, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow TABLE_COMMAND = {"table", "ROM TEXT",
                                             "write a table file (HH=c lines) for a match of TEXT",
                                             TABLE_HELP, declare_table};
