#include "tileview/mode_screen.h"

#include "tileview/tile_format.h"
#include "ui/app_state.h"
#include "ui/gui.h"
#include "ui/palette.h"

// The radio buttons' labels and groups come from MODE_CHOICES, row for row; their widths and
// which of them are selected are set at each opening (choose_mode). The extra layouts stand in
// a second column under the order, in the depth group; the frame is 20 pixels taller than the
// first column needs, to hold them.
// clang-format off
static DIALOG mode_dialog[] = {
    // proc            x    y    w    h    fg        bg        key  flags   d1 d2 dp              dp2   dp3
    {d_box_proc,       72,  24,  240, 212, UI_WHITE, UI_BLACK, 0,   D_EXIT, 0, 0, NULL,           NULL, NULL},
    {d_radio_proc,     80,  40,  64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  50,  64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  60,  64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  70,  64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  90,  64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  100, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  110, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  120, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  140, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      1, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  150, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      1, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  160, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      1, 1, NULL,           NULL, NULL},
    {d_radio_proc,     80,  170, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      1, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 140, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      2, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 150, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      2, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 170, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 180, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 190, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 200, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {d_radio_proc,     160, 210, 64,  10,  UI_WHITE, UI_BLACK, 0,   0,      0, 1, NULL,           NULL, NULL},
    {back_button_proc, 80,  190, 48,  16,  UI_WHITE, UI_BLACK, 'b', D_EXIT, 0, 0, (void*)"&Back", NULL, NULL},
    IDLE_ROW,
    {NULL,             0,   0,   0,   0,   0,        0,        0,   0,      0, 0, NULL,           NULL, NULL},
};
// clang-format on
static const int FIRST_CHOICE_ROW = 1;
static_assert(sizeof mode_dialog / sizeof mode_dialog[0] == FIRST_CHOICE_ROW + MODE_CHOICE_COUNT + 3,
              "frame, one radio button per choice, Back, idle row, end");

// The library draws a radio button's label behind its box, past the object's width when the
// label is long; the button takes clicks on both, and on the width it was given.
static const int RADIO_BUTTON_MIN_WIDTH = 64;

static int radio_button_width(const DIALOG& button) {
    const int label_end =
        button.h - 1 + text_height(font) + text_length(font, static_cast<const char*>(button.dp));
    return MAX(RADIO_BUTTON_MIN_WIDTH, label_end);
}

// Opens on the format in use, so that closing the dialog untouched changes nothing.
static void choose_mode() {
    bool in_use[MODE_CHOICE_COUNT];
    mode_choices_of(tile_format, in_use);
    for (int i = 0; i < MODE_CHOICE_COUNT; i++) {
        DIALOG& button = mode_dialog[FIRST_CHOICE_ROW + i];
        button.dp = (void*)MODE_CHOICES[i].label;
        button.w = radio_button_width(button);
        button.flags = in_use[i] ? button.flags | D_SELECTED : button.flags & ~D_SELECTED;
    }
    do_dialog(mode_dialog, -1);
    bool selected[MODE_CHOICE_COUNT];
    for (int i = 0; i < MODE_CHOICE_COUNT; i++)
        selected[i] = mode_dialog[FIRST_CHOICE_ROW + i].flags & D_SELECTED;
    tile_format = apply_mode_choices(tile_format, selected);
}

int mode_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, choose_mode); }
