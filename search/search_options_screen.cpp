/*
 * Runs the search options dialog over the global search_options. load_search_options fills those
 * options from the options file. edit_search_options copies them into the dialog's rows and runs
 * the dialog; on OK it copies the rows back and rewrites the file. While the dialog is open, the
 * Choose and Clear buttons edit the class path in a static buffer and refresh the row showing it.
 * A UnitWidth or KanaOrder value is used directly as its radio row's offset from the first row of
 * its group, in both directions.
 */
#include "search/search_options_screen.h"

#include <cstring>
#include <string>

#include "options/options_file.h"
#include "ui/app_state.h"
#include "ui/gui.h"
#include "ui/palette.h"

// The class file's path as the dialog shows it: its end, or "(none)".
static char classes_shown[40] = "(none)";
// Holds the path only while the dialog is open; search_options takes it on OK alone, and the next
// opening refills it, so an edit followed by Cancel is dropped.
static char classes_path[ROM_PATH_SIZE];

static void show_classes_path() {
    // room is 39 characters; a longer path shows as "..." plus its last 36 characters, so a
    // 100-character path keeps its characters 64 to 99 and still fits with the terminator.
    const size_t room = sizeof classes_shown - 1;
    const size_t length = std::strlen(classes_path);
    if (length == 0) {
        std::strcpy(classes_shown, "(none)");
    } else if (length <= room) {
        std::strcpy(classes_shown, classes_path);
    } else {
        std::strcpy(classes_shown, "...");
        std::strcat(classes_shown, classes_path + length - (room - 3));
    }
}

// Declared ahead because the dialog table below names them.
static int choose_classes_proc(int msg, DIALOG* d, int c);
static int clear_classes_proc(int msg, DIALOG* d, int c);

// The enumerators follow the order of options_dialog's rows, so each one is its row's index; the
// static_assert after the table checks the count.
enum OptionsDialogRow {
    OPTIONS_FRAME,
    OPTIONS_TITLE,
    OPTIONS_WIDTH_LABEL,
    OPTIONS_WIDTH_8,
    OPTIONS_WIDTH_16LE,
    OPTIONS_WIDTH_16BE,
    OPTIONS_KANA_LABEL,
    OPTIONS_KANA_NONE,
    OPTIONS_KANA_GOJUON,
    OPTIONS_KANA_JIS,
    OPTIONS_CLASSES_LABEL,
    OPTIONS_CLASSES_PATH,
    OPTIONS_CHOOSE,
    OPTIONS_CLEAR,
    OPTIONS_NUMBERS,
    OPTIONS_OK,
    OPTIONS_CANCEL,
    OPTIONS_IDLE,
    OPTIONS_END
};

// clang-format off
static DIALOG options_dialog[] = {
    // proc               x    y    w    h    fg               bg        key flags   d1 d2 dp                          dp2   dp3
    {d_box_proc,          160, 120, 320, 200, UI_WHITE,        UI_BLACK, 0,  0,      0, 0, NULL,                       NULL, NULL},
    {d_text_proc,         168, 128, 304, 8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0, 0, (void*)"Search options",    NULL, NULL},
    {d_text_proc,         168, 148, 96,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0, 0, (void*)"Width:",            NULL, NULL},
    {d_radio_proc,        176, 160, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      1, 1, (void*)"8-bit",             NULL, NULL},
    {d_radio_proc,        176, 172, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      1, 1, (void*)"16-bit LE",         NULL, NULL},
    {d_radio_proc,        176, 184, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      1, 1, (void*)"16-bit BE",         NULL, NULL},
    {d_text_proc,         320, 148, 96,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0, 0, (void*)"Kana:",             NULL, NULL},
    {d_radio_proc,        328, 160, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      2, 1, (void*)"None",              NULL, NULL},
    {d_radio_proc,        328, 172, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      2, 1, (void*)"Gojuon",            NULL, NULL},
    {d_radio_proc,        328, 184, 112, 10,  UI_WHITE,        UI_BLACK, 0,  0,      2, 1, (void*)"JIS",               NULL, NULL},
    {d_text_proc,         168, 208, 72,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0, 0, (void*)"Classes:",          NULL, NULL},
    {d_text_proc,         240, 208, 232, 8,   UI_WHITE,        UI_BLACK, 0,  0,      0, 0, classes_shown,              NULL, NULL},
    {choose_classes_proc, 176, 224, 88,  16,  UI_WHITE,        UI_BLACK, 'c', D_EXIT, 0, 0, (void*)"&Choose...",       NULL, NULL},
    {clear_classes_proc,  272, 224, 64,  16,  UI_WHITE,        UI_BLACK, 'r', D_EXIT, 0, 0, (void*)"Clea&r",           NULL, NULL},
    {d_check_proc,        176, 252, 200, 10,  UI_WHITE,        UI_BLACK, 'n', 0,      0, 0, (void*)"&Numbers (10 20 35)", NULL, NULL},
    {d_button_proc,       176, 292, 64,  16,  UI_WHITE,        UI_BLACK, 0,  D_EXIT, 0, 0, (void*)"OK",                NULL, NULL},
    {d_button_proc,       256, 292, 64,  16,  UI_WHITE,        UI_BLACK, 0,  D_EXIT, 0, 0, (void*)"Cancel",            NULL, NULL},
    IDLE_ROW,
    {NULL,                0,   0,   0,   0,   0,               0,        0,  0,      0, 0, NULL,                       NULL, NULL},
};
// clang-format on
static_assert(sizeof options_dialog / sizeof options_dialog[0] == OPTIONS_END + 1,
              "one row per object");

// file_select_ex edits chosen in place, starting from "./" when no path is set; if the selection
// is not confirmed, classes_path keeps its old value.
static void choose_classes() {
    char chosen[ROM_PATH_SIZE];
    std::strcpy(chosen, classes_path[0] ? classes_path : "./");
    if (!file_select_ex("Select a class file", chosen, NULL, sizeof chosen, 0, 0)) return;
    std::strcpy(classes_path, chosen);
    show_classes_path();
}

static void clear_classes() {
    classes_path[0] = '\0';
    show_classes_path();
}

static int choose_classes_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, choose_classes);
}
static int clear_classes_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, clear_classes);
}

// Sets D_SELECTED on exactly one row of a radio group and clears it on the others.
static void select_only(int first_row, int count, int chosen) {
    for (int i = 0; i < count; i++) {
        if (i == chosen)
            options_dialog[first_row + i].flags |= D_SELECTED;
        else
            options_dialog[first_row + i].flags &= ~D_SELECTED;
    }
}

static int selected_of(int first_row, int count) {
    for (int i = 0; i < count; i++)
        if (options_dialog[first_row + i].flags & D_SELECTED) return i;
    // A group with nothing selected reads as its first choice, that is 8-bit or None.
    return 0;
}

void load_search_options() {
    search_options = search_options_from(read_options_file(OPTIONS_FILE_NAME));
}

// The dialog shows the options in force; OK keeps the choices and writes them into the
// options file beside the other subsystems' keys, Cancel and Esc change nothing.
static void edit_search_options() {
    // The static table keeps its flags from the last run, so every opening sets them again from
    // the options in force.
    select_only(OPTIONS_WIDTH_8, 3, int(search_options.units));
    select_only(OPTIONS_KANA_NONE, 3, int(search_options.kana));
    std::strncpy(classes_path, search_options.classes_path.c_str(), sizeof classes_path - 1);
    // strncpy leaves no terminator when the path fills the buffer, so the last byte is set by
    // hand.
    classes_path[sizeof classes_path - 1] = '\0';
    show_classes_path();
    if (search_options.numbers)
        options_dialog[OPTIONS_NUMBERS].flags |= D_SELECTED;
    else
        options_dialog[OPTIONS_NUMBERS].flags &= ~D_SELECTED;

    // Any exit other than the OK row leaves both search_options and the file unchanged.
    if (do_dialog(options_dialog, OPTIONS_OK) != OPTIONS_OK) return;
    search_options.units = UnitWidth(selected_of(OPTIONS_WIDTH_8, 3));
    search_options.kana = KanaOrder(selected_of(OPTIONS_KANA_NONE, 3));
    search_options.classes_path = classes_path;
    // Any nonzero flag test converts to true.
    search_options.numbers = options_dialog[OPTIONS_NUMBERS].flags & D_SELECTED;

    // Reading the file just before writing keeps whatever other keys it holds at this moment; only
    // the search keys are replaced.
    OptionsFile file = read_options_file(OPTIONS_FILE_NAME);
    store_search_options(search_options, &file);
    std::string error;
    // If the write fails, the new options stay in force in memory and are only lost at the next
    // load.
    if (!write_options_file(OPTIONS_FILE_NAME, file, &error))
        show_message("Options not saved:", error.c_str(), "", "OK");
}

// The proc for a button row in another dialog; it hands edit_search_options to button_action, as
// the Choose and Clear rows do with their own actions.
int search_options_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, edit_search_options);
}
