#include "ui/gui.h"

#include <sys/prctl.h>

#include "ui/app_state.h"
#include "ui/palette.h"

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

void apply_palette(const RGB* palette) {
    set_palette(palette);
    // The library draws its arrow in the entries nearest white and black of the palette in use
    // when the arrow is made, which is at each mode switch, in the mode's default palette. In
    // the program's palettes those entries are black, or ramp colours once the tile view has
    // run: made again here, the arrow is white with the darkest outline this palette has.
    set_mouse_sprite(NULL);
}
