#pragma once
#include <allegro.h>

// "Change File": the file selector, then the load.
int change_file_proc(int msg, DIALOG* d, int c);

// Loads the file named in rom_path at start-up; a path that no longer names a readable,
// non-empty file is dropped in silence.
void reload_rom();
