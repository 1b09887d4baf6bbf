// vandrel-tool dump ROM --table FILE: the strings of a range, or of a pointer table, as a
// script to translate.
#include "fileio/file_io.h"
#include "text/script_insert.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/text_command_support.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

const char DUMP_HELP[] =
    "Usage: vandrel-tool dump ROM --table FILE --from A --to B [-o SCRIPT] [--deinterleave]\n"
    "       vandrel-tool dump ROM --table FILE --pointers OFFSET --count N [--width 2|3|4]\n"
    "                        [--endian little|big] [--map NAME] [-o SCRIPT] [--deinterleave]\n"
    "\n"
    "Writes the ROM's strings as a script, decoded through the table file: each string under\n"
    "a header line with its offset, up to its end token (which is not written). Bytes the\n"
    "table has no entry for are written <$HH>; the table's line break is a new line.\n"
    "  @001234\n"
    "  Hello there,\n"
    "  how are you?\n"
    "A header says end=HH when the string ends with another end token than the table's\n"
    "first, and end=none when it runs into the end of the file. 'vandrel-tool insert' reads\n"
    "the script back.\n"
    "\n"
    "Options:\n"
    "  --table FILE     the table file (HH=text, /HH end tokens, *HH line breaks)\n"
    "  --from A         the first string starts at A\n"
    "  --to B           strings start up to B (the last one runs on to its end "
    "token)\n" POINTER_OPTIONS_HELP
    "                   With --pointers the strings the pointers point to are dumped in the\n"
    "                   table's order, each once; its header lists the pointers (#0 #5)\n"
    "  -o, --output SCRIPT\n"
    "                   write the script to this file instead of standard output\n"
    "  --deinterleave   convert an interleaved Genesis image first\n";

// Dump keeps all its options here rather than in ToolOptions; the text fields hold --from and --to
// as typed, and check_dump parses them into first and last for run_dump.
struct DumpOptions {
    std::string rom_path, table_path, out_path, from_text, to_text;
    bool deinterleave = false;
    CLI::Option* rom;
    CLI::Option* table;
    CLI::Option* from;
    CLI::Option* to;
    CLI::Option* output;
    uint64_t first = 0, last = 0;
    PointerArguments pointers;
};

// The checks stop at the first failure, in this order: ROM, --table, the pointer options, then
// exactly one of the two modes; e.g. --from 0x200 --to 0x100 fails with "--to comes before
// --from".
bool check_dump(DumpOptions* options, std::string* error) {
    if (!check_missing(missing_positionals({options->rom}), error)) return false;
    if (!options->table->count()) {
        *error = "missing --table FILE";
        return false;
    }
    if (!check_pointer_options(&options->pointers, error)) return false;
    if (options->pointers.given) {
        if (options->from->count() || options->to->count()) {
            *error = "--from and --to cannot be used with --pointers";
            return false;
        }
    } else {
        if (!options->from->count() || !options->to->count()) {
            *error = options->from->count() ? "missing --to" : "missing --from";
            return false;
        }
        if (!number_argument("--from", options->from_text, &options->first, error) ||
            !number_argument("--to", options->to_text, &options->last, error))
            return false;
        if (options->last < options->first) {
            *error = "--to comes before --from";
            return false;
        }
    }
    // An empty -o value is refused because run_dump takes an empty out_path to mean standard
    // output.
    if (options->output->count() && options->out_path.empty()) {
        *error = "-o needs a file name";
        return false;
    }
    return true;
}

int run_dump(const DumpOptions& options, FILE* out, FILE* err) {
    if (refuse_to_overwrite_rom("dump", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    TextTable table;
    // The table is loaded before the ROM, so a bad table fails without the image being read.
    if (!load_table(options.table_path, &table, err)) return TOOL_EXIT_INPUT;
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    std::vector<ScriptString> strings;
    if (options.pointers.given) {
        const PointerTable pointers = pointer_table(options.pointers, view.data, view.size);
        std::vector<uint32_t> targets;
        std::string problem;
        // Any problem with reading the pointer targets is reported under the ROM's path.
        if (!read_pointer_targets(view.data, view.size, pointers, &targets, &problem)) {
            report(err, options.rom_path, problem);
            return TOOL_EXIT_INPUT;
        }
        strings = dump_pointed_strings(table, view.data, view.size, targets);
    } else {
        // Only --from is held to the image; --to is clamped to the last byte, e.g. --to 0xFFFFFF
        // on a 0x80000-byte image becomes 0x7FFFF, and since check_dump ensured last >= first, the
        // clamped range still starts no later than it ends.
        if (!check_offset(options.rom_path, "--from", options.first, view.size, err))
            return TOOL_EXIT_INPUT;
        strings = dump_strings(table, view.data, view.size, uint32_t(options.first),
                               uint32_t(std::min<uint64_t>(options.last, view.size - 1)));
    }
    // Both modes produce the same script format; with no -o it goes to out in one write, with no
    // size or status line.
    const std::string script = format_script(table, strings);
    if (options.out_path.empty()) {
        std::fwrite(script.data(), 1, script.size(), out);
        return TOOL_EXIT_OK;
    }
    std::string problem;
    // A file is written in a single atomic call, so standard output is used only when -o is
    // absent.
    if (!write_file_atomically(options.out_path, script.data(), script.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

// The ToolOptions argument goes unused; both lambdas keep the shared DumpOptions alive until the
// command ends.
DeclaredCommand declare_dump(CLI::App* command, ToolOptions*) {
    auto options = std::make_shared<DumpOptions>();
    options->rom = add_positional(command, "ROM", &options->rom_path);
    options->table = add_value_option(command, "--table", &options->table_path);
    options->from = add_value_option(command, "--from", &options->from_text);
    options->to = add_value_option(command, "--to", &options->to_text);
    options->output = add_value_option(command, "-o,--output", &options->out_path);
    add_pointer_options(command, &options->pointers);
    add_flag_option(command, "--deinterleave", &options->deinterleave);
    DeclaredCommand declared;
    declared.check = [options](std::string* error) { return check_dump(options.get(), error); };
    declared.run = [options](FILE* out, FILE* err) { return run_dump(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow DUMP_COMMAND = {
    "dump", "ROM --table FILE", "write the ROM's strings as a script, decoded through a table",
    DUMP_HELP, declare_dump};
