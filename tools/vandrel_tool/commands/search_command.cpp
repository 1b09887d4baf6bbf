// vandrel-tool search ROM TEXT: the result list of the relative search.
#include <memory>

#include "search/match_table.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/match_report.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

const char SEARCH_HELP[] =
    "Usage: vandrel-tool search ROM TEXT [--all] [--json] [--deinterleave]\n"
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
    "Matches are numbered from 1 in this order; hex --match and table --match count the same\n"
    "way.\n";

// The search notices take no context, so they reach the stream through here.
FILE* notice_stream = stderr;
bool table_was_full = false;

void warn_weak_text() {
    std::fputs(WEAK_TEXT_WARNING, notice_stream);
}

void note_table_full() {
    table_was_full = true;
}

struct SearchPrinter {
    const RomView* rom;
    bool json;
    FILE* out;
    uint64_t printed;
};

void print_match(SearchPrinter* printer, uint32_t offset, const MatchBases& bases,
                 const char* line) {
    if (printer->json) {
        std::string object = match_json(*printer->rom, offset, bases);
        std::fprintf(printer->out, "%s\n", object.c_str());
    } else {
        std::fprintf(printer->out, "%s\n", line);
    }
    printer->printed++;
}

bool print_every_match(void* context, uint32_t offset, const MatchBases& bases) {
    SearchPrinter* printer = static_cast<SearchPrinter*>(context);
    char line[MATCH_LINE_SIZE];
    format_match_line(line, sizeof line, *printer->rom, offset, bases.lower_base, bases.upper_base,
                      bases.digit_base);
    print_match(printer, offset, bases, line);
    return true;
}

int run_search(const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    SearchPrinter printer = {&view, options.json, out, 0};
    if (options.all) {
        TextAnalysis analysis;
        analyse_text(options.text.c_str(), &analysis);
        if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
        relative_scan(view, analysis, print_every_match, &printer);
    } else {
        // The table the result list shows, filled exactly as the search button fills it.
        std::unique_ptr<MatchTable> table(new MatchTable);
        notice_stream = err;
        table_was_full = false;
        relative_search(view, options.text.c_str(), table.get(),
                        SearchNotices{warn_weak_text, note_table_full});
        for (int i = 0; i < table->match_count; i++) {
            const MATCH& record = table->matches[i];
            MatchBases bases = {record.lower_base, record.upper_base, record.digit_base};
            print_match(&printer, uint32_t(record.offset), bases, record.line);
        }
        std::fflush(out);
        if (table_was_full) std::fputs(TABLE_FULL_WARNING, err);
    }
    if (printer.printed == 0) report(err, options.rom_path, "no match of \"" + options.text + "\"");
    return TOOL_EXIT_OK;
}

DeclaredCommand declare_search(CLI::App* command, ToolOptions* options) {
    const std::vector<CLI::Option*> positionals = {
        add_positional(command, "ROM", &options->rom_path),
        add_positional(command, "TEXT", &options->text),
    };
    add_flag_option(command, "--all", &options->all);
    add_flag_option(command, "--json", &options->json);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [positionals, options](std::string* error) {
        return check_missing(missing_positionals(positionals), error) &&
               check_search_text(options->text, error);
    };
    declared.run = [options](FILE* out, FILE* err) { return run_search(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow SEARCH_COMMAND = {
    "search", "ROM TEXT", "list every match of TEXT as Vandrel's result list shows it", SEARCH_HELP,
    declare_search};
