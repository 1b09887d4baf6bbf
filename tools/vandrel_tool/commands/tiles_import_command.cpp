// vandrel-tool tiles-import ROM SHEET.png ... -o NEW: a tile sheet put back into the ROM.
#include <memory>
#include <vector>

#include "fileio/file_io.h"
#include "tileview/tile_decode.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/png_sheet.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/tile_import.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text that TILES_IMPORT_COMMAND carries.
const char TILES_IMPORT_HELP[] =
    "Usage: vandrel-tool tiles-import ROM SHEET.png --format F [--size WxH] [--snes]\n"
    "                                 --offset N [--palette P] [--subpalette N] -o NEW\n"
    "\n"
    "Encodes a tile sheet, as 'vandrel-tool tiles' writes it and an image editor that keeps\n"
    "palette indices gives it back, into the bytes of ROM from offset N on, and writes the\n"
    "whole ROM with them to NEW. Writing a sheet with 'tiles' and importing it unchanged at\n"
    "the same offset gives a byte-identical ROM. ROM is never written, and NEW is written\n"
    "whole or not at all.\n"
    "\n"
    "Options:\n"
    "  --format F       the tile format, as 'tiles' takes it (see 'tiles --list-formats')\n"
    "  --size WxH       tile width x height in pixels: 8x8 (default), 8x16, 16x8, 16x16\n"
    "  --snes           the Snes order (it changes only 4planes)\n"
    "  --offset N       where the sheet's first tile goes\n"
    "  --palette P      for a sheet saved as RGB: the palette it was written with, as\n"
    "                   'tiles' takes it (the viewer's ramp by default)\n"
    "  --subpalette N   the sub-palette of --palette\n"
    "  -o, --output NEW the ROM to write\n"
    "\n"
    "The sheet must be 256 pixels wide and a whole number of tile rows high. An indexed\n"
    "PNG gives its indices, which must lie below the format's colour count; an RGB PNG's\n"
    "colours must all be among the palette's first colours of the format. The tiles must\n"
    "end within the ROM. Each refusal names the first pixel or row at fault.\n";

// What tiles-import's options said: the positionals and the --format and --offset options are kept
// for presence checks. The texts are parsed in check_import, and palette holds the parsed
// --palette and --subpalette.
struct ImportArguments {
    std::vector<CLI::Option*> positionals;
    CLI::Option* format;
    CLI::Option* offset;
    std::string sheet_path, format_text, size_text, offset_text, palette_text, subpalette_text;
    bool snes = false;
    PaletteChoice palette;
};

// given is non-const because palette_options writes the parsed palette into given.palette, where
// run_import reads it later. Unlike tiles, --offset is required here, since there is no natural
// place to put a sheet back.
bool check_import(ImportArguments& given, ToolOptions* options, std::string* error) {
    if (!check_missing(missing_positionals(given.positionals), error)) return false;
    if (!given.format->count()) {
        *error = "missing --format (see 'vandrel-tool tiles --list-formats')";
        return false;
    }
    if (!tile_format_from_names(given.format_text, given.size_text, given.snes, &options->format,
                                error))
        return false;
    if (!given.offset->count()) {
        *error = "missing --offset N";
        return false;
    }
    if (!number_argument("--offset", given.offset_text, &options->offset, error)) return false;
    // The palette choice is parsed here so that a bad --palette or --subpalette fails before any
    // file is read.
    if (!palette_options(given.palette_text, given.subpalette_text, &given.palette, error))
        return false;
    if (options->out_path.empty()) {
        *error = "missing -o NEW";
        return false;
    }
    return true;
}

// The tallest sheet the tool writes: MAX_SHEET_ROWS rows of 16-pixel tiles.
constexpr uint32_t MAX_SHEET_HEIGHT = uint32_t(MAX_SHEET_ROWS) * 16;
// Together with MAX_SHEET_HEIGHT, this is the size limit handed to decode_png_sheet: 1 << 16, that
// is 65536 pixels across.
constexpr uint32_t MAX_SHEET_WIDTH = 1 << 16;

// Refuses an output path that names the ROM or the sheet. It then reads the PNG (at most 1 << 30
// bytes) and decodes it, opens the ROM, and chooses the palette. The sheet's pixels become tile
// indices, which import_tile_sheet encodes over the in-memory ROM image from the offset on. Only
// then is the whole image written to the new file.
int run_import(const ToolOptions& options, const ImportArguments& given, FILE* err) {
    if (refuse_to_overwrite_rom("tiles-import", options.rom_path, options.out_path, err) ||
        refuse_to_overwrite_rom("tiles-import", given.sheet_path, options.out_path, err))
        return TOOL_EXIT_USAGE;
    std::string png, problem;
    if (!read_whole_file(given.sheet_path, size_t(1) << 30, &png, &problem)) {
        report(err, given.sheet_path, problem);
        return TOOL_EXIT_INPUT;
    }
    SheetPicture picture;
    if (!decode_png_sheet(reinterpret_cast<const uint8_t*>(png.data()), png.size(), MAX_SHEET_WIDTH,
                          MAX_SHEET_HEIGHT, &picture, &problem)) {
        report(err, given.sheet_path, problem);
        return TOOL_EXIT_INPUT;
    }
    // The PNG file's bytes are no longer needed once the picture is decoded.
    png.clear();
    LoadedRom rom;
    // Always opened without deinterleaving, because this command declares no --deinterleave
    // option; the new file therefore keeps the ROM's stored layout.
    if (!open_rom(options.rom_path, false, &rom, err)) return TOOL_EXIT_INPUT;
    Palette palette;
    if (!sheet_palette(given.palette, options.format, rom.view(), options.rom_path, &palette, err))
        return TOOL_EXIT_INPUT;
    std::vector<uint8_t> indices;
    // Both an unusable pixel and tiles that do not fit are reported against the sheet's path. The
    // ROM image in memory is changed only by import_tile_sheet.
    if (!sheet_indices(picture, options.format, palette, &indices, &problem) ||
        !import_tile_sheet(indices, picture.width, picture.height, options.format, options.offset,
                           rom.image.data, rom.image.size, &problem)) {
        report(err, given.sheet_path, problem);
        return TOOL_EXIT_INPUT;
    }
    // Written atomically, so that the new file is either complete or not written at all, as the
    // help promises.
    if (!write_file_atomically(options.out_path, rom.image.data, rom.image.size, &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

// -o keeps no option pointer: check_import tests only whether out_path is empty, so an absent -o
// and an empty one both give "missing -o NEW". The run lambda ignores out, because the result goes
// to a file.
DeclaredCommand declare_tiles_import(CLI::App* command, ToolOptions* options) {
    auto given = std::make_shared<ImportArguments>();
    given->positionals = {add_positional(command, "ROM", &options->rom_path),
                          add_positional(command, "SHEET.png", &given->sheet_path)};
    given->format = add_value_option(command, "--format", &given->format_text);
    add_flag_option(command, "--snes", &given->snes);
    add_value_option(command, "--size", &given->size_text);
    given->offset = add_value_option(command, "--offset", &given->offset_text);
    add_value_option(command, "--palette", &given->palette_text);
    add_value_option(command, "--subpalette", &given->subpalette_text);
    add_value_option(command, "-o,--output", &options->out_path);
    DeclaredCommand declared;
    declared.check = [given, options](std::string* error) {
        return check_import(*given, options, error);
    };
    declared.run = [given, options](FILE*, FILE* err) { return run_import(*options, *given, err); };
    return declared;
}

} // namespace

extern const ToolCommandRow TILES_IMPORT_COMMAND = {
    "tiles-import", "ROM SHEET", "put an edited tile sheet back into the ROM's bytes",
    TILES_IMPORT_HELP, declare_tiles_import};
