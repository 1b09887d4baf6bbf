#pragma once
#include <allegro.h>

// "&Options" on the main screen: the search options dialog (width, kana order, class file,
// numbers). Its choices are kept in the options file beside the settings file.
int search_options_proc(int msg, DIALOG* d, int c);

// Reads the search options from the options file; a missing or damaged file gives the
// defaults. Called once at start-up.
void load_search_options();
