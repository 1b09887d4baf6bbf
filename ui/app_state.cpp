/*
 * Defines the shared state at its starting values: no ROM loaded, "Sword" as the search text, all
 * three bases NO_BASE, and offset 0.
 */
#include "ui/app_state.h"

RomImage rom = {nullptr, 0, 0};
char rom_path[ROM_PATH_SIZE];
char search_text[SEARCH_TEXT_SIZE] = "Sword";
MatchTable search_results;
HexBases hex_bases = {NO_BASE, NO_BASE, NO_BASE};
uint32_t view_offset = 0;
TileFormat tile_format = TILE_FORMAT_AT_START;
std::atomic<bool> close_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
