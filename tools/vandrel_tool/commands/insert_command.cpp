// vandrel-tool insert ROM SCRIPT --table FILE -o NEW: a translated script back into a copy of
// the ROM.
#include "fileio/file_io.h"
#include "fileio/terminal_text.h"
#include "text/script_insert.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/text_command_support.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text handed to INSERT_COMMAND. The pointer options' part comes from
// POINTER_OPTIONS_HELP.
const char INSERT_HELP[] =
    "Usage: vandrel-tool insert ROM SCRIPT --table FILE -o NEW [--pointers OFFSET --count N\n"
    "                           [--width 2|3|4] [--endian little|big] [--map NAME]]\n"
    "                           [--deinterleave]\n"
    "\n"
    "Encodes each string of SCRIPT (as 'vandrel-tool dump' writes it) through the table,\n"
    "longest value first, and writes the ROM with the strings in place to NEW. ROM itself\n"
    "is never written; NEW appears only complete. A string left as it was dumped keeps its\n"
    "bytes, so an unchanged script gives back the ROM byte for byte.\n"
    "\n"
    "A string longer than its room (the bytes of the original string) is an error naming its\n"
    "line and by how many bytes it is too long, unless pointers are given: then the strings\n"
    "that no longer fit are moved into the space the original strings used and their pointers\n"
    "(the #N of their headers) rewritten. When that space is in pieces too small for them,\n"
    "every string that can move (one with pointers that nothing else reads) is packed anew,\n"
    "largest first, into all the space those strings used. A script that needs more space\n"
    "than there is names the shortfall; one that fits only in total gives the pieces' sizes.\n"
    "Each string that moved is named with its line, where it went and what its pointers now\n"
    "hold.\n"
    "\n"
    "Bytes that an unchanged string still reads (a pointer into the middle of another\n"
    "string), or that a pointer the script leaves out leads to, are never written over: a\n"
    "changed string that would do so moves as a longer one does. A pointer the headers\n"
    "leave out that leads to the start of a string of the script goes with that string.\n"
    "\n"
    "Options:\n"
    "  --table FILE     the table file the script was dumped with\n"
    "  -o, --output NEW the ROM to write (not ROM itself)\n" POINTER_OPTIONS_HELP
    "  --deinterleave   convert an interleaved Genesis image first (NEW is then plain)\n";

// 256 << 20 is 268,435,456 bytes (256 MiB), the most of SCRIPT that read_whole_file is asked to
// read.
constexpr size_t SCRIPT_MAX_SIZE = 256u << 20;

// insert keeps its own options rather than ToolOptions. One shared copy is filled by CLI11 and
// read by both closures.
struct InsertOptions {
    std::string rom_path, script_path, table_path, out_path;
    bool deinterleave = false;
    // ROM and SCRIPT, kept so the check can name the ones left out.
    std::vector<CLI::Option*> positionals;
    // Its count() tells whether --table was given at all.
    CLI::Option* table;
    CLI::Option* output;
    PointerArguments pointers;
};

// The first failing test leaves its message in `error`. Missing positionals are tested first, then
// --table, then -o, then the pointer options.
bool check_insert(InsertOptions* options, std::string* error) {
    if (!check_missing(missing_positionals(options->positionals), error)) return false;
    if (!options->table->count()) {
        *error = "missing --table FILE";
        return false;
    }
    // -o is tested by its value rather than by count(), so an empty output name is also refused.
    if (options->out_path.empty()) {
        *error = "missing -o NEW";
        return false;
    }
    return check_pointer_options(&options->pointers, error);
}

// "line 7: the string at 0x001018 moved to 0x001078; pointer #2 now holds $9068"
std::string moved_text(const MovedString& moved, const PointerTable& pointers) {
    char text[96];
    std::snprintf(text, sizeof text, "line %d: the string at 0x%06X moved to 0x%06X", moved.line,
                  unsigned(moved.from), unsigned(moved.to));
    std::string line = text;
    for (size_t k = 0; k < moved.pointers.size(); k++)
        line += std::string(k ? ", " : "; ") + "pointer #" + std::to_string(moved.pointers[k]) +
                " now holds " +
                format_pointer_value(pointers.map.kind, pointers.format.width, moved.values[k]);
    return line;
}

// Each step depends on the one before. The output path is refused first if it is the ROM itself.
// Then the table is loaded, the script is read and parsed, the ROM is opened and the pointers are
// read. The strings are inserted into a new buffer, and that buffer is written. Moved strings are
// listed only after NEW has been written.
int run_insert(const InsertOptions& options, FILE* out, FILE* err) {
    // A clash of paths is a usage error, not an input error.
    if (refuse_to_overwrite_rom("insert", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    TextTable table;
    if (!load_table(options.table_path, &table, err)) return TOOL_EXIT_INPUT;
    std::string script_bytes, problem;
    std::vector<ScriptString> strings;
    // Reading and parsing failures are both reported against the script's path.
    if (!read_whole_file(options.script_path, SCRIPT_MAX_SIZE, &script_bytes, &problem) ||
        !parse_script(script_bytes, table, &strings, &problem)) {
        report(err, options.script_path, problem);
        return TOOL_EXIT_INPUT;
    }
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    PointerTable pointers;
    // The pointer table is read from the loaded image only when pointer options were given.
    // Otherwise a null pointer tells insert_script to keep every string in its own room.
    if (options.pointers.given) pointers = pointer_table(options.pointers, view.data, view.size);
    std::vector<uint8_t> result;
    std::vector<MovedString> moved;
    // The new image goes to `result`. `rom` itself is only read.
    if (!insert_script(table, strings, options.pointers.given ? &pointers : nullptr, view.data,
                       view.size, &result, &problem, &moved)) {
        report(err, options.script_path, problem);
        return TOOL_EXIT_INPUT;
    }
    // Atomic, so NEW appears whole or not at all, as the help promises.
    if (!write_file_atomically(options.out_path, result.data(), result.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    for (const MovedString& string : moved)
        std::fprintf(out, "%s\n", moved_text(string, pointers).c_str());
    // The output name is escaped because it is printed to the terminal as the user typed it.
    std::fprintf(out, "%s: %zu bytes\n", escape_for_terminal(options.out_path).c_str(),
                 result.size());
    return TOOL_EXIT_OK;
}

// The shared ToolOptions go unused: everything insert reads lives in its own InsertOptions.
DeclaredCommand declare_insert(CLI::App* command, ToolOptions*) {
    auto options = std::make_shared<InsertOptions>();
    options->positionals = {add_positional(command, "ROM", &options->rom_path),
                            add_positional(command, "SCRIPT", &options->script_path)};
    options->table = add_value_option(command, "--table", &options->table_path);
    options->output = add_value_option(command, "-o,--output", &options->out_path);
    add_pointer_options(command, &options->pointers);
    add_flag_option(command, "--deinterleave", &options->deinterleave);
    DeclaredCommand declared;
    declared.check = [options](std::string* error) { return check_insert(options.get(), error); };
    declared.run = [options](FILE* out, FILE* err) { return run_insert(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow INSERT_COMMAND = {"insert", "ROM SCRIPT -o NEW",
                                              "put a translated script back into a copy of the ROM",
                                              INSERT_HELP, declare_insert};
