/*
 * Runs the "Hex View" dialog, whose list shows the loaded image through hex_list_getter. The text
 * column of each line is decoded either by the bases of a search result or by a table file that
 * the Table button loads. The shared state is the mutable title buffer, the loaded table and the
 * flag that picks between the two line formats. show_table switches the flag and the titles
 * together.
 */
#include "hexview/hex_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "hexview/hex_table_line.h"
#include "options/options_file.h"
#include "text/text_table.h"
#include "ui/app_state.h"
#include "ui/clock.h"
#include "ui/gui.h"
#include "ui/list.h"
#include "ui/palette.h"

// The titles row shows this buffer directly, so changing the titles means copying new text into
// it, not repointing the row.
static char hex_column_titles[] =
    " Offset                      Hex Data                      Relative Text";
static_assert(sizeof hex_column_titles - 1 == 72, "the titles span the list's columns");
// The same titles while a table file decodes the text column.
static const char TABLE_TITLES[] =
    " Offset                      Hex Data                      Table Text   ";
// Both title texts are copied into hex_column_titles with the full size, terminator included, so
// their lengths must stay equal.
static_assert(sizeof TABLE_TITLES == sizeof hex_column_titles, "both titles fit one buffer");
static const char RELATIVE_TITLES[] =
    " Offset                      Hex Data                      Relative Text";

static int hex_table_proc(int msg, DIALOG* d, int c);

// These are indices into hex_dialog, row for row. The static_assert below checks only the count,
// so reordering the rows needs the same change here.
enum HexDialogRow {
    HEX_CLEAR,
    HEX_TITLES,
    HEX_LIST,
    HEX_FILE_LABEL,
    HEX_FILE_PATH,
    HEX_CLOCK,
    HEX_BACK,
    HEX_TABLE,
    HEX_IDLE,
    HEX_END
};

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
    {hex_table_proc,   64,  440, 56,  16,  UI_WHITE,        UI_BLACK,    't', D_EXIT, 0, 0, (void*)"&Table",        NULL, NULL},
    IDLE_ROW,
    {NULL,             0,   0,   0,   0,   0,               0,           0,   0,      0, 0, NULL,                   NULL, NULL},
};
// clang-format on
static_assert(sizeof hex_dialog / sizeof hex_dialog[0] == HEX_END + 1, "one row per object");

// The table the text column decodes through; while none is loaded, the match's bases.
static TextTable hex_table;
static bool hex_table_shown = false;

// The options file's key for the last table loaded.
static const char TABLE_OPTION[] = "hexview.table";

// The returned text lives in one static buffer, so each call overwrites the line the previous call
// returned.
const char* hex_list_getter(int index, int* list_size) {
    static char hex_line[HEX_LINE_SIZE];
    if (list_size) *list_size = hex_line_count(rom.size);
    // A negative index is a size query only; *list_size has been set and no line is formatted.
    if (index < 0) return NULL;
    if (hex_table_shown)
        format_hex_table_line(hex_line, sizeof hex_line, current_rom(), uint32_t(index), hex_table);
    else
        format_hex_line(hex_line, sizeof hex_line, current_rom(), uint32_t(index), hex_bases);
    return hex_line;
}

static void show_table(bool shown) {
    hex_table_shown = shown;
    // The flag and the titles change together, so the header always matches what the getter
    // formats.
    std::memcpy(hex_column_titles, shown ? TABLE_TITLES : RELATIVE_TITLES, sizeof TABLE_TITLES);
}

// "&Table": chooses a table file and decodes the text column through it; pressed again, the
// column shows the match's bases once more.
static void toggle_table() {
    // A second press only switches back to the bases; the loaded table stays in hex_table.
    if (hex_table_shown) {
        show_table(false);
        return;
    }
    OptionsFile options = read_options_file(OPTIONS_FILE_NAME);
    char path[1024] = "";
    // path starts zeroed and strncpy copies at most 1023 bytes, so the last byte stays a
    // terminator even for a long stored path.
    std::strncpy(path, option_or(options, TABLE_OPTION, "").c_str(), sizeof path - 1);
    // Cancelling the file selector leaves the column as it is.
    if (!file_select_ex("Load a table file", path, NULL, sizeof path, 0, 0))
        return;
    TextTable table;
    std::vector<TableWarning> warnings;
    std::string error;
    if (!read_text_table(path, &table, &warnings, &error)) {
        // Messages are cut to 60 characters to fit the message box.
        show_message("The table cannot be read:", error.substr(0, 60).c_str(), "", "OK");
        return;
    }
    if (!warnings.empty()) {
        // For example, three skipped lines give "3 lines skipped, the first:", followed by the
        // first warning's line number and text.
        const std::string count = std::to_string(warnings.size()) +
                                  (warnings.size() == 1 ? " line" : " lines") +
                                  " skipped, the first:";
        const std::string first =
            "line " + std::to_string(warnings[0].line) + ": " + warnings[0].text;
        show_message(count.c_str(), first.substr(0, 60).c_str(), "", "OK");
    }
    // The current table is replaced only after a successful read, so a failed load keeps whatever
    // was shown before.
    hex_table = std::move(table);
    show_table(true);
    // The options file is rewritten only when set_option returns true.
    if (set_option(&options, TABLE_OPTION, path)) {
        std::string ignored; // the table shows either way; only the next start would miss it
        write_options_file(OPTIONS_FILE_NAME, options, &ignored);
    }
}

static int hex_table_proc(int msg, DIALOG* d, int c) {
    // button_action calls toggle_table when the button is pressed.
    return button_action(msg, d, c, toggle_table);
}

void open_hex_view(int selected_result) {
    HexOpening opening = hex_opening(search_results, selected_result);
    // The list getter reads hex_bases, so the bases must be set before the dialog runs.
    hex_bases = opening.bases;
    // The list row's d1 takes the line to open at; without a result it is 0, the top.
    hex_dialog[HEX_LIST].d1 = opening.selected_line;
    if (!opening.has_result) show_warning("No Result Selected or", "no file loaded.");
    do_dialog(hex_dialog, HEX_LIST); // the first arrow key moves the selection
}
