// Brings Allegro up without a display (enough to load data files and draw into memory
// bitmaps), then runs the tests.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    set_uformat(U_ASCII); // codes 128..255 are single characters, not UTF-8 sequences
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::printf("install_allegro failed: %s\n", allegro_error);
        return 1;
    }
    return RUN_ALL_TESTS();
}
