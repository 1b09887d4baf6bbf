/*
 * Carries out the steps the tool's commands share: loading an image and settling its Genesis
 * interleaving, passing search lines on, checking offsets and match numbers, guarding the ROM
 * file, and reading palette options. Each function builds its own message text and hands it to
 * report, which escapes both the path and the message for the terminal. open_rom must finish
 * before a LoadedRom's view is taken, because deinterleaving rewrites image.size in place.
 */
#include "tools/vandrel_tool/command_support.h"

#include "fileio/terminal_text.h"
#include "rom/genesis.h"
#include "search/match_table.h"
#include "tileview/tile_view_palette.h"
#include "tools/vandrel_tool/rom_input.h"

// Both warnings carry their own line break, so callers write them with fputs as they stand; the
// count in the table-full text is fixed in the string.
const char WEAK_TEXT_WARNING[] = "Warning: This string may produce too many matches!\n";
const char TABLE_FULL_WARNING[] = "Warning: 1024 matches found. All further matches are ignored!\n";

void report(FILE* err, const std::string& path, const std::string& problem) {
    // Both may repeat outside text: a file name, a search text.
    std::fprintf(err, "vandrel-tool: %s: %s\n", escape_for_terminal(path).c_str(),
                 escape_for_terminal(problem).c_str());
}

// Only a failed load returns false; the three later branches either convert or just warn, and each
// still returns true with a usable image.
bool open_rom(const std::string& path, bool deinterleave, LoadedRom* rom, FILE* err) {
    std::string problem;
    if (!load_tool_rom(path, &rom->image, &problem)) {
        report(err, path, problem);
        return false;
    }
    RomImage& image = rom->image;
    // Detection looks at buffer_length, while conversion writes the converted length back into
    // image.size, which rom_view then shows to every later step.
    const bool interleaved = genesis_detect(image.data, image.buffer_length);
    if (interleaved && deinterleave) {
        genesis_deinterleave(image.data, image.buffer_length, &image.size);
    } else if (interleaved) {
        report(err, path,
               "looks like an interleaved Genesis ROM; used as it is (--deinterleave converts it)");
    } else if (deinterleave) {
        report(err, path, "not an interleaved Genesis ROM; used as it is");
    }
    return true;
}

// Lines reach the sink without their break, so the newline is added here; the context must be a
// FILE*.
void print_line_to_file(void* file, const std::string& line) {
    std::fprintf(static_cast<FILE*>(file), "%s\n", line.c_str());
}

uint64_t search_image(const ToolOptions& options, const RomView& rom, MatchTable* table,
                      LineSink sink, void* context, bool* table_full) {
    return search_image_lines(rom, options.text, SearchOutput{options.all, options.json}, table,
                              sink, context, table_full);
}

bool check_offset(const std::string& rom_path, const char* what, uint64_t offset, uint32_t rom_size,
                  FILE* err) {
    // The offset is compared as a 64-bit value, so a large number is refused rather than wrapped;
    // e.g. offset 0x100000 on a 0x100000-byte image fails and the message names last offset
    // 0xFFFFF.
    if (offset < rom_size) return true;
    // snprintf cuts a message longer than the 160 bytes instead of writing past them.
    char problem[160];
    std::snprintf(problem, sizeof problem,
                  "%s %llu (0x%llX) is past the end of the image (%lu bytes, last offset 0x%lX)",
                  what, (unsigned long long)offset, (unsigned long long)offset,
                  (unsigned long)rom_size, (unsigned long)rom_size - 1);
    report(err, rom_path, problem);
    return false;
}

bool choose_match(const std::string& rom_path, const std::string& text, uint64_t number,
                  const RomView& rom, FoundMatch* found, FILE* err) {
    TextAnalysis analysis;
    analyse_text(text.c_str(), &analysis);
    // The warning is printed before the search, so it appears even when the match is then found.
    if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
    uint64_t count = 0;
    // On failure count holds how many matches exist, which chooses the message: 0 gives 'no match
    // of "abc"', 1 gives 'there is only 1', 3 gives 'there are only 3'.
    if (find_nth_match(rom, analysis, number, found, &count)) return true;
    const std::string quoted = "\"" + text + "\"";
    std::string problem =
        count == 0 ? "no match of " + quoted
                   : "no match " + std::to_string(number) + " of " + quoted + ": there " +
                         (count == 1 ? "is only 1" : "are only " + std::to_string(count));
    report(err, rom_path, problem);
    return false;
}

bool refuse_to_overwrite_rom(const char* command, const std::string& rom_path,
                             const std::string& out_path, FILE* err) {
    // An empty out_path names no file, so nothing can collide with the ROM.
    if (out_path.empty() || !is_same_file(rom_path, out_path)) return false;
    std::fprintf(err, "vandrel-tool %s: %s is the ROM itself; the ROM is never overwritten\n",
                 command, escape_for_terminal(out_path).c_str());
    return true;
}

bool palette_options(const std::string& palette, const std::string& subpalette,
                     PaletteChoice* choice, std::string* error) {
    // An empty --palette leaves *choice as the caller set it; --subpalette is parsed only when
    // given and must be below PALETTE_COLOURS.
    if (!palette.empty() && !palette_argument(palette, choice, error)) return false;
    if (subpalette.empty()) return true;
    uint64_t number = 0;
    if (!number_argument("--subpalette", subpalette, &number, error)) return false;
    if (number >= uint64_t(PALETTE_COLOURS)) {
        *error = "--subpalette must be below 256";
        return false;
    }
    choice->subpalette = int(number);
    return true;
}

bool sheet_palette(const PaletteChoice& choice, const TileFormat& format, const RomView& rom,
                   const std::string& rom_path, Palette* palette, FILE* err) {
    std::string problem;
    if (build_palette(choice, format.bpp, rom.data, rom.size, tile_view_ramp_rgb8(), palette,
                      &problem))
        return true;
    // A palette from a file is reported under that file's name, and a problem already starting
    // with "FILE: " loses that prefix so the name is not printed twice; e.g. file "pal.bin" and
    // problem "pal.bin: too short" give "vandrel-tool: pal.bin: too short".
    report(err, choice.source == PALETTE_SOURCE_FILE ? choice.file : rom_path,
           choice.source == PALETTE_SOURCE_FILE &&
                   problem.compare(0, choice.file.size() + 2, choice.file + ": ") == 0
               ? problem.substr(choice.file.size() + 2)
               : problem);
    return false;
}
