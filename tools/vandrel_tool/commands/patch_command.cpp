// vandrel-tool patch ORIGINAL MODIFIED -o FILE.ips|FILE.bps: the patch from one file to another.
#include <memory>
#include <vector>

#include "fileio/file_io.h"
#include "patch/bps_patch.h"
#include "patch/ips_patch.h"
#include "patch/patch_kind.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text handed to PATCH_COMMAND.
const char PATCH_HELP[] =
    "Usage: vandrel-tool patch ORIGINAL MODIFIED -o FILE.ips|FILE.bps\n"
    "\n"
    "Writes the patch that turns ORIGINAL into MODIFIED, of the kind the patch's name ends in:\n"
    "  .ips   IPS: the bytes that differ, runs of one byte as run records, and the size to\n"
    "         cut to when MODIFIED is shorter. IPS offsets reach 16 MiB: a change at or past\n"
    "         it is refused\n"
    "  .bps   BPS: bytes that moved are copied from ORIGINAL or from what is already written,\n"
    "         the rest carried in the patch; the CRC32s of ORIGINAL and MODIFIED are kept in\n"
    "         it, so that it applies to nothing but ORIGINAL\n"
    "ORIGINAL and MODIFIED are read as they are (no Genesis conversion) and never changed; the\n"
    "patch is written whole or not at all. Prints the patch's size.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the patch to write, ending in .ips or .bps\n";

// The CLI11 handles let check_patch see which arguments appeared. ORIGINAL and the output name are
// bound into ToolOptions, MODIFIED into this struct.
struct PatchArguments {
    CLI::Option *original, *modified, *output;
    std::string modified_path;
    // Decided by check_patch from the output name. run_patch relies on it no longer being
    // PATCH_UNKNOWN.
    PatchKind kind = PATCH_UNKNOWN;
};

// Collects every missing piece, including -o, so one message names them all. The patch kind is
// then taken from the output name's ending.
bool check_patch(PatchArguments* given, const ToolOptions& options, std::string* error) {
    std::vector<std::string> missing = missing_positionals({given->original, given->modified});
    if (!given->output->count()) missing.push_back("-o FILE");
    if (!check_missing(missing, error)) return false;
    given->kind = patch_kind_of_name(options.out_path);
    if (given->kind == PATCH_UNKNOWN) {
        *error = "the patch's name must end in .ips or .bps: " + options.out_path;
        return false;
    }
    return true;
}

// Both inputs are read as they are, through load_tool_rom rather than open_rom, so no Genesis
// conversion applies. Neither input is written. The patch is written only once it has been built
// in full.
int run_patch(const PatchArguments& given, const ToolOptions& options, FILE* out, FILE* err) {
    // The output is refused if it names either input, before anything is loaded.
    for (const std::string* input : {&options.rom_path, &given.modified_path})
        if (refuse_to_overwrite_rom("patch", *input, options.out_path, err)) return TOOL_EXIT_USAGE;
    LoadedRom original, modified;
    std::string problem;
    if (!load_tool_rom(options.rom_path, &original.image, &problem)) {
        report(err, options.rom_path, problem);
        return TOOL_EXIT_INPUT;
    }
    if (!load_tool_rom(given.modified_path, &modified.image, &problem)) {
        report(err, given.modified_path, problem);
        return TOOL_EXIT_INPUT;
    }
    const RomImage &a = original.image, &b = modified.image;
    std::vector<uint8_t> patch;
    // Only IPS creation can fail (its offsets reach 16 MiB). The else branch builds BPS for any
    // other kind that check_patch let through.
    if (given.kind == PATCH_IPS) {
        if (!create_ips_patch(a.data, a.size, b.data, b.size, &patch, &problem)) {
            report(err, options.out_path, problem);
            return TOOL_EXIT_INPUT;
        }
    } else {
        patch = create_bps_patch(a.data, a.size, b.data, b.size);
    }
    // Atomic, so a failed write leaves no partial patch.
    if (!write_file_atomically(options.out_path, patch.data(), patch.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    std::fprintf(out, "%s: %s patch, %zu bytes\n", options.out_path.c_str(),
                 patch_kind_name(given.kind), patch.size());
    return TOOL_EXIT_OK;
}

// ORIGINAL and the output name go into the shared ToolOptions. MODIFIED and the option handles
// stay in `given`, which both closures share.
DeclaredCommand declare_patch(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<PatchArguments>();
    given->original = add_positional(command, "ORIGINAL", &options->rom_path);
    given->modified = add_positional(command, "MODIFIED", &given->modified_path);
    given->output = add_value_option(command, "-o,--output", &options->out_path);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_patch(given.get(), *options, error);
    };
    declared.run = [given, options](FILE* out, FILE* err) {
        return run_patch(*given, *options, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow PATCH_COMMAND = {"patch", "ORIGINAL MODIFIED",
                                             "write an IPS or BPS patch (-o FILE.ips|FILE.bps)",
                                             PATCH_HELP, declare_patch};
