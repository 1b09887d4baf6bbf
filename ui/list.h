#pragma once
// The program's list boxes: the library's list with two of its drawing faults mended.
#include <allegro.h>

// Keys, clicks, the wheel and the highlight are the library's. Unlike the library's own list,
// - the selected line shows all eight pixel rows of its text: the dotted frame the library
//   draws over the first and the last of them is left out (the frame around the inside of
//   the list still shows which object has the keyboard);
// - the scroll bar's thumb is worked out in 64 bits, so it stays inside the list however
//   many lines there are (the library's arithmetic overflows past about 10.7 million and
//   draws over whatever lies above the list).
// dp is the getter, d1 the selected line, d2 the first line shown, as for d_list_proc.
int list_proc(int msg, DIALOG* d, int c);
