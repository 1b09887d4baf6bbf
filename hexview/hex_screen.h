#pragma once
#include <allegro.h>

// "Hex View": the whole image, 16 bytes a line, decoded through the selected result.
int hex_view_proc(int msg, DIALOG* d, int c);
const char* hex_list_getter(int index, int* list_size);
