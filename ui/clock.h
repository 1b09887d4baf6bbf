#pragma once
// The title line with the running clock, drawn at the top of the 640x480 screens.
#include <allegro.h>

// A dialog procedure; its own box and colours are not used for drawing, and it takes no clicks.
int clock_proc(int msg, DIALOG* d, int c);
