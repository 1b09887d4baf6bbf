#include "app/main_screen.h"

#include <cstring>
#include <ctime>

#include "app/app_state.h"
#include "app/gui.h"
#include "app/palette.h"
#include "app/title_line.h"
#include "hexview/hex_screen.h"
#include "rom/rom_screen.h"
#include "search/search_screen.h"
#include "tileview/tile_screen.h"

static char column_heading[] =
    " Offset        Hex Data          Ascii Text   Rel.Offsets   Rel.Text";
static_assert(sizeof column_heading - 1 == 68, "the heading spans the list's columns");

// clang-format off
DIALOG main_dialog[] = {
    // proc               x    y    w    h    fg               bg               key  flags   d1                     d2 dp                  dp2   dp3
    {d_clear_proc,        0,   0,   192, 172, UI_WHITE,        UI_DARK_RED,     0,   0,      0,                     0, NULL,               NULL, NULL},
    {d_text_proc,         8,   80,  624, 8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, column_heading,     NULL, NULL},
    {d_list_proc,         8,   90,  624, 206, UI_WHITE,        UI_BLACK,        0,   0,      0,                     0, (void*)match_list_getter, NULL, NULL},
    {d_text_proc,         8,   360, 88,  8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, (void*)"SearchText:", NULL, NULL},
    {d_edit_proc,         112, 360, 128, 48,  UI_WHITE,        UI_BLACK,        0,   0,      SEARCH_TEXT_TYPED_MAX, 0, search_text,        NULL, NULL},
    {d_text_proc,         8,   380, 88,  8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, (void*)"LoadedFile:", NULL, NULL},
    {d_text_proc,         112, 380, 320, 8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, rom_path,           NULL, NULL},
    {clock_proc,          192, 64,  64,  64,  UI_WHITE,        UI_BLACK,        0,   0,      0,                     0, NULL,               NULL, NULL},
    {change_file_proc,    8,   400, 120, 16,  UI_WHITE,        UI_BLACK,        'f', D_EXIT, 0,                     0, (void*)"Change &File", NULL, NULL},
    {search_proc,         8,   420, 72,  16,  UI_WHITE,        UI_BLACK,        'l', D_EXIT, 0,                     0, (void*)"Vandre&l",  NULL, NULL},
    {hex_view_proc,       160, 420, 72,  16,  UI_WHITE,        UI_BLACK,        'h', D_EXIT, 0,                     0, (void*)"&Hex View", NULL, NULL},
    {gfx_view_proc,       240, 420, 72,  16,  UI_WHITE,        UI_BLACK,        'g', D_EXIT, 0,                     0, (void*)"&Gfx View", NULL, NULL},
    {d_button_proc,       8,   440, 48,  16,  UI_WHITE,        UI_BLACK,        0,   D_EXIT, 0,                     0, (void*)"Exit",      NULL, NULL},
    IDLE_ROW,
    {NULL,                0,   0,   0,   0,   0,               0,               0,   0,      0,                     0, NULL,               NULL, NULL},
};
// clang-format on
static_assert(sizeof main_dialog / sizeof main_dialog[0] == MAIN_END + 1, "one row per object");

// The time the title line shows; one record for every screen that has the clock.
static struct tm clock_shown;

static struct tm local_time_now() {
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    return local;
}

int clock_proc(int msg, DIALOG* d, int c) {
    (void)c;
    switch (msg) {
    case MSG_START: clock_shown = local_time_now(); break;
    case MSG_IDLE: {
        struct tm now = local_time_now();
        if (now.tm_sec == clock_shown.tm_sec && now.tm_min == clock_shown.tm_min &&
            now.tm_hour == clock_shown.tm_hour)
            break;
        clock_shown = now;
        // The pointer is drawn into the screen: lift it so the new text does not cut it.
        show_mouse(NULL);
        d->proc(MSG_DRAW, d, 0);
        show_mouse(screen);
        break;
    }
    case MSG_DRAW: {
        char line[128];
        format_title_line(line, sizeof line, clock_shown.tm_hour, clock_shown.tm_min,
                          clock_shown.tm_sec);
        textout_ex(screen, font, line, 0, 0, UI_LIGHT_YELLOW, UI_RED);
        break;
    }
    }
    return D_O_K;
}
