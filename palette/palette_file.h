#pragma once
// Palette files, as image editors and other graphics tools write them: JASC-PAL (text),
// GIMP .gpl (text), Adobe .act (768 bytes of RGB triples, optionally a 2-byte big-endian
// count and a 2-byte transparent index), and raw (768 bytes of RGB triples). The kind is
// told from the contents, not from the name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "palette/palette.h"

// Larger files are refused before they are read.
constexpr size_t MAX_PALETTE_FILE_BYTES = 1 << 20;

// False, with *palette unchanged and a message naming the line or the size in *error, for
// anything that is not one of the four kinds or holds no colour, more than 256, or a
// component above 255.
bool parse_palette_file(const uint8_t* bytes, size_t size, Palette* palette, std::string* error);

// The file at path through read_whole_file, then parse_palette_file.
bool load_palette_file(const std::string& path, Palette* palette, std::string* error);
