/*
 * Runs the tile view screen. open_tile_view checks that an image is loaded, switches to the tile
 * screen mode and palette, clamps the shared view offset and runs gfx_dialog until it ends; it
 * then restores the main mode and the interface colours. Inside the dialog, buttons and arrow keys
 * call the six move wrappers. These update view_offset through move_view and rewrite offset_text,
 * while tile_view_proc decodes the ROM from view_offset with tile_format on each draw. The offset,
 * the format and the ROM are globals shared with the rest of the program.
 */
#include "tileview/tile_screen.h"

#include <cstring>

#include "tileview/mode_screen.h"
#include "tileview/tile_navigation.h"
#include "ui/app_state.h"
#include "ui/display.h"
#include "ui/gui.h"
#include "ui/palette.h"

// Matches the x of the tile area's dialog row; both the blit and the mouse area use it.
static const int TILE_AREA_X = 64;

// The offset label's text. d_text_proc reads it through dp on every draw, and move and
// open_tile_view rewrite it whenever view_offset changes.
static char offset_text[16];

// Draws every pixel of the tile area from view_offset on; touches nothing else.
static int tile_view_proc(int msg, DIALOG*, int) {
    // Every other message, clicks included, is ignored.
    if (msg != MSG_DRAW) return D_O_K;
    static uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH];
    // Created once, on the first draw, and kept afterwards.
    static BITMAP* area = create_bitmap_ex(8, TILE_AREA_WIDTH, TILE_AREA_HEIGHT);
    // On TILES_NOT_DRAWN the area keeps whatever it last showed.
    switch (decode_tiles(rom.data, rom.buffer_length, view_offset, tile_format, pixels)) {
    case TILES_DRAWN:
        // Copied through the bitmap's line pointers, which need not form one contiguous block.
        for (int y = 0; y < TILE_AREA_HEIGHT; y++)
            memcpy(area->line[y], pixels + y * TILE_AREA_WIDTH, TILE_AREA_WIDTH);
        // The pointer is drawn into the screen: lift it so it does not keep stale tiles.
        scare_mouse_area(TILE_AREA_X, 0, TILE_AREA_WIDTH, TILE_AREA_HEIGHT);
        blit(area, screen, 0, 0, TILE_AREA_X, 0, TILE_AREA_WIDTH, TILE_AREA_HEIGHT);
        unscare_mouse();
        break;
    case TILES_UNSUPPORTED_DEPTH:
        // Only the message is drawn; the rest of the area stays as the last draw left it.
        textout_ex(screen, font, "[Unsupported Mode]", TILE_AREA_X, 0, UI_WHITE, UI_BLACK);
        break;
    case TILES_NOT_DRAWN: break;
    }
    return D_O_K;
}

static void move(TileMove how) {
    // The offset and its label change together, so the label always shows the offset the next draw
    // uses.
    view_offset = move_view(how, view_offset, rom.size, tile_format);
    format_offset_text(offset_text, sizeof offset_text, view_offset);
}

static void row_back() { move(MOVE_ROW_BACK); }
static void row_on() { move(MOVE_ROW_ON); }
static void page_back() { move(MOVE_PAGE_BACK); }
static void page_on() { move(MOVE_PAGE_ON); }
static void byte_back() { move(MOVE_BYTE_BACK); }
static void byte_on() { move(MOVE_BYTE_ON); }

static int page_up_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, page_back); }
static int up_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, row_back); }
static int minus_one_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, byte_back); }
static int plus_one_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, byte_on); }
static int down_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, row_on); }
static int page_down_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, page_on); }

// The keys do what the buttons do.
static int on_key_up() { row_back(); return D_REDRAW; }
// Each key handler returns D_REDRAW, so the dialog redraws: tile_view_proc decodes from the new
// offset and the label shows the new text.
static int on_key_down() { row_on(); return D_REDRAW; }
static int on_key_page_up() { page_back(); return D_REDRAW; }
static int on_key_page_down() { page_on(); return D_REDRAW; }
static int on_key_left() { byte_back(); return D_REDRAW; }
static int on_key_right() { byte_on(); return D_REDRAW; }

// clang-format off
static DIALOG gfx_dialog[] = {
    // proc            x   y    w    h    fg               bg        key  flags   d1         d2 dp                         dp2   dp3
    {tile_view_proc,   64, 0,   256, 256, UI_WHITE,        UI_BLACK, 0,   0,      0,         0, NULL,                      NULL, NULL},
    {page_up_proc,     4,  0,   48,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"PGUp",             NULL, NULL},
    {up_proc,          0,  20,  32,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"Up",               NULL, NULL},
    {minus_one_proc,   40, 20,  16,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"-1",               NULL, NULL},
    {plus_one_proc,    0,  40,  16,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"+1",               NULL, NULL},
    {down_proc,        24, 40,  32,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"Down",             NULL, NULL},
    {page_down_proc,   4,  60,  48,  16,  UI_WHITE,        UI_BLACK, 0,   D_EXIT, 0,         0, (void*)"PGDn",             NULL, NULL},
    {d_text_proc,      0,  80,  64,  8,   UI_LIGHT_YELLOW, UI_BLACK, 0,   0,      0,         0, offset_text,               NULL, NULL},
    {mode_proc,        0,  160, 48,  16,  UI_WHITE,        UI_BLACK, 'm', D_EXIT, 0,         0, (void*)"&Mode",            NULL, NULL},
    {back_button_proc, 0,  180, 48,  16,  UI_WHITE,        UI_BLACK, 'b', D_EXIT, 0,         0, (void*)"&Back",            NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_UP,    0, (void*)on_key_up,          NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_DOWN,  0, (void*)on_key_down,        NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_PGUP,  0, (void*)on_key_page_up,     NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_PGDN,  0, (void*)on_key_page_down,   NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_LEFT,  0, (void*)on_key_left,        NULL, NULL},
    {d_keyboard_proc,  0,  0,   0,   0,   UI_WHITE,        UI_BLACK, 0,   0,      KEY_RIGHT, 0, (void*)on_key_right,       NULL, NULL},
    IDLE_ROW,
    {NULL,             0,  0,   0,   0,   0,               0,        0,   0,      0,         0, NULL,                      NULL, NULL},
};
// clang-format on

static void open_tile_view() {
    // With no image loaded the screen mode is never changed.
    if (rom.size == 0) {
        show_message("Error:", "No File loaded", "Nothing to view.", "Oops!");
        return;
    }
    if (!switch_screen_mode(TILE_SCREEN_W, TILE_SCREEN_H))
        fail_screen_mode(TILE_SCREEN_W, TILE_SCREEN_H);
    uint8_t ramp[256][3];
    build_tile_palette(ramp);
    // The ramp's 6-bit components replace app_palette, the palette shared with the interface; the
    // fourth RGB byte is set to 0.
    for (int i = 0; i < 256; i++) app_palette[i] = RGB{ramp[i][0], ramp[i][1], ramp[i][2], 0};
    apply_palette(app_palette);
    show_mouse(screen);

    // Example: with rom_size 100000, a view_offset of 90000 opens at 38560.
    view_offset = clamp_view_on_entry(view_offset, rom.size);
    format_offset_text(offset_text, sizeof offset_text, view_offset);
    // Blocks until the dialog ends; -1 gives no object the initial focus.
    do_dialog(gfx_dialog, -1);

    if (!switch_screen_mode(MAIN_SCREEN_W, MAIN_SCREEN_H))
        fail_screen_mode(MAIN_SCREEN_W, MAIN_SCREEN_H);
    // The tile ramp replaced app_palette, so the interface colours are written back into it before
    // it is applied for the main screen.
    write_ui_colours(app_palette);
    apply_palette(app_palette);
    show_mouse(screen);
}

// The main screen's button proc; it hands open_tile_view to button_action.
int gfx_view_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, open_tile_view); }
