#pragma once
// Writer of Allegro data files (the uncompressed format that load_datafile reads).
#include <cstdint>
#include <vector>

constexpr int DATAFILE_PALETTE_SIZE = 256;

// The bytes of a data file with two objects: 0, an 8-bit bitmap named "BACKGROUND" of
// width x height palette indices (pixels row by row, width and height 1..32767), and 1,
// its palette named "BACKGROUND_PAL" (red, green, blue per entry, 6-bit components 0..63).
std::vector<uint8_t> build_picture_datafile(const uint8_t* pixels, int width, int height,
                                            const uint8_t palette[DATAFILE_PALETTE_SIZE][3]);
