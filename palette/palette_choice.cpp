/*
 * Turns a PaletteChoice into the colours for one tile depth. The sub-palette index is checked
 * against subpalette_count first. The source colours are then picked from the view palette,
 * grey_palette, colour words in the ROM, or a palette file. select_subpalette narrows them to the
 * chosen part, and on any failure *palette is not written.
 */
#include "palette/palette_choice.h"

#include <cstdio>

#include "palette/palette_file.h"

bool build_palette(const PaletteChoice& choice, int bpp, const uint8_t* rom, size_t rom_size,
                   const Palette& view, Palette* palette, std::string* error) {
    const int sub_palettes = subpalette_count(bpp);
    if (choice.subpalette < 0 || choice.subpalette >= sub_palettes) {
        *error = "sub-palette " + std::to_string(choice.subpalette) + ": tiles of " +
                 std::to_string(bpp) + " bits per pixel have sub-palettes 0 to " +
                 std::to_string(sub_palettes - 1);
        return false;
    }
    Palette source = view;
    switch (choice.source) {
    case PALETTE_SOURCE_VIEW:
    // The count marker is not a real source, so it falls back to the view palette like the
    // default.
    case PALETTE_SOURCE_COUNT:
        break;
    case PALETTE_SOURCE_GREY:
        source = grey_palette(bpp);
        break;
    case PALETTE_SOURCE_ROM:
        // An offset equal to rom_size is refused too, since no colour word can start there.
        if (choice.rom_offset >= rom_size) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "the palette offset 0x%llX is past the end of the image (0x%llX bytes)",
                          static_cast<unsigned long long>(choice.rom_offset),
                          static_cast<unsigned long long>(rom_size));
            *error = text;
            return false;
        }
        source = rom_palette(rom, rom_size, choice.rom_offset, choice.rom_kind);
        break;
    case PALETTE_SOURCE_FILE:
        if (!load_palette_file(choice.file, &source, error)) {
            *error = choice.file + ": " + *error;
            return false;
        }
        break;
    }
    *palette = select_subpalette(source, bpp, choice.subpalette);
    return true;
}
