#include "ui/display.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

bool set_screen_mode(int width, int height) {
    // A window under X11 stands in for the full-screen linear 256-colour mode.
    set_color_depth(8);
    return set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) == 0;
}

bool switch_screen_mode(int width, int height) {
    const int old_width = SCREEN_W, old_height = SCREEN_H;
    const int x = mouse_x, y = mouse_y;
    if (!set_screen_mode(width, height)) return false;
    if (old_width > 0 && old_height > 0)
        position_mouse(x * width / old_width, y * height / old_height);
    return true;
}

void fail_screen_mode(int width, int height) {
    if (system_driver && system_driver->id != SYSTEM_NONE) set_gfx_mode(GFX_TEXT, 80, 40, 0, 0);
    printf("Unable to open %dx%dx8bpp VESA2L screen\n", width, height);
    // The library's reason, when it gave one, for whoever has to find out why.
    if (allegro_error[0]) fprintf(stderr, "%s\n", allegro_error);
    fflush(stdout);
    exit(1);
}
