// vandrel-tool deinterleave IN OUT: the plain image of an interleaved Genesis ROM.
#include "rom/genesis.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

const char DEINTERLEAVE_HELP[] =
    "Usage: vandrel-tool deinterleave IN OUT [--force]\n"
    "\n"
    "Writes to OUT the plain cartridge image of the interleaved Genesis file IN (the\n"
    "512-byte header removed, each 16 KiB block put back in byte order), as Vandrel\n"
    "converts it when loading. IN is never changed, and OUT may not be IN.\n"
    "\n"
    "Options:\n"
    "  --force          convert although IN is not detected as interleaved (Vandrel looks\n"
    "                   for 'EA' at 0x280 and 'SG' at 0x2280)\n";

// check compares IN and OUT only as typed text; refuse_to_overwrite_rom then asks is_same_file
// before the image is even loaded.
int run_deinterleave(const ToolOptions& options, FILE* err) {
    if (refuse_to_overwrite_rom("deinterleave", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    LoadedRom rom;
    std::string problem;
    if (!load_tool_rom(options.rom_path, &rom.image, &problem)) {
        report(err, options.rom_path, problem);
        return TOOL_EXIT_INPUT;
    }
    RomImage& image = rom.image;
    // Without --force an undetected file is an input error; with it the conversion runs whatever
    // the markers say.
    if (!genesis_detect(image.data, image.buffer_length) && !options.force) {
        report(err, options.rom_path,
               "not detected as an interleaved Genesis ROM (no \"EA\" at 0x280 and \"SG\" at "
               "0x2280); --force converts it anyway");
        return TOOL_EXIT_INPUT;
    }
    // Conversion works in place on the loaded buffer and sets image.size to the converted length;
    // a false return is reported as a file too short to convert.
    if (!genesis_deinterleave(image.data, image.buffer_length, &image.size)) {
        report(err, options.rom_path, "too short to convert: not longer than the 512-byte header");
        return TOOL_EXIT_INPUT;
    }
    // Only image.size bytes are written, so the removed header never reaches OUT; nothing is
    // printed on success.
    if (!write_whole_file(options.out_path, image.data, image.size, &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

DeclaredCommand declare_deinterleave(CLI::App* command, ToolOptions* options) {
    const std::vector<CLI::Option*> positionals = {
        add_positional(command, "IN", &options->rom_path),
        add_positional(command, "OUT", &options->out_path),
    };
    add_flag_option(command, "--force", &options->force);
    DeclaredCommand declared;
    // Missing positionals are checked first, so the equality test never compares two empty
    // defaults.
    declared.check = [positionals, options](std::string* error) {
        if (!check_missing(missing_positionals(positionals), error)) return false;
        if (options->rom_path != options->out_path) return true;
        *error = "OUT is the same file as IN; the input is never overwritten";
        return false;
    };
    declared.run = [options](FILE*, FILE* err) { return run_deinterleave(*options, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow DEINTERLEAVE_COMMAND = {
    "deinterleave", "IN OUT", "write the plain image of an interleaved Genesis ROM",
    DEINTERLEAVE_HELP, declare_deinterleave};
