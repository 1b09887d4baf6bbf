/*
 * Keeps the tile viewer's palette choice in file-level state and turns it into the screen palette.
 * read_stored_choice loads the choice from the options file once. apply_tile_view_palette builds
 * 256 display colours from it and applies them, and store_choice writes the choice back. Cycling
 * the source and closing the palette page both change the choice, then apply it, then store it.
 * The page's fields and the choice meet only at opening (fill_page) and closing (read_page).
 */
#include "tileview/palette_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "options/options_file.h"
#include "palette/palette_choice.h"
#include "tileview/tile_navigation.h"
#include "tileview/tile_view_palette.h"
#include "ui/app_state.h"
#include "ui/gui.h"
#include "ui/palette.h"
#include "ui/text_fit.h"

static PaletteChoice choice;
static bool rom_ready;  // an offset has been set
static bool file_ready; // a file has been chosen
// Guards the one-time load, so later calls keep in-memory changes even when the options file could
// not be written.
static bool stored_choice_read;
static TileViewColours colours;
// Starts true, so tile_value_indices gives null before any palette is applied.
static bool values_drawn_as_themselves = true;
// "Sub N" at depths below 8 bits a pixel, empty otherwise; filled by apply_tile_view_palette.
static char subpalette_text[12];

// What one line of an alert holds on the 320-pixel screen.
static const size_t SMALL_ALERT_LINE = 36;

static void read_stored_choice() {
    if (stored_choice_read) return;
    stored_choice_read = true;
    choice =
        palette_choice_from_options(read_options_file(OPTIONS_FILE_NAME), &rom_ready, &file_ready);
}

// Read again first, so that the keys of other screens stay as they are.
static void store_choice() {
    OptionsFile options = read_options_file(OPTIONS_FILE_NAME);
    store_palette_choice(choice, rom_ready, file_ready, &options);
    std::string error;
    // On a failed write the choice still holds in memory, as the message says; nothing is retried.
    if (!write_options_file(OPTIONS_FILE_NAME, options, &error))
        show_message("Palette choice not kept:", fit_to_width(error, SMALL_ALERT_LINE).c_str(),
                     "It holds until the program ends.", "OK");
}

// The sub-palette in use: the chosen one where the depth has it, else 0.
static int subpalette_in_use() {
    // The stored number is kept even when the current depth has too few sub-palettes, so a format
    // that has it finds it again.
    return choice.subpalette < subpalette_count(tile_format.bpp) ? choice.subpalette : 0;
}

static bool build_colours(std::string* error) {
    PaletteChoice in_use = choice;
    in_use.subpalette = subpalette_in_use();
    // The ramp at sub-palette 0 needs no palette: pixel values are drawn as colour indices, and
    // tile_value_indices gives null.
    values_drawn_as_themselves = in_use.source == PALETTE_SOURCE_VIEW && in_use.subpalette == 0;
    if (values_drawn_as_themselves) {
        build_tile_view_colours(nullptr, tile_format.bpp, &colours);
        return true;
    }
    Palette palette;
    // Any other case, including the ramp at a sub-palette above 0, goes through build_palette with
    // the ROM bytes; its failure text comes back in *error.
    if (!build_palette(in_use, tile_format.bpp, rom.data, rom.size, tile_view_ramp_rgb8(), &palette,
                       error))
        return false;
    build_tile_view_colours(&palette, tile_format.bpp, &colours);
    return true;
}

void apply_tile_view_palette() {
    read_stored_choice();
    std::string error;
    if (!build_colours(&error)) {
        show_message("Palette not used:", fit_to_width(error, SMALL_ALERT_LINE).c_str(),
                     "The viewer's ramp instead.", "OK");
        // The ramp source stays in choice, so callers that store afterwards keep the ramp rather
        // than the failed source.
        choice.source = PALETTE_SOURCE_VIEW;
        build_colours(&error);
    }
    // Copies all 256 display colours into app_palette before applying it; the fourth RGB field is
    // set to 0.
    for (int i = 0; i < 256; i++)
        app_palette[i] =
            RGB{colours.display[i][0], colours.display[i][1], colours.display[i][2], 0};
    apply_palette(app_palette);
    if (tile_format.bpp < 8)
        std::snprintf(subpalette_text, sizeof subpalette_text, "Sub %d", subpalette_in_use());
    else
        subpalette_text[0] = '\0';
}

// Only writes the ramp into app_palette; it does not call apply_palette.
void restore_tile_view_ramp() {
    uint8_t ramp[256][3];
    build_tile_palette(ramp);
    for (int i = 0; i < 256; i++)
        app_palette[i] = RGB{ramp[i][0], ramp[i][1], ramp[i][2], 0};
}

const uint8_t* tile_value_indices() {
    return values_drawn_as_themselves ? nullptr : colours.index_of_value;
}

void cycle_tile_view_palette() {
    read_stored_choice();
    // next_palette_source is told whether an offset and a file are set. The new source is applied
    // before it is stored.
    choice.source = next_palette_source(choice.source, rom_ready, file_ready);
    apply_tile_view_palette();
    store_choice();
}

const char* tile_view_palette_name() {
    return palette_source_name(choice.source);
}
const char* tile_view_subpalette_text() {
    return subpalette_text;
}

// ---- The palette page of the tile format dialog ----

static char offset_field[20];
// Matches the edit row's limit of ROM_PATH_SIZE - 1 characters.
static char file_field[ROM_PATH_SIZE];
// Three digits and the terminator, as the edit row allows 3.
static char subpalette_field[4];

// "Find" has no shortcut key: the letter would be lost to a file name typed beside it.
static void browse() {
    // Works on a copy, so a cancelled selector leaves the field as it was.
    char path[ROM_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", file_field);
    if (file_select_ex("Palette file", path, NULL, sizeof path, 300, 200))
        std::snprintf(file_field, sizeof file_field, "%s", path);
}
static int browse_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, browse);
}

// Indexes palette_page row by row, so both must stay in the same order. The source buttons (radio
// group 3) are found as PAGE_RAMP + source, so they follow PaletteSource's order. The ROM kinds
// form group 4.
enum PalettePageRow {
    PAGE_FRAME,
    PAGE_HEADING,
    PAGE_RAMP,
    PAGE_GREY,
    PAGE_ROM,
    PAGE_FILE,
    PAGE_OFFSET_LABEL,
    PAGE_OFFSET_FRAME,
    PAGE_OFFSET,
    PAGE_BGR15,
    PAGE_GENESIS,
    PAGE_FILE_LABEL,
    PAGE_BROWSE,
    PAGE_FILE_FRAME,
    PAGE_FILE_PATH,
    PAGE_SUB_LABEL,
    PAGE_SUB_FRAME,
    PAGE_SUB,
    PAGE_BACK,
};

// The page lies exactly over the tile format dialog's frame, which is drawn again after it.
// clang-format off
static DIALOG palette_page[] = {
    // proc          x    y    w    h    fg               bg        key flags   d1   d2 dp                                  dp2   dp3
    {d_box_proc,     72,  24,  240, 212, UI_WHITE,        UI_BLACK, 0,  0,      0,   0, NULL,                                NULL, NULL},
    {d_text_proc,    80,  30,  160, 8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0,   0, (void*)"Palette",                    NULL, NULL},
    {d_radio_proc,   80,  42,  64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      3,   1, (void*)"Ramp (the viewer's own)",    NULL, NULL},
    {d_radio_proc,   80,  52,  64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      3,   1, (void*)"Grey",                       NULL, NULL},
    {d_radio_proc,   80,  62,  64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      3,   1, (void*)"ROM colours at the offset",  NULL, NULL},
    {d_radio_proc,   80,  72,  64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      3,   1, (void*)"Palette file",               NULL, NULL},
    {d_text_proc,    80,  90,  64,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0,   0, (void*)"Offset",                     NULL, NULL},
    {d_box_proc,     142, 88,  92,  12,  UI_WHITE,        UI_BLACK, 0,  0,      0,   0, NULL,                                NULL, NULL},
    {d_edit_proc,    144, 90,  88,  8,   UI_WHITE,        UI_BLACK, 0,  0,      10,  0, offset_field,                        NULL, NULL},
    {d_radio_proc,   88,  104, 64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      4,   1, (void*)"bgr15 (Snes, GBA, DS)",      NULL, NULL},
    {d_radio_proc,   88,  114, 64,  10,  UI_WHITE,        UI_BLACK, 0,  0,      4,   1, (void*)"Genesis",                    NULL, NULL},
    {d_text_proc,    80,  134, 64,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0,   0, (void*)"File",                       NULL, NULL},
    {browse_proc,    232, 130, 64,  16,  UI_WHITE,        UI_BLACK, 0,  D_EXIT, 0,   0, (void*)"Find",                       NULL, NULL},
    {d_box_proc,     78,  148, 228, 12,  UI_WHITE,        UI_BLACK, 0,  0,      0,   0, NULL,                                NULL, NULL},
    {d_edit_proc,    80,  150, 224, 8,   UI_WHITE,        UI_BLACK, 0,  0,      ROM_PATH_SIZE - 1, 0, file_field,        NULL, NULL},
    {d_text_proc,    80,  170, 96,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,  0,      0,   0, (void*)"Sub-palette",                NULL, NULL},
    {d_box_proc,     174, 168, 36,  12,  UI_WHITE,        UI_BLACK, 0,  0,      0,   0, NULL,                                NULL, NULL},
    {d_edit_proc,    176, 170, 32,  8,   UI_WHITE,        UI_BLACK, 0,  0,      3,   0, subpalette_field,                    NULL, NULL},
    {d_button_proc,  80,  212, 48,  16,  UI_WHITE,        UI_BLACK, 0,  D_EXIT, 0,   0, (void*)"&Back",                      NULL, NULL},
    IDLE_ROW,
    {NULL,           0,   0,   0,   0,   0,               0,        0,  0,      0,   0, NULL,                                NULL, NULL},
};
// clang-format on

static void select_only(int row, int first, int last) {
    // Clears the whole group first, so exactly one row in first..last ends up selected.
    for (int i = first; i <= last; i++)
        palette_page[i].flags &= ~D_SELECTED;
    palette_page[row].flags |= D_SELECTED;
}

// An offset in hex, with or without "$" or "0x" before it; false for anything else.
static bool read_offset_field(uint64_t* offset) {
    // Takes one prefix at most: "$1F00" and "0x1F00" both give 0x1F00, while "$0x1F00" fails on
    // the 'x'.
    const char* digits = offset_field;
    if (*digits == '$')
        digits++;
    else if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits += 2;
    // At most 8 digits, so the offset fits in 32 bits and "0x" plus 8 digits fills the edit row's
    // 10 characters. An empty field fails.
    if (!*digits || std::strlen(digits) > 8) return false;
    for (const char* c = digits; *c; c++)
        if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
    *offset = std::strtoull(digits, nullptr, 16);
    return true;
}

static void fill_page() {
    // Left empty when no offset has been set.
    if (rom_ready)
        std::snprintf(offset_field, sizeof offset_field, "%llX",
                      (unsigned long long)choice.rom_offset);
    else
        offset_field[0] = '\0';
    std::snprintf(file_field, sizeof file_field, "%s", file_ready ? choice.file.c_str() : "");
    // Shown as stored, even where the current depth lacks that sub-palette.
    std::snprintf(subpalette_field, sizeof subpalette_field, "%d", choice.subpalette);
    // Any ROM kind but Genesis shows as bgr15.
    select_only(PAGE_RAMP + choice.source, PAGE_RAMP, PAGE_FILE);
    select_only(choice.rom_kind == ROM_PALETTE_GENESIS ? PAGE_GENESIS : PAGE_BGR15, PAGE_BGR15,
                PAGE_GENESIS);
}

// Takes what the page says; a field that cannot be read keeps the value it had.
static void read_page() {
    uint64_t offset = 0;
    // An unreadable offset clears rom_ready, while the old offset stays in choice.
    rom_ready = read_offset_field(&offset);
    if (rom_ready) choice.rom_offset = offset;
    choice.rom_kind =
        palette_page[PAGE_GENESIS].flags & D_SELECTED ? ROM_PALETTE_GENESIS : ROM_PALETTE_BGR15;
    choice.file = file_field;
    file_ready = !choice.file.empty();
    char* end = nullptr;
    const long sub = std::strtol(subpalette_field, &end, 10);
    // Accepts only a whole decimal number 0..127. "12x" stops at 'x' and "" parses nothing, so
    // both keep the old sub-palette.
    if (end != subpalette_field && *end == '\0' && sub >= 0 && sub < 128)
        choice.subpalette = int(sub);
    for (int source = 0; source < PALETTE_SOURCE_COUNT; source++)
        if (palette_page[PAGE_RAMP + source].flags & D_SELECTED)
            choice.source = PaletteSource(source);
    // A ROM or file source picked without an offset or a file is replaced by the ramp, with a
    // message, before anything is built from it.
    if ((choice.source == PALETTE_SOURCE_ROM && !rom_ready) ||
        (choice.source == PALETTE_SOURCE_FILE && !file_ready)) {
        show_message("Palette not used:",
                     choice.source == PALETTE_SOURCE_ROM ? "The offset is not a hex number."
                                                         : "No file is named.",
                     "The viewer's ramp instead.", "OK");
        choice.source = PALETTE_SOURCE_VIEW;
    }
}

// The stored choice must be loaded before fill_page shows it. read_page must run before the choice
// is applied and stored. do_dialog's result is not looked at, so Back and Esc both keep what the
// page says.
static void open_palette_page() {
    read_stored_choice();
    fill_page();
    do_dialog(palette_page, -1);
    read_page();
    apply_tile_view_palette();
    store_choice();
}

int palette_page_proc(int msg, DIALOG* d, int c) {
    return button_action(msg, d, c, open_palette_page);
}
