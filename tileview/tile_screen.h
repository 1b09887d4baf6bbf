#pragma once
#include <allegro.h>

// "Gfx View": the image as tiles on the 320x240 screen.
int gfx_view_proc(int msg, DIALOG* d, int c);
