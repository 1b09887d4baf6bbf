// vandrel-tool pointers ROM OFFSET: every place that holds a pointer to OFFSET.
#include <memory>

#include "pointers/pointer_search.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/pointer_options.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text handed to POINTERS_COMMAND.
const char POINTERS_HELP[] =
    "Usage: vandrel-tool pointers ROM OFFSET [--map MAP] [--width 2|3|4]\n"
    "                                        [--endian little|big] [--base ADDRESS]\n"
    "                                        [--header N] [--deinterleave]\n"
    "\n"
    "Lists every place in ROM that holds a pointer to the byte at file offset OFFSET, the\n"
    "address the console's CPU sees it at under MAP, one line each: the place, the pointer's\n"
    "bytes and the value they hold (here a 3-byte SNES LoROM pointer to offset 0x12345):\n"
    "  000C10: 45 A3 02  $02:A345\n"
    "\n"
    "Options:\n"
    "  --map MAP        linear (the default), nes, snes-lorom, snes-hirom, gb, gba, genesis\n"
    "  --width N        bytes of a pointer, 2, 3 or 4; by default the console's own: 2 for\n"
    "                   nes and gb, 3 for snes-lorom and snes-hirom, 4 for the others\n"
    "  --endian ORDER   little or big; by default big for genesis, little for the others\n"
    "  --base ADDRESS   linear only: the address of the first byte after the header (0)\n"
    "  --header N       bytes before what the CPU sees; by default 16 (the iNES header) for\n"
    "                   nes, 512 for a snes-lorom or snes-hirom file whose size is 512 past a\n"
    "                   multiple of 1 KiB (a copier header), else 0\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "\n"
    "A pointer narrower than the map's addresses (2 bytes under snes-lorom) does not hold\n"
    "its bank: every place that holds the low bytes is listed, in any bank. Under nes the\n"
    "last 16 KiB bank is seen at $C000, the others at $8000 (a single bank at both).\n";

// Raw option texts, plus the values check_pointers derives from them, which run_pointers reads.
// The defaults below stand until the check overwrites them.
struct PointersArguments {
    CLI::Option *rom, *offset, *base, *header;
    PointerFormatOptions pointer_format; // --map, --width, --endian
    std::string offset_text, base_text, header_text;
    // checked values
    uint64_t target = 0;
    AddressMapKind kind = MAP_LINEAR;
    // Replaced by check_pointer_format_options with the console's own width and endian, unless
    // --width or --endian was given.
    PointerFormat format = {4, POINTER_LITTLE};
    uint64_t base_address = 0;
    // -1 makes make_address_map pick the header size for the map. Any value from --header
    // overrides that choice.
    long header_size = -1; // -1: the map's own choice
};

// Stops at the first bad argument. OFFSET is parsed first, then --map, --width and --endian, then
// --base (linear maps only) and --header.
bool check_pointers(PointersArguments* given, std::string* error) {
    if (!check_missing(missing_positionals({given->rom, given->offset}), error)) return false;
    if (!number_argument("OFFSET", given->offset_text, &given->target, error)) return false;
    if (!check_pointer_format_options(given->pointer_format, &given->kind, &given->format, error))
        return false;
    if (given->base->count()) {
        if (given->kind != MAP_LINEAR) {
            *error = "--base is for --map linear";
            return false;
        }
        if (!number_argument("--base", given->base_text, &given->base_address, error)) return false;
        // Capped at 32 bits because the base is narrowed to uint32_t when the map is made.
        if (given->base_address > 0xFFFFFFFF) {
            *error = "--base must be below 0x100000000";
            return false;
        }
    }
    if (given->header->count()) {
        uint64_t header = 0;
        if (!number_argument("--header", given->header_text, &header, error)) return false;
        // Kept within 32 bits like --base before it is stored as a long.
        if (header > 0xFFFFFFFF) {
            *error = "--header must be below 0x100000000";
            return false;
        }
        given->header_size = long(header);
    }
    return true;
}

// Checks the offset against the image, builds the address map, and works out every CPU address the
// offset is seen at. It then lists each place holding a pointer to it. Finding none, whether
// because nothing points there or the CPU cannot see the offset, returns TOOL_EXIT_INPUT.
int run_pointers(const PointersArguments& given, const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomImage& image = rom.image;
    // Checked before `target` is narrowed to 32 bits.
    if (!check_offset(options.rom_path, "OFFSET", given.target, image.size, err))
        return TOOL_EXIT_INPUT;
    const AddressMap map = make_address_map(given.kind, image.data, image.size, given.header_size,
                                            uint32_t(given.base_address));
    // Reported only when the map itself chose a 512-byte copier header. An explicit --header gets
    // no note. This is a note, not an error.
    if (given.header_size < 0 && map.header_size == 512)
        report(err, options.rom_path,
               "skipping a 512-byte copier header (--header 0 reads the file from its start)");
    const uint32_t target = uint32_t(given.target);
    uint32_t addresses[MAX_MIRRORS];
    // Returns how many addresses, up to MAX_MIRRORS, it wrote. Under nes a single 16 KiB bank is
    // seen at both $8000 and $C000.
    const int mirrors = cpu_addresses(map, target, addresses);
    char where[64];
    std::snprintf(where, sizeof where, "offset 0x%X", unsigned(target));
    // Zero means the CPU never sees this offset, for instance a byte inside the header. Searching
    // for pointers would then be meaningless.
    if (mirrors == 0) {
        report(err, options.rom_path,
               std::string(where) + " is not seen by the CPU under " + address_map_name(map.kind) +
                   (target < map.header_size ? " (it lies in the header)" : ""));
        return TOOL_EXIT_INPUT;
    }
    const std::vector<PointerPlace> places =
        find_pointers_to(image.data, image.size, map, given.format, target);
    for (const PointerPlace& place : places) {
        std::fprintf(out, "%06X:", unsigned(place.offset));
        // Prints `width` bytes from each place. With 3-byte pointers, a match at 0xC10 reads bytes
        // 0xC10 to 0xC12.
        for (int i = 0; i < given.format.width; ++i)
            std::fprintf(out, " %02X", image.data[place.offset + i]);
        std::fprintf(out, "  %s\n",
                     format_pointer_value(map.kind, given.format.width, place.value).c_str());
    }
    // Finding no pointer is reported and returns TOOL_EXIT_INPUT, so the exit status tells the two
    // outcomes apart.
    if (!places.empty()) return TOOL_EXIT_OK;
    std::string seen;
    // Joins every address the offset is seen at, so the message shows what was searched for.
    for (int i = 0; i < mirrors; ++i)
        seen += (i ? ", " : "") + format_cpu_address(map.kind, addresses[i]);
    report(err, options.rom_path,
           "no pointer to " + std::string(where) + " (" + seen + ") as " +
               std::to_string(given.format.width) + "-byte " +
               (given.format.endian == POINTER_BIG ? "big" : "little") + "-endian pointers");
    return TOOL_EXIT_INPUT;
}

// The pointer format options write into `given`. ROM and --deinterleave go into the shared
// ToolOptions, which run_pointers reads through open_rom.
DeclaredCommand declare_pointers(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<PointersArguments>();
    given->rom = add_positional(command, "ROM", &options->rom_path);
    given->offset = add_positional(command, "OFFSET", &given->offset_text);
    add_map_option(command, &given->pointer_format);
    add_width_option(command, &given->pointer_format);
    add_endian_option(command, &given->pointer_format);
    given->base = add_value_option(command, "--base", &given->base_text);
    given->header = add_value_option(command, "--header", &given->header_text);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [given](std::string* error) { return check_pointers(given.get(), error); };
    declared.run = [given, options](FILE* out, FILE* err) {
        return run_pointers(*given, *options, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow POINTERS_COMMAND = {
    "pointers", "ROM OFFSET", "list every place that holds a pointer to an offset", POINTERS_HELP,
    declare_pointers};
