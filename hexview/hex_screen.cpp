#include "hexview/hex_screen.h"

#include "ui/app_state.h"
#include "ui/clock.h"
#include "ui/gui.h"
#include "ui/list.h"
#include "ui/palette.h"

static char hex_column_titles[] =
    " Offset                      Hex Data                      Relative Text";
static_assert(sizeof hex_column_titles - 1 == 72, "the titles span the list's columns");

enum HexDialogRow { HEX_CLEAR, HEX_TITLES, HEX_LIST, HEX_FILE_LABEL, HEX_FILE_PATH, HEX_CLOCK,
                    HEX_BACK, HEX_IDLE, HEX_END };

// clang-format off
static DIALOG hex_dialog[] = {
    // proc            x    y    w    h    fg               bg           key  flags   d1 d2 dp                      dp2   dp3
    {d_clear_proc,     0,   0,   192, 172, UI_WHITE,        UI_DARK_RED, 0,   0,      0, 0, NULL,                   NULL, NULL},
    {d_text_proc,      8,   80,  624, 8,   UI_LIGHT_YELLOW, UI_DARK_RED, 0,   0,      0, 0, hex_column_titles,      NULL, NULL},
    {list_proc,        8,   90,  624, 206, UI_WHITE,        UI_BLACK,    0,   0,      0, 0, (void*)hex_list_getter, NULL, NULL},
    {d_text_proc,      8,   380, 88,  8,   UI_LIGHT_YELLOW, UI_DARK_RED, 0,   0,      0, 0, (void*)"LoadedFile:",   NULL, NULL},
    {path_text_proc,   112, 380, 320, 8,   UI_LIGHT_YELLOW, UI_DARK_RED, 0,   0,      0, 0, rom_path,               NULL, NULL},
    {clock_proc,       192, 64,  64,  64,  UI_WHITE,        UI_BLACK,    0,   0,      0, 0, NULL,                   NULL, NULL},
    {back_button_proc, 8,   440, 48,  16,  UI_WHITE,        UI_BLACK,    'b', D_EXIT, 0, 0, (void*)"&Back",         NULL, NULL},
    IDLE_ROW,
    {NULL,             0,   0,   0,   0,   0,               0,           0,   0,      0, 0, NULL,                   NULL, NULL},
};
// clang-format on
static_assert(sizeof hex_dialog / sizeof hex_dialog[0] == HEX_END + 1, "one row per object");

const char* hex_list_getter(int index, int* list_size) {
    static char hex_line[HEX_LINE_SIZE];
    if (list_size) *list_size = hex_line_count(rom.size);
    if (index < 0) return NULL;
    format_hex_line(hex_line, sizeof hex_line, current_rom(), uint32_t(index), hex_bases);
    return hex_line;
}

void open_hex_view(int selected_result) {
    HexOpening opening = hex_opening(search_results, selected_result);
    hex_bases = opening.bases;
    hex_dialog[HEX_LIST].d1 = opening.selected_line;
    if (!opening.has_result) show_warning("No Result Selected or", "no file loaded.");
    do_dialog(hex_dialog, HEX_LIST); // the first arrow key moves the selection
}
