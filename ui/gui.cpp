#include "ui/gui.h"

#include <sys/prctl.h>

#include <string>

#include "ui/app_state.h"
#include "ui/palette.h"
#include "ui/text_fit.h"

PALETTE app_palette;

// Short enough that keys and the clock feel immediate, long enough to keep an idle
// dialog near zero processor time (the library's loop would otherwise spin).
static const int IDLE_REST_MS = 10;

// The library matches a shortcut only against the plain letter, which the search field
// takes as typing. With Alt held a letter key comes without a character and, once nothing
// has used it, goes round every object as MSG_XCHAR with its scan code. The key may be read
// from the buffer after Alt is up again, so the missing character is the sign of Alt, not
// key_shifts.
static bool is_alt_shortcut(int msg, const DIALOG* d, int c) {
    return msg == MSG_XCHAR && d->key != 0 && (c & 0xFF) == 0 &&
           utolower(scancode_to_ascii(c >> 8)) == utolower(d->key);
}

int back_button_proc(int msg, DIALOG* d, int c) {
    if (!is_alt_shortcut(msg, d, c)) return d_button_proc(msg, d, c);
    return d_button_proc(MSG_KEY, d, c) | D_USED_CHAR;
}

int button_action(int msg, DIALOG* d, int c, void (*action)()) {
    bool by_alt = is_alt_shortcut(msg, d, c);
    if (d_button_proc(by_alt ? MSG_KEY : msg, d, c) != D_CLOSE) return D_O_K;
    action();
    return by_alt ? D_REDRAW | D_USED_CHAR : D_REDRAW;
}

// The library's input thread wakes every millisecond, though it reads X events only every
// 10 ms, and its timer thread and alert boxes sleep in short steps too: while nothing happens
// those wakes alone cost a few percent of a core. Letting the kernel end any of the program's
// sleeps up to 5 ms late folds them into a couple per read. Input is still read every 10 ms;
// a key reaches the screen at most some 10 ms later than it would without the slack.
static const unsigned long WAKE_SLACK_NS = 5'000'000;

void allow_late_wakeups() { prctl(PR_SET_TIMERSLACK, WAKE_SLACK_NS, 0, 0, 0); }

int idle_proc(int msg, DIALOG*, int) {
    if (msg != MSG_IDLE) return D_O_K;
    if (close_requested) return D_CLOSE;
    rest(IDLE_REST_MS);
    return D_O_K;
}

// A path line keeps a blank cell's margin before the screen's right edge, as the lists do.
static const int PATH_RIGHT_MARGIN = 8;

int path_text_proc(int msg, DIALOG* d, int c) {
    if (msg != MSG_DRAW) return d_text_proc(msg, d, c);
    const int cell = text_length(font, " ");
    const size_t fits = size_t(MAX((SCREEN_W - PATH_RIGHT_MARGIN - d->x) / cell, 0));
    const std::string shown = fit_to_width(static_cast<const char*>(d->dp), fits);
    void* path = d->dp;
    d->dp = const_cast<char*>(shown.c_str());
    int result = d_text_proc(msg, d, c);
    d->dp = path;
    return result;
}

// The frame of every alert and of the file selector. On a request to end it types Esc into
// the box's own loop, which then closes as the user's Esc closes it: an alert answers with its
// last button (a question's "No"), the file selector cancels. A box that must wait for its
// answer after the request (the last one of the run) is shown with close_requested cleared.
static int box_proc(int msg, DIALOG* d, int c) {
    if (msg == MSG_IDLE && close_requested && !keypressed())
        simulate_keypress((KEY_ESC << 8) | 27);
    return d_shadow_box_proc(msg, d, c);
}

void configure_dialogs() {
    gui_mouse_focus = FALSE;
    gui_shadow_box_proc = box_proc;
}

void show_message(const char* line1, const char* line2, const char* line3, const char* button) {
    alert(line1, line2, line3, button, NULL, 0, 0);
}

void show_warning(const char* line2, const char* line3) {
    show_message("Warning:", line2, line3, "Who Cares?");
}

void write_ui_colours(RGB* palette) {
    for (const PaletteEntry& entry : UI_COLOURS)
        palette[entry.index] = RGB{entry.red, entry.green, entry.blue, 0};
}

// The library's colour lookups for the palette in use: the nearest entry to each colour.
static RGB_MAP colour_map;

void apply_palette(const RGB* palette) {
    set_palette(palette);
    // The library finds colours by name (its black, its white) as the nearest entry other than
    // 0, which it keeps for transparent pixels.
    create_rgb_table(&colour_map, palette, NULL);
    rgb_map = &colour_map;
    // The library draws its arrow in the entries nearest white and black of the palette in use
    // when the arrow is made, which is at each mode switch, in the mode's default palette. In
    // the program's palettes those entries are black, or ramp colours once the tile view has
    // run: made again here, the arrow is white with the darkest outline this palette has. Its
    // outline cannot be entry 0, which would leave it transparent.
    set_mouse_sprite(NULL);
    // Everything drawn after this takes entry 0 for black where that is black: the shadows of
    // buttons and boxes are drawn solid, and the tile view's ramp has no other black.
    const RGB& first = palette[0];
    if (first.r == 0 && first.g == 0 && first.b == 0) colour_map.data[0][0][0] = 0;
}
