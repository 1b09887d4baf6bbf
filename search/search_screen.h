#pragma once
#include <allegro.h>

// "Vandrel": the relative search for search_text over the loaded image, into search_results;
// says so when no file is loaded.
void search_loaded_rom();

// The result list's getter.
const char* match_list_getter(int index, int* list_size);
