/*
 * Runs the five commands once the line is parsed. run_tool_command picks one by options.command.
 * Each command loads the ROM into a LoadedRom, checks an offset or picks a match, then writes text
 * to out or a file. Problems go to err as "vandrel-tool: PATH: problem" and return
 * TOOL_EXIT_INPUT. Refusing to write over the ROM returns TOOL_EXIT_USAGE, and the commands that
 * write a file check this before loading anything.
 */
#include "tools/vandrel_tool/tool_commands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "hexview/hex_lines.h"
#include "rom/genesis.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"
#include "search/relative_search.h"
#include "tools/vandrel_tool/match_report.h"
#include "tools/vandrel_tool/png_sheet.h"
#include "tools/vandrel_tool/rom_input.h"
#include "tools/vandrel_tool/table_file.h"
#include "tools/vandrel_tool/tile_sheet.h"

namespace {

// The program's alert texts, each on one line.
const char WEAK_TEXT_WARNING[] = "Warning: This string may produce too many matches!\n";
const char TABLE_FULL_WARNING[] = "Warning: 1024 matches found. All further matches are ignored!\n";

void report(FILE* err, const std::string& path, const std::string& problem) {
    std::fprintf(err, "vandrel-tool: %s: %s\n", path.c_str(), problem.c_str());
}

// Frees the image however the command ends.
struct LoadedRom {
    // Every run function keeps a LoadedRom as a local, so the image is freed on each early return.
    RomImage image = {nullptr, 0, 0};
    ~LoadedRom() { free_rom_image(&image); }
    RomView view() const { return rom_view(image); }
};

// Loads options.rom_path; an interleaved Genesis image is converted with --deinterleave and
// otherwise reported and left as it is, since a tool cannot ask.
bool open_rom(const ToolOptions& options, LoadedRom* rom, FILE* err) {
    std::string problem;
    if (!load_tool_rom(options.rom_path, &rom->image, &problem)) {
        report(err, options.rom_path, problem);
        return false;
    }
    RomImage& image = rom->image;
    // There are four cases. An interleaved image with --deinterleave is converted in place, and
    // the converted size is stored in image.size for the rest of the command. An interleaved image
    // without the flag gets a warning. The flag on an image that is not interleaved gets a
    // warning. Neither case is silent. Loading succeeds in all four.
    const bool interleaved = genesis_detect(image.data, image.buffer_length);
    if (interleaved && options.deinterleave) {
        genesis_deinterleave(image.data, image.buffer_length, &image.size);
    } else if (interleaved) {
        report(err, options.rom_path,
               "looks like an interleaved Genesis ROM; used as it is (--deinterleave converts it)");
    } else if (options.deinterleave) {
        report(err, options.rom_path, "not an interleaved Genesis ROM; used as it is");
    }
    return true;
}

bool check_offset(const ToolOptions& options, const char* what, uint64_t offset, uint32_t rom_size,
                  FILE* err) {
    // Only offsets below the size pass. For a 0x200-byte image, 0x1FF passes, while 0x200 is
    // reported with "last offset 0x1FF".
    if (offset < rom_size) return true;
    char problem[160];
    std::snprintf(problem, sizeof problem,
                  "%s %llu (0x%llX) is past the end of the image (%lu bytes, last offset 0x%lX)",
                  what, (unsigned long long)offset, (unsigned long long)offset,
                  (unsigned long)rom_size, (unsigned long)rom_size - 1);
    report(err, options.rom_path, problem);
    return false;
}

// The match that --match chooses; reports when there is none.
bool choose_match(const ToolOptions& options, const RomView& rom, FoundMatch* found, FILE* err) {
    // --match counts from 1. When the chosen match does not exist, count holds how many were
    // found. For "abc" with --match 3 and two matches, the message reads: no match 3 of "abc":
    // there are only 2.
    TextAnalysis analysis;
    analyse_text(options.text.c_str(), &analysis);
    if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
    uint64_t count = 0;
    if (find_nth_match(rom, analysis, options.match_number, found, &count)) return true;
    const std::string quoted = "\"" + options.text + "\"";
    std::string problem =
        count == 0
            ? "no match of " + quoted
            : "no match " + std::to_string(options.match_number) + " of " + quoted + ": there " +
                  (count == 1 ? "is only 1" : "are only " + std::to_string(count));
    report(err, options.rom_path, problem);
    return false;
}

bool refuse_to_overwrite_rom(const ToolOptions& options, FILE* err) {
    // An empty out_path means no output file (table then prints to out), so there is nothing to
    // compare. Returns true when it refuses.
    if (options.out_path.empty() || !is_same_file(options.rom_path, options.out_path)) return false;
    std::fprintf(err, "vandrel-tool %s: %s is the ROM itself; the ROM is never overwritten\n",
                 command_name(options.command), options.out_path.c_str());
    return true;
}

// search_image_lines calls this once per line, with the FILE* passed as its context.
void print_line(void* context, const std::string& line) {
    std::fprintf(static_cast<FILE*>(context), "%s\n", line.c_str());
}

int run_search(const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options, &rom, err)) return TOOL_EXIT_INPUT;
    TextAnalysis analysis;
    analyse_text(options.text.c_str(), &analysis);
    if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
    std::unique_ptr<MatchTable> table(new MatchTable);
    bool table_full = false;
    // search_image_lines fills the table and sets table_full when it reports the table as full.
    // Its return value is the number of lines printed.
    const uint64_t printed =
        search_image_lines(rom.view(), options.text, SearchOutput{options.all, options.json},
                           table.get(), print_line, out, &table_full);
    // Flushing first puts the printed matches ahead of the warnings when out and err share a
    // terminal.
    std::fflush(out);
    if (table_full) std::fputs(TABLE_FULL_WARNING, err);
    if (printed == 0) report(err, options.rom_path, "no match of \"" + options.text + "\"");
    // Finding no match is reported but still exits 0.
    return TOOL_EXIT_OK;
}

int run_hex(const ToolOptions& options, FILE* out, FILE* err) {
    LoadedRom rom;
    if (!open_rom(options, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    // --bases and --from are the starting values. A --match replaces the bases, and replaces the
    // start only when --from was not given.
    MatchBases bases = options.bases;
    uint64_t from = options.from;
    if (options.use_match) {
        FoundMatch found;
        if (!choose_match(options, view, &found, err)) return TOOL_EXIT_INPUT;
        bases = found.bases;
        if (!options.has_from) from = found.offset;
    }
    if (!check_offset(options, "--from", from, view.size, err)) return TOOL_EXIT_INPUT;
    const HexBases hex_bases = {bases.lower_base, bases.upper_base, bases.digit_base};
    // Hex lines hold 16 bytes each, so the listing starts on the line that contains from. With
    // from 0x123 it starts at 0x120. end_line stops at the image's last line, even when fewer than
    // --lines remain.
    const uint64_t first_line = from / 16;
    const uint64_t end_line =
        std::min<uint64_t>(first_line + options.lines, uint64_t(hex_line_count(view.size)));
    for (uint64_t index = first_line; index < end_line; index++) {
        char line[HEX_LINE_SIZE];
        format_hex_line(line, sizeof line, view, uint32_t(index), hex_bases);
        std::fprintf(out, "%s\n", line);
    }
    return TOOL_EXIT_OK;
}

int run_tiles(const ToolOptions& options, FILE* out, FILE* err) {
    // Listing the formats needs neither a ROM nor an output path.
    if (options.list_formats) {
        std::fputs(tile_format_list().c_str(), out);
        return TOOL_EXIT_OK;
    }
    if (refuse_to_overwrite_rom(options, err)) return TOOL_EXIT_USAGE;
    LoadedRom rom;
    if (!open_rom(options, &rom, err)) return TOOL_EXIT_INPUT;
    const RomView view = rom.view();
    if (!check_offset(options, "--offset", options.offset, view.size, err)) return TOOL_EXIT_INPUT;
    const TileSheetLayout layout = tile_sheet_layout(options.format);
    // Without --rows, one screen of the chosen format is drawn. A format the decoder does not draw
    // has rows_per_screen 0, so decode_tile_sheet refuses it and the error below is reported.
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
    // The height is rows times the tile height, matching decode_tile_sheet's pixels. For example,
    // 30 rows of 8-pixel tiles give 240 pixel rows. Failures from encoding and from writing are
    // both reported against the output path.
    if (!encode_indexed_png(pixels.data(), TILE_AREA_WIDTH, rows * uint32_t(options.format.height),
                            palette, &png, &problem) ||
        !write_whole_file(options.out_path, png.data(), png.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

int run_table(const ToolOptions& options, FILE* out, FILE* err) {
    if (refuse_to_overwrite_rom(options, err)) return TOOL_EXIT_USAGE;
    LoadedRom rom;
    if (!open_rom(options, &rom, err)) return TOOL_EXIT_INPUT;
    FoundMatch found;
    if (!choose_match(options, rom.view(), &found, err)) return TOOL_EXIT_INPUT;
    const std::string table = table_file_text(found.bases);
    // An empty table means the match gave no letter or digit bases.
    if (table.empty()) {
        report(err, options.rom_path,
               "match " + std::to_string(options.match_number) + " of \"" + options.text +
                   "\" has no letters or digits, so it gives no table");
        return TOOL_EXIT_INPUT;
    }
    // Without --output, the table goes to out.
    if (options.out_path.empty()) {
        std::fputs(table.c_str(), out);
        return TOOL_EXIT_OK;
    }
    std::string problem;
    if (!write_whole_file(options.out_path, table.data(), table.size(), &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

int run_deinterleave(const ToolOptions& options, FILE* err) {
    if (refuse_to_overwrite_rom(options, err)) return TOOL_EXIT_USAGE;
    LoadedRom rom;
    std::string problem;
    // This command loads the image directly instead of through open_rom, because it always
    // converts and does its own detection. --force converts an image even when it is not detected
    // as interleaved.
    if (!load_tool_rom(options.rom_path, &rom.image, &problem)) {
        report(err, options.rom_path, problem);
        return TOOL_EXIT_INPUT;
    }
    RomImage& image = rom.image;
    if (!genesis_detect(image.data, image.buffer_length) && !options.force) {
        report(err, options.rom_path,
               "not detected as an interleaved Genesis ROM (no \"EA\" at 0x280 and \"SG\" at "
               "0x2280); --force converts it anyway");
        return TOOL_EXIT_INPUT;
    }
    if (!genesis_deinterleave(image.data, image.buffer_length, &image.size)) {
        report(err, options.rom_path, "too short to convert: not longer than the 512-byte header");
        return TOOL_EXIT_INPUT;
    }
    // Only the first image.size bytes are written, and genesis_deinterleave has updated that size
    // to the converted length.
    if (!write_whole_file(options.out_path, image.data, image.size, &problem)) {
        report(err, options.out_path, problem);
        return TOOL_EXIT_INPUT;
    }
    return TOOL_EXIT_OK;
}

} // namespace

int run_tool_command(const ToolOptions& options, FILE* out, FILE* err) {
    switch (options.command) {
    case COMMAND_SEARCH:
        return run_search(options, out, err);
    case COMMAND_HEX:
        return run_hex(options, out, err);
    case COMMAND_TILES:
        return run_tiles(options, out, err);
    case COMMAND_TABLE:
        return run_table(options, out, err);
    case COMMAND_DEINTERLEAVE:
        return run_deinterleave(options, err);
    // COMMAND_NONE and COMMAND_COUNT fall through to exit status 2.
    case COMMAND_NONE:
    case COMMAND_COUNT:
        break;
    }
    return TOOL_EXIT_USAGE;
}
