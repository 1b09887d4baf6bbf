#pragma once
// What the commands of vandrel-tool share when they run: loading the ROM as the program
// does, choosing a match, reporting problems in one form.
#include <cstdint>
#include <cstdio>
#include <string>

#include "rom/rom_loader.h"
#include "search/relative_search.h"
#include "tools/vandrel_tool/match_report.h"
#include "tools/vandrel_tool/tool_options.h"

// The program's alert texts, each on one line.
extern const char WEAK_TEXT_WARNING[];
extern const char TABLE_FULL_WARNING[];

// "vandrel-tool: PATH: problem".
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
