/*
 * Builds the tile view's display palette and its value-to-index map from a chosen palette, names
 * and cycles the palette sources, and reads and writes the choice in the options file.
 * tile_view_colours starts from build_tile_palette and then lays the chosen colours over it, so
 * the interface colours keep their indices. palette_choice_from_options and store_palette_choice
 * share the tileview.* keys. Every number store_palette_choice writes is in a form
 * read_stored_number accepts, so a stored choice reads back.
 */
#include "tileview/tile_view_palette.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "ui/palette.h"
#include "tileview/tile_navigation.h"

namespace {

// Example: with 4 bits per pixel, values 0..15 use indices 32..47.
constexpr int FIRST_CHOSEN_INDEX = 32; // where values below 8 bits per pixel are drawn

bool is_interface_index(int index) {
    for (const PaletteEntry& entry : UI_COLOURS)
        if (entry.index == index) return true;
    return false;
}

// Squared distance of two 8-bit colours. It is only compared, so no root is taken: (0,0,0) and
// (3,4,0) give 25.
int distance(const uint8_t a[3], const uint8_t b[3]) {
    int sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += (a[c] - b[c]) * (a[c] - b[c]);
    return sum;
}

// clang-format off
struct PaletteSourceRow {
    const char* name;     // shown in the panel
    const char* key_word; // the value of tileview.palette
};
const PaletteSourceRow PALETTE_SOURCES[PALETTE_SOURCE_COUNT] = {
    // name    key_word
    {"Ramp",   "ramp"}, // PALETTE_SOURCE_VIEW
    {"Grey",   "grey"}, // PALETTE_SOURCE_GREY
    {"ROM",    "rom"},  // PALETTE_SOURCE_ROM
    {"File",   "file"}, // PALETTE_SOURCE_FILE
};
// clang-format on

const char* const KEY_SOURCE = "tileview.palette";
const char* const KEY_OFFSET = "tileview.palette_offset";
const char* const KEY_KIND = "tileview.palette_kind";
const char* const KEY_FILE = "tileview.palette_file";
const char* const KEY_SUBPALETTE = "tileview.subpalette";

// Hex digits after "0x", or decimal digits; nothing else.
bool read_stored_number(const std::string& text, uint64_t* value) {
    // "0x" on its own is not taken as hex, because the size must exceed 2; it then fails as
    // decimal on the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Sixteen digits fit in 64 bits in either base, so strtoull cannot overflow here. Example:
    // "0x1F" reads as 31.
    if (digits.empty() || digits.size() > 16) return false;
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    *value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    return true;
}

} // namespace

void tile_view_colours(const Palette* colours, int bpp, TileViewColours* out) {
    build_tile_palette(out->display);
    for (int v = 0; v < 256; ++v)
        out->index_of_value[v] = uint8_t(v);
    // A null palette leaves the ramp and the identity map.
    if (!colours) return;
    if (bpp < 8) {
        for (int v = 0; v < (1 << bpp); ++v) {
            const int index = FIRST_CHOSEN_INDEX + v;
            for (int c = 0; c < 3; ++c)
                out->display[index][c] = uint8_t(colours->rgb[v][c] >> 2);
            out->index_of_value[v] = uint8_t(index);
        }
        return;
    }
    // At 8 bits the interface indices keep their own colours, and every other index takes the
    // palette's colour for that value.
    for (int v = 0; v < 256; ++v)
        if (!is_interface_index(v))
            for (int c = 0; c < 3; ++c)
                out->display[v][c] = uint8_t(colours->rgb[v][c] >> 2);
    for (const PaletteEntry& entry : UI_COLOURS) {
        int best = -1;
        for (int v = 0; v < 256; ++v) {
            if (is_interface_index(v)) continue;
            // The comparison uses the palette's colour at the interface index, not the display's.
            // The strict less-than keeps the lowest value among colours that are equally near.
            if (best < 0 || distance(colours->rgb[v], colours->rgb[entry.index]) <
                                distance(colours->rgb[best], colours->rgb[entry.index]))
                best = v;
        }
        out->index_of_value[entry.index] = uint8_t(best);
    }
}

const char* palette_source_name(PaletteSource source) {
    // A source outside the table gives an empty name.
    return source >= 0 && source < PALETTE_SOURCE_COUNT ? PALETTE_SOURCES[source].name : "";
}

PaletteSource next_palette_source(PaletteSource current, bool rom_ready, bool file_ready) {
    PaletteSource next = current;
    // Steps on until it finds a source that is neither the ROM palette without an offset nor the
    // file without a file.
    do {
        next = PaletteSource((next + 1) % PALETTE_SOURCE_COUNT);
    } while ((next == PALETTE_SOURCE_ROM && !rom_ready) ||
             (next == PALETTE_SOURCE_FILE && !file_ready));
    return next;
}

PaletteChoice palette_choice_from_options(const OptionsFile& options, bool* rom_ready,
                                          bool* file_ready) {
    PaletteChoice choice;
    uint64_t number = 0;
    *rom_ready = false;
    // An offset that cannot be read leaves rom_ready false, so a stored ROM source falls back
    // below.
    if (const std::string* offset = find_option(options, KEY_OFFSET)) {
        if (read_stored_number(*offset, &number)) {
            choice.rom_offset = number;
            *rom_ready = true;
        }
    }
    // Any kind other than "genesis", "bgr15" included, leaves the kind at its default.
    if (option_or(options, KEY_KIND, "") == "genesis") choice.rom_kind = ROM_PALETTE_GENESIS;
    choice.file = option_or(options, KEY_FILE, "");
    *file_ready = !choice.file.empty();
    if (const std::string* sub = find_option(options, KEY_SUBPALETTE))
        if (read_stored_number(*sub, &number) && number < 128) choice.subpalette = int(number);
    const std::string source = option_or(options, KEY_SOURCE, "");
    for (int s = 0; s < PALETTE_SOURCE_COUNT; ++s)
        if (source == PALETTE_SOURCES[s].key_word) choice.source = PaletteSource(s);
    // A ROM or file source that is not ready falls back to the ramp; next_palette_source would not
    // pick such a source either.
    if ((choice.source == PALETTE_SOURCE_ROM && !*rom_ready) ||
        (choice.source == PALETTE_SOURCE_FILE && !*file_ready))
        choice.source = PALETTE_SOURCE_VIEW;
    return choice;
}

void store_palette_choice(const PaletteChoice& choice, bool rom_ready, bool file_ready,
                          OptionsFile* options) {
    set_option(options, KEY_SOURCE, PALETTE_SOURCES[choice.source].key_word);
    if (rom_ready) {
        char offset[24];
        // Written in hex with 0x, the form read_stored_number reads back; offset 4096 is stored as
        // "0x1000".
        std::snprintf(offset, sizeof offset, "0x%llX",
                      static_cast<unsigned long long>(choice.rom_offset));
        set_option(options, KEY_OFFSET, offset);
    } else {
        // Without this removal, a stale offset would make the ROM source ready on the next read.
        remove_option(options, KEY_OFFSET);
    }
    set_option(options, KEY_KIND, choice.rom_kind == ROM_PALETTE_GENESIS ? "genesis" : "bgr15");
    // The file key is removed when no file is ready or when set_option returns false.
    if (!file_ready || !set_option(options, KEY_FILE, choice.file))
        remove_option(options, KEY_FILE);
    // Written in decimal, which read_stored_number's decimal branch reads back.
    set_option(options, KEY_SUBPALETTE, std::to_string(choice.subpalette));
}
