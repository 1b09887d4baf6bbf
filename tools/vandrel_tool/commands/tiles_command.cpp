// vandrel-tool tiles ROM -o OUT.png: the tile viewer's picture as a PNG.
#include <vector>

#include "tileview/tile_decode.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/png_sheet.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/tile_sheet.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text that TILES_COMMAND carries.
const char TILES_HELP[] =
    "Usage: vandrel-tool tiles ROM --format F [--snes] [--size WxH] [--offset N]\n"
    "                             [--rows R] -o OUT.png [--deinterleave]\n"
    "       vandrel-tool tiles --list-formats\n"
    "\n"
    "Writes the tile viewer's picture of the ROM as a PNG: 256 pixels wide, 8-bit palette\n"
    "indices with the tile viewer's palette, each pixel's index its decoded value.\n"
    "\n"
    "Options:\n"
    "  --format F       1bpp 2bpp 4bpp 8bpp 1plane 2planes 4planes 8planes, the choices of\n"
    "                   the tile format dialog (--list-formats tells what each serves)\n"
    "  --snes           the Snes order instead of Normal (it changes only 4planes)\n"
    "  --size WxH       tile width x height in pixels: 8x8 (default), 8x16, 16x8, 16x16\n"
    "  --offset N       the first byte of the first tile (0 by default)\n"
    "  --rows R         make the sheet R rows of tiles high instead of one screen. A row\n"
    "                   is one strip of tiles across the sheet: 256/W tiles, H pixels high.\n"
    "                   One screen holds 240/H rows; a taller sheet is the screens the\n"
    "                   viewer shows one after the other, with no bytes skipped or repeated\n"
    "  -o OUT.png       the file to write\n"
    "  --list-formats   list the formats with the consoles each serves\n"
    "  --deinterleave   convert an interleaved Genesis image first\n"
    "\n"
    "Bytes past the end of the ROM decode as 0, as in the viewer.\n";

// What tiles' options said, before their values are checked.
struct TilesArguments {
    // Used both to report a missing ROM and to refuse a ROM given together with --list-formats.
    CLI::Option* rom;
    CLI::Option* format;
    CLI::Option* offset;
    CLI::Option* rows;
    CLI::Option* output;
    // Raw option texts, parsed only in check_tiles. size_text stays empty when --size is absent.
    std::string format_text, size_text, offset_text, rows_text;
    bool snes = false;
};

// With --list-formats, the only thing checked is that no ROM was given; every other option is
// accepted unchecked, because run_tiles returns right after listing. Otherwise the order is ROM,
// --format, the format built from format, size and snes, --offset, --rows and finally -o.
bool check_tiles(const TilesArguments& given, ToolOptions* options, std::string* error) {
    if (options->list_formats) {
        // A ROM path alongside --list-formats is an error, worded as for an unexpected argument.
        if (given.rom->count() == 0) return true;
        *error = "unexpected argument '" + options->rom_path + "'";
        return false;
    }
    if (!check_missing(missing_positionals({given.rom}), error)) return false;
    if (!given.format->count()) {
        *error = "missing --format (see --list-formats)";
        return false;
    }
    if (!tile_format_from_names(given.format_text, given.size_text, given.snes, &options->format,
                                error))
        return false;
    // --offset is optional here; when absent, options->offset keeps its ToolOptions value, which
    // the help gives as 0.
    if (given.offset->count() &&
        !number_argument("--offset", given.offset_text, &options->offset, error))
        return false;
    // has_rows records whether --rows was given, so run_tiles can fall back to one screen of rows
    // when it was not.
    options->has_rows = given.rows->count() > 0;
    if (options->has_rows) {
        if (!count_argument("--rows", given.rows_text, &options->rows, error)) return false;
        // The cap bounds the sheet that decode_tile_sheet allocates; the same constant sizes
        // MAX_SHEET_HEIGHT in tiles-import.
        if (options->rows > MAX_SHEET_ROWS) {
            *error = "--rows must be at most " + std::to_string(MAX_SHEET_ROWS);
            return false;
        }
    }
    // Unlike table, tiles has no standard-output form, so an empty or absent -o is refused.
    if (options->out_path.empty()) {
        *error = "missing -o OUT.png";
        return false;
    }
    return true;
}

// Lists the formats and stops, or decodes rows of tiles from the offset into a 256-pixel-wide
// buffer of palette indices, then encodes it as an indexed PNG and writes it out.
int run_tiles(const ToolOptions& options, FILE* out, FILE* err) {
    if (options.list_formats) {
        std::fputs(tile_format_list().c_str(), out);
        return TOOL_EXIT_OK;
    }
    if (refuse_to_overwrite_rom("tiles", options.rom_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    LoadedRom rom;
    if (!open_rom(options.rom_path, options.deinterleave, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    // The offset is checked against the ROM's size before anything is decoded, and is reported
    // under the name "--offset".
    if (!check_offset(options.rom_path, "--offset", options.offset, view.size, err))
        return TOOL_EXIT_INPUT;
    const TileSheetLayout layout = tile_sheet_layout(options.format);
    // Without --rows the sheet is one screen, the layout's rows_per_screen, which the help puts at
    // 240/H rows: 30 rows for 8x8 tiles, or 15 for 8x16.
    const uint32_t rows =
        options.has_rows ? uint32_t(options.rows) : uint32_t(layout.rows_per_screen);
    std::vector<uint8_t> pixels;
    if (!decode_tile_sheet(view.data, view.buffer_length, uint32_t(options.offset), options.format,
                           rows, &pixels)) {
        report(err, options.rom_path, "the tile format cannot be decoded");
        return TOOL_EXIT_INPUT;
    }
    uint8_t palette[256][3];
    tile_palette_rgb8(palette);
    std::vector<uint8_t> png;
    std::string problem;
    // The PNG is TILE_AREA_WIDTH wide and rows * tile height high; for example, 30 rows of 8-pixel
    // tiles give 240 pixels. A failure in either encoding or writing lands in the one problem
    // string and is reported against the output path.
    if (!encode_indexed_png(pixels.data(), TILE_AREA_WIDTH, rows * uint32_t(options.format.height),
                            palette, &png, &problem) ||
        !write_whole_file(options.out_path, png.data(), png.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

// --size and --snes keep no option pointer, because only their values matter, and
// tile_format_from_names reads those. --list-formats writes straight into ToolOptions, since
// check_tiles and run_tiles both read it there.
DeclaredCommand declare_tiles(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<TilesArguments>();
    given->rom = add_positional(command, "ROM", &options->rom_path);
    given->format = add_value_option(command, "--format", &given->format_text);
    add_flag_option(command, "--snes", &given->snes);
    add_value_option(command, "--size", &given->size_text);
    given->offset = add_value_option(command, "--offset", &given->offset_text);
    given->rows = add_value_option(command, "--rows", &given->rows_text);
    given->output = add_value_option(command, "-o,--output", &options->out_path);
    add_flag_option(command, "--list-formats", &options->list_formats);
    add_deinterleave_option(command, options);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_tiles(*given, options, error);
    };
    declared.run = [options](FILE* out, FILE* err) { return run_tiles(*options, out, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow TILES_COMMAND = {"tiles", "ROM -o OUT.png",
                                             "write the tile view of the ROM as an indexed PNG",
                                             TILES_HELP, declare_tiles};
