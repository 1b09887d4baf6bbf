#pragma once
// The program's state, alive for the whole run. Screens read and write it; the pure
// logic gets it handed in as plain arguments.
#include <atomic>
#include <cstdint>

#include "hexview/hex_lines.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"
#include "tileview/tile_decode.h"

constexpr int SEARCH_TEXT_SIZE = 256;
constexpr int SEARCH_TEXT_TYPED_MAX = 64; // what the edit field lets the user type

extern RomImage rom;                        // rom.data, rom.size (0: no file loaded)
extern char rom_path[ROM_PATH_SIZE];        // the file most recently chosen or restored
extern char search_text[SEARCH_TEXT_SIZE];  // "Sword" at start
extern MatchTable search_results;           // the result list's records
extern HexBases hex_bases;                  // what the hex view decodes with
extern uint32_t view_offset;                // first byte the tile view shows
extern TileFormat tile_format;              // bpp, family, order, tile size

// Set from the window's close button (another thread) or a request to end by signal; an open
// alert or file selector then closes as Esc would, and every screen after it. Lock-free, so a
// signal handler may set it.
extern std::atomic<bool> close_requested;

inline RomView current_rom() { return rom_view(rom); }
