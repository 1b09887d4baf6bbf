// vandrel-tool values ROM N1 N2 ...: a run of numbers, such as a shop's price list.
#include <memory>

#include "tools/vandrel_tool/class_command_support.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text that VALUES_COMMAND carries.
const char VALUES_HELP[] =
    "Usage: vandrel-tool values ROM N1 N2 ... [--units 8|16le|16be] [--all] [--json]\n"
    "                           [--deinterleave]\n"
    "\n"
    "Value scan: finds places where units at consecutive positions differ from one another\n"
    "exactly as the numbers do, whatever is added to all of them, e.g. a price list\n"
    "\"10 20 35 100\" stored as 0F 19 28 69. Numbers are whole, 0..4294967295, decimal or hex\n"
    "with 0x. Prints one line per match:\n"
    "  000000: 0F 19 28 69 00 00 00 00 [..(i....] 10=0F [10 20 35 100 -5 -5 -5 -5]\n"
    "offset, the 8 bytes from there, those bytes as ASCII, the unit that stands for the first\n"
    "number, and the numbers the units of those 8 bytes stand for. Three or fewer numbers are\n"
    "warned about, and only the first 1024 matches are listed, as for search.\n"
    "\n"
    "Options:\n"
    "  --units WIDTH    8 (the default), 16le or 16be; with 16-bit units every byte offset\n"
    "                   is tried\n"
    "  --all            list every match, past the first 1024\n"
    "  --json           one JSON object per line: {\"offset\":0,\"units\":\"8\",\n"
    "                   \"bases\":{\"10\":15},\"bytes\":...,\"relative_text\":...}\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

// rom is kept for the missing-argument check. numbers holds the NUMBERS as typed, and units starts
// at "8", the default width.
struct ValuesArguments {
    CLI::Option* rom;
    std::vector<std::string> numbers;
    std::string units = "8";
};

// The check lambda has already run prepare_value_search on these same units and numbers and seen
// it succeed, so the result is not tested again here. The typed numbers, joined by spaces, label
// the output, for example "the numbers 10 20 35 100".
int run_values(const ToolOptions& options, const ValuesArguments& given, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    ClassSearch search;
    ClassQuery query;
    std::string problem;
    prepare_value_search(given.units, given.numbers, &search, &query, &problem); // checked
    std::string run;
    for (const std::string& number : given.numbers)
        run += (run.empty() ? "" : " ") + number;
    return print_class_matches(options.rom_path, "the numbers " + run, rom.view(), search, query,
                               options.all, options.json, out, err);
}

DeclaredCommand declare_values(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<ValuesArguments>();
    given->rom = add_positional(command, "ROM", &options->rom_path);
    // Added straight through CLI11 into a vector, so every positional value after ROM is collected
    // as one of the numbers.
    command->add_option("NUMBERS", given->numbers);
    add_value_option(command, "--units", &given->units);
    add_flag_option(command, "--all", &options->all);
    add_flag_option(command, "--json", &options->json);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    // Preparing the search on a throwaway search and query makes bad numbers or units fail during
    // checking, before the ROM is opened. run_values prepares it again for real.
    declared.check = [given](std::string* error) {
        if (!check_missing(missing_positionals({given->rom}), error)) return false;
        if (given->numbers.empty()) {
            *error = "missing NUMBERS: give the run of numbers to find";
            return false;
        }
        ClassSearch search;
        ClassQuery query;
        return prepare_value_search(given->units, given->numbers, &search, &query, error);
    };
    declared.run = [given, options](FILE* out, FILE* err) {
        return run_values(*options, *given, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow VALUES_COMMAND = {"values", "ROM N1 N2 ...",
                                              "find a run of numbers that differ as N1 N2 ... do",
                                              VALUES_HELP, declare_values};
