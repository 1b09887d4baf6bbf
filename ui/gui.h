#pragma once
// Pieces every screen shares.
#include <allegro.h>

// The program's buttons: the library's button does the clicking and the shortcut, and Alt
// with the shortcut letter presses the button too, wherever the keyboard focus is. Only a
// press (D_CLOSE) runs the action, after which the screen stays open and is drawn again.
// Every other answer becomes D_O_K, so these buttons never keep the keyboard focus.
int button_action(int msg, DIALOG* d, int c, void (*action)());

// The library's closing button ("&Back"): pressed, it closes the dialog. Alt with its shortcut
// letter presses it too, as for the program's own buttons.
int back_button_proc(int msg, DIALOG* d, int c);

// A line of text naming a file (dp, the path): a path too long for the rest of the screen's
// width shows "..." and its end, which names the file, as the alerts do.
int path_text_proc(int msg, DIALOG* d, int c);

// Sets the library's dialogs up as the program's screens expect them: the keyboard focus moves
// by a click or Tab, never by resting the pointer on an object, and alerts and the file
// selector close as Esc would close them while close_requested is set.
void configure_dialogs();

// Lets every thread started after this call (the library's own included) wake from a
// sleep a few milliseconds late, so that waiting costs the processor next to nothing.
void allow_late_wakeups();

// A row of every dialog: gives the processor back while the user does nothing, and
// closes the dialog once the window's close button was pressed.
int idle_proc(int msg, DIALOG* d, int c);
#define IDLE_ROW                                                                                   \
    { idle_proc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL }

// An alert with one button and no shortcut keys.
void show_message(const char* line1, const char* line2, const char* line3, const char* button);

// "Warning:" boxes are dismissed with "Who Cares?".
void show_warning(const char* line2, const char* line3);

// The one palette of the program: the five UI colours, and the tile view's ramp once it ran.
extern PALETTE app_palette;

// Writes the five UI colours into a palette.
void write_ui_colours(RGB* palette);

// Hands a palette to the display, makes the pointer again in it, and makes the library draw
// its black (button shadows, box frames) in entry 0, which is black in every palette of the
// program; left to itself the library takes the nearest other entry, dark red on most screens.
void apply_palette(const RGB* palette);
