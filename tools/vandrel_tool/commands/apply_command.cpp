// vandrel-tool apply ORIGINAL PATCH -o OUT: an IPS or BPS patch applied to a file.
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

// The help's promise that OUT is written whole or not at all rests on write_file_atomically below,
// and the kind is told apart by patch_kind_of_bytes.
const char APPLY_HELP[] =
    "Usage: vandrel-tool apply ORIGINAL PATCH -o OUT\n"
    "\n"
    "Applies an IPS or a BPS patch (told apart by their first bytes, whatever their names) to\n"
    "ORIGINAL and writes the result to OUT. A BPS patch made for another file is refused with\n"
    "both CRC32s, and so is the result when its CRC32 is not the patch's; a damaged or cut-off\n"
    "patch of either kind is refused. ORIGINAL and PATCH are never changed; OUT is written\n"
    "whole or not at all. Prints OUT's size.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the file to write\n";

// The largest file the tool loads: a BPS patch may not make a larger one.
constexpr size_t MAX_OUTPUT = 0xFFFFFFFF;

// Kept in a shared_ptr that both lambdas hold; the Option pointers let check see what was given,
// while ORIGINAL and OUT go into ToolOptions and only the patch path lives here.
struct ApplyArguments {
    CLI::Option *original, *patch, *output;
    std::string patch_path;
};

int run_apply(const ApplyArguments& given, const ToolOptions& options, FILE* out, FILE* err) {
    // Both inputs are compared with OUT before anything is read, so the result can never replace
    // the ROM or the patch; a match is a usage error.
    for (const std::string* input : {&options.rom_path, &given.patch_path})
        if (refuse_to_overwrite_rom("apply", *input, options.out_path, err)) return TOOL_EXIT_USAGE;
    LoadedRom original;
    std::string problem;
    // load_tool_rom is used instead of open_rom, so an interleaved Genesis image is patched byte
    // for byte as it is, with no conversion or warning.
    if (!load_tool_rom(options.rom_path, &original.image, &problem)) {
        report(err, options.rom_path, problem);
        return TOOL_EXIT_INPUT;
    }
    std::string patch;
    // The patch is read under the same MAX_OUTPUT ceiling, and its bytes are handed to the parsers
    // straight from the string's buffer.
    if (!read_whole_file(given.patch_path, MAX_OUTPUT, &patch, &problem)) {
        report(err, given.patch_path, problem);
        return TOOL_EXIT_INPUT;
    }
    const uint8_t* patch_bytes = reinterpret_cast<const uint8_t*>(patch.data());
    const RomImage& source = original.image;
    std::vector<uint8_t> result;
    bool applied = false;
    // Only the BPS call receives MAX_OUTPUT as a cap on the result's size; an unknown kind leaves
    // applied false and only sets the message.
    switch (patch_kind_of_bytes(patch_bytes, patch.size())) {
    case PATCH_IPS:
        applied =
            apply_ips_patch(source.data, source.size, patch_bytes, patch.size(), &result, &problem);
        break;
    case PATCH_BPS:
        applied = apply_bps_patch(source.data, source.size, patch_bytes, patch.size(), MAX_OUTPUT,
                                  &result, &problem);
        break;
    case PATCH_UNKNOWN:
        problem = "neither an IPS patch (\"PATCH\") nor a BPS patch (\"BPS1\")";
        break;
    }
    // Every failure here, an unknown kind included, is reported under the patch's path, not the
    // original's.
    if (!applied) {
        report(err, given.patch_path, problem);
        return TOOL_EXIT_INPUT;
    }
    if (!write_file_atomically(options.out_path, result.data(), result.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    // The size printed is the result's, which may differ from the original's.
    std::fprintf(out, "%s: %zu bytes\n", options.out_path.c_str(), result.size());
    return TOOL_EXIT_OK;
}

DeclaredCommand declare_apply(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<ApplyArguments>();
    given->original = add_positional(command, "ORIGINAL", &options->rom_path);
    given->patch = add_positional(command, "PATCH", &given->patch_path);
    given->output = add_value_option(command, "-o,--output", &options->out_path);
    DeclaredCommand declared;
    // Every missing argument is collected and reported together, -o OUT counting as required
    // alongside the two positionals.
    declared.check = [given](std::string* error) {
        std::vector<std::string> missing = missing_positionals({given->original, given->patch});
        if (!given->output->count()) missing.push_back("-o OUT");
        return check_missing(missing, error);
    };
    declared.run = [given, options](FILE* out, FILE* err) {
        return run_apply(*given, *options, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow APPLY_COMMAND = {"apply", "ORIGINAL PATCH",
                                             "apply an IPS or BPS patch to a file (-o OUT)",
                                             APPLY_HELP, declare_apply};
