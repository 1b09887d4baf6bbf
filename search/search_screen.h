#pragma once
#include <allegro.h>

// "Vandrel": the relative search over the loaded image.
int search_proc(int msg, DIALOG* d, int c);

// The result list's getter.
const char* match_list_getter(int index, int* list_size);
