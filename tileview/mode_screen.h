#pragma once
#include <allegro.h>

// "Mode": the tile format dialog, opened on the format in use; its selection applies on "Back"
// and on Esc alike.
int mode_proc(int msg, DIALOG* d, int c);
