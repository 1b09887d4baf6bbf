/*
 * Lays out the hub as an Allegro dialog table whose rows must stay in the order of MainDialogRow,
 * which the static_assert after the table checks by count. The search field and the path line show
 * the shared search_text and rom_path buffers through dp, and the result list draws its lines
 * through match_list_getter. The "Vandre&l" and "&Hex View" buttons go through button_action with
 * a callback, and Enter in the search field runs the same search. Both callbacks work on the
 * result list's row in the table itself, resetting or reading its d1 and d2.
 */
#include "app/main_screen.h"

#include "hexview/hex_screen.h"
#include "rom/rom_screen.h"
#include "search/search_screen.h"
#include "tileview/tile_screen.h"
#include "ui/app_state.h"
#include "ui/clock.h"
#include "ui/gui.h"
#include "ui/list.h"
#include "ui/palette.h"

// Declared ahead because the table below names these procedures before their bodies.
static int search_field_proc(int msg, DIALOG* d, int c);
static int search_proc(int msg, DIALOG* d, int c);
static int hex_view_proc(int msg, DIALOG* d, int c);

// Not const, because a DIALOG's dp is a plain void pointer.
static char column_heading[] =
    " Offset        Hex Data          Ascii Text   Rel.Offsets   Rel.Text";
// sizeof counts the closing NUL, hence the minus one; a heading of any other length stops the
// build.
static_assert(sizeof column_heading - 1 == 68, "the heading spans the list's columns");

// clang-format off
DIALOG main_dialog[] = {
    // proc               x    y    w    h    fg               bg               key  flags   d1                     d2 dp                  dp2   dp3
    {d_clear_proc,        0,   0,   192, 172, UI_WHITE,        UI_DARK_RED,     0,   0,      0,                     0, NULL,               NULL, NULL},
    {d_text_proc,         8,   80,  624, 8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, column_heading,     NULL, NULL},
    {list_proc,           8,   90,  624, 206, UI_WHITE,        UI_BLACK,        0,   0,      0,                     0, (void*)match_list_getter, NULL, NULL},
    {d_text_proc,         8,   360, 88,  8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, (void*)"SearchText:", NULL, NULL},
    {search_field_proc,   112, 360, 128, 48,  UI_WHITE,        UI_BLACK,        0,   0,      SEARCH_TEXT_TYPED_MAX, 0, search_text,        NULL, NULL},
    {d_text_proc,         8,   380, 88,  8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, (void*)"LoadedFile:", NULL, NULL},
    {path_text_proc,      112, 380, 320, 8,   UI_LIGHT_YELLOW, UI_DARK_RED,     0,   0,      0,                     0, rom_path,           NULL, NULL},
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

// "Vandre&l": after a search the list shows its first line at the top, selected, whatever was
// selected and scrolled to before.
static void search_and_show_first() {
    // The search runs first, so the reset below applies to the new results.
    search_loaded_rom();
    // A reference, so the writes change the row that the dialog itself reads.
    DIALOG& list = main_dialog[MAIN_RESULT_LIST];
    // d1 is the selected line; 0 selects the first result.
    list.d1 = 0;
    // d2 is the line shown at the top; 0 scrolls back to the start.
    list.d2 = 0;
}

static int search_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, search_and_show_first);
}

// The library's edit field, where Enter runs the search as "Vandre&l" does.
static int search_field_proc(int msg, DIALOG* d, int c) {
    // In MSG_CHAR the high byte of c holds the scancode, so both the main Enter key and the keypad
    // Enter are caught.
    if (msg == MSG_CHAR && ((c >> 8) == KEY_ENTER || (c >> 8) == KEY_ENTER_PAD)) {
        search_and_show_first();
        // D_USED_CHAR keeps the key from being handled again, and D_REDRAW repaints the screen
        // with the new results.
        return D_REDRAW | D_USED_CHAR;
    }
    // Every other message, typing included, is left to the library, which edits search_text up to
    // d1 characters.
    return d_edit_proc(msg, d, c);
}

// "&Hex View": the hex view opened at the selected result.
static void open_hex_view_of_selection() { open_hex_view(main_dialog[MAIN_RESULT_LIST].d1); }

// The list's selected line index goes to open_hex_view as the result to open at.
static int hex_view_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, open_hex_view_of_selection);
}
