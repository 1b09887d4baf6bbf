// vandrel-tool search ROM TEXT: the result list of the relative search.
#include <memory>

#include "search/match_table.h"
#include "tools/vandrel_tool/class_command_support.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/match_report.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text that SEARCH_COMMAND carries; its sample line and JSON object show the two output
// forms, and its wide-text section covers the options that send the command to run_class_search
// instead of run_search.
const char SEARCH_HELP[] =
    "Usage: vandrel-tool search ROM TEXT [--kana gojuon|jis] [--classes FILE]\n"
    "                           [--units 8|16le|16be] [--all] [--json] [--deinterleave]\n"
    "\n"
    "Relative search: finds TEXT whatever encoding the game uses, as long as a..z, A..Z and\n"
    "1..9 are each in order. Prints one line per match, in order of offset, exactly as\n"
    "Vandrel's result list shows it:\n"
    "  000010: 53 77 6F 72 64 21 00 31 [Sword!.1] a=61 A=41 1=?? [Sword...]\n"
    "offset, the 8 bytes from there, those bytes as ASCII, the byte values that stand for\n"
    "'a', 'A' and '1' (?\? for none) and the bytes decoded through them.\n"
    "A TEXT with three or fewer letters and digits is warned about on standard error. As in\n"
    "Vandrel only the first 1024 matches are listed, with a warning when there are more.\n"
    "\n"
    "Options:\n"
    "  --all            list every match, past the first 1024\n"
    "  --json           print one JSON object per line instead (JSON Lines):\n"
    "                   {\"offset\":16,\"lower_base\":97,\"upper_base\":65,\"digit_base\":null,\n"
    "                    \"bytes\":\"53 77 6F 72 64 21 00 31\",\"relative_text\":\"Sword...\"}\n"
    "                   bases are numbers, or null for none\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "\n"
    "Japanese and wide text: TEXT in UTF-8; any of these leaves the Latin search above.\n"
    "Wide text options:\n"
    "  --kana ORDER     hiragana and katakana as two more classes: gojuon (the 46 plain kana\n"
    "                   in table order, あいうえお..わをん) or jis (U+3041..U+3093 and\n"
    "                   U+30A1..U+30F3, small and voiced kana interleaved: Shift-JIS, EUC-JP,\n"
    "                   UTF-16)\n"
    "  --classes FILE   more classes from a UTF-8 file, one class per line in code order\n"
    "  --units WIDTH    8 (the default), 16le or 16be: 16-bit characters, every byte offset\n"
    "                   tried\n"
    "  The lines then name each class's base by its first character, with 4 hex digits for\n"
    "  16-bit units, and decode the 8 bytes through every class:\n"
    "    000010: 82 B3 82 AD 82 E7 81 42 [.......B] ぁ=829F [さくら.]\n"
    "  With --json: {\"offset\":16,\"units\":\"16be\",\"bases\":{\"a\":null,...,\"ぁ\":33439,\n"
    "  \"ァ\":null},\"bytes\":...,\"relative_text\":...}\n"
    "\n"
    "Matches are numbered from 1 in this order; hex --match and table --match count the same\n"
    "way.\n";

// Latin search: opens the ROM, deinterleaving first if asked, warns on a weak TEXT, then lets
// search_image write each match line to out through print_line_to_file and report whether the
// 1024-entry table overflowed.
int run_search(const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    TextAnalysis analysis;
    analyse_text(options.text.c_str(), &analysis);
    // The weak-text warning goes to err before any match line, and the search still runs.
    if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
    std::unique_ptr<MatchTable> table(new MatchTable);
    bool table_full = false;
    const uint64_t printed =
        search_image(options, rom.view(), table.get(), print_line_to_file, out, &table_full);
    // Flushing out before writing to err keeps every match line ahead of the warnings when both
    // streams reach the same terminal.
    std::fflush(out);
    if (table_full) std::fputs(TABLE_FULL_WARNING, err);
    // Finding nothing is only reported on err; the exit status stays TOOL_EXIT_OK, and only a ROM
    // that fails to open gives TOOL_EXIT_INPUT.
    if (printed == 0) report(err, options.rom_path, "no match of \"" + options.text + "\"");
    return TOOL_EXIT_OK;
}

// The widened search: kana, class files, 16-bit units.
int run_class_search(const ToolOptions& options, const ClassOptions& classes, FILE* out,
                     FILE* err) {
    // prepare_text_search turns the class options and TEXT into a search and a query, or explains
    // in problem why it cannot. print_class_matches then prints the matches and chooses the exit
    // status itself, with the quoted TEXT as its label.
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    ClassSearch search;
    ClassQuery query;
    std::string problem;
    if (!prepare_text_search(classes, options.text, &search, &query, &problem)) {
        report(err, options.rom_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return print_class_matches(options.rom_path, "\"" + options.text + "\"", rom.view(), search,
                               query, options.all, options.json, out, err);
}

// The ClassOptions sit in a shared_ptr because both returned lambdas capture them and run after
// this function has returned. options is captured as a bare pointer, so the caller's ToolOptions
// must outlive the DeclaredCommand.
DeclaredCommand declare_search(CLI::App* command, ToolOptions* options) {
    const std::vector<CLI::Option*> positionals = {
        add_positional(command, "ROM", &options->rom_path),
        add_positional(command, "TEXT", &options->text),
    };
    auto classes = std::make_shared<ClassOptions>();
    add_search_options(command, options, classes.get());
    DeclaredCommand declared;
    // The checks short-circuit in order, so at most one error is written: missing positionals
    // first, then the text, then the class options.
    declared.check = [positionals, options, classes](std::string* error) {
        return check_missing(missing_positionals(positionals), error) &&
               check_search_text(options->text, error) && check_class_options(*classes, error);
    };
    // Any kana, class file or 16-bit unit option sends the run to the widened search; otherwise
    // the Latin search runs.
    declared.run = [options, classes](FILE* out, FILE* err) {
        return wants_class_search(*classes) ? run_class_search(*options, *classes, out, err)
                                            : run_search(*options, out, err);
    };
    return declared;
}

} // namespace

// The command's row: its name, usage, one-line summary, help text and the function that declares
// its options.
extern const ToolCommandRow SEARCH_COMMAND = {
    "search", "ROM TEXT", "list every match of TEXT as Vandrel's result list shows it", SEARCH_HELP,
    declare_search};
