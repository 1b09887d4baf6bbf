// make_walk_rom FILE: writes the small NES image of README's example session.
#include <cstdio>
#include <fstream>

#include "tests/cli/walk_rom.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make_walk_rom FILE\n");
        return 2;
    }
    const std::string rom = walk_rom::image();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(rom.data(), std::streamsize(rom.size()));
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
