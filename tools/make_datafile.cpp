// Writes the resource data file Mornu.dat: the background picture and its palette.
// Usage: make_datafile OUTPUT_PATH
#include "data/background.h"
#include "tools/datafile_writer.h"

#include <cstdio>

// These arrays have static storage, so they start zeroed; draw_background fills them before they
// are written out.
static uint8_t pixels[BACKGROUND_HEIGHT][BACKGROUND_WIDTH];
static uint8_t palette[BACKGROUND_COLOURS][3];

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_PATH\n", argv[0]);
        return 2;
    }
    draw_background(pixels, palette);
    const std::vector<uint8_t> bytes =
        build_picture_datafile(&pixels[0][0], BACKGROUND_WIDTH, BACKGROUND_HEIGHT, palette);

    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed write or a failed close deletes the partial file and exits with 1. Wrong usage
    // exits with 2.
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
