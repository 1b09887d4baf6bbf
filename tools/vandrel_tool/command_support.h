#pragma once
// What the commands of vandrel-tool share when they run: loading the ROM as the program
// does, choosing a match, reporting problems in one form.
#include <cstdint>
#include <cstdio>
#include <string>

#include "palette/palette_choice.h"
#include "rom/rom_loader.h"
#include "search/relative_search.h"
#include "tools/vandrel_tool/match_report.h"
#include "tools/vandrel_tool/tool_options.h"

// The program's alert texts, each on one line.
extern const char WEAK_TEXT_WARNING[];
extern const char TABLE_FULL_WARNING[];

// "vandrel-tool: PATH: problem", control bytes in both shown escaped (terminal_text.h). Every
// message that repeats a file name or a text the user gave goes through here.
void report(FILE* err, const std::string& path, const std::string& problem);

// Frees the image however the command ends.
struct LoadedRom {
    RomImage image = {nullptr, 0, 0};
    LoadedRom() = default;
    LoadedRom(const LoadedRom&) = delete;
    LoadedRom& operator=(const LoadedRom&) = delete;
    ~LoadedRom() { free_rom_image(&image); }
    RomView view() const { return rom_view(image); }
};

// Loads `path`; an interleaved Genesis image is converted with `deinterleave` and otherwise
// reported and left as it is, since a tool cannot ask.
bool open_rom(const std::string& path, bool deinterleave, LoadedRom* rom, FILE* err);

// A LineSink that prints each line, with its line break, to the FILE* the context is.
void print_line_to_file(void* file, const std::string& line);

// The lines search prints for one image with the options it was given (search_image_lines
// with them), each handed to the sink; *table_full as there. search runs it on the ROM, grep
// on every file, so both print the same. Returns the lines.
uint64_t search_image(const ToolOptions& options, const RomView& rom, MatchTable* table,
                      LineSink sink, void* context, bool* table_full);

// Reports "WHAT N (0xN) is past the end of the image" unless offset < rom_size.
bool check_offset(const std::string& rom_path, const char* what, uint64_t offset, uint32_t rom_size,
                  FILE* err);

// Match `number` (from 1) of `text`, in the order 'search --all' lists them; reports when
// there is none.
bool choose_match(const std::string& rom_path, const std::string& text, uint64_t number,
                  const RomView& rom, FoundMatch* found, FILE* err);

// True (after saying so) when out_path names the ROM file itself.
bool refuse_to_overwrite_rom(const char* command, const std::string& rom_path,
                             const std::string& out_path, FILE* err);

// --palette and --subpalette of the commands that write or read tile sheets, as given
// (empty when not given), into *choice. False with a usage message.
bool palette_options(const std::string& palette, const std::string& subpalette,
                     PaletteChoice* choice, std::string* error);

// The colours of a sheet in `format` under *choice (the tile view's ramp by default), the
// ROM palette read from `rom`. Reports and returns false when they cannot be had.
bool sheet_palette(const PaletteChoice& choice, const TileFormat& format, const RomView& rom,
                   const std::string& rom_path, Palette* palette, FILE* err);
