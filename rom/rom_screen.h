#pragma once
#include <allegro.h>

// "Change File": the file selector, then the load.
int change_file_proc(int msg, DIALOG* d, int c);

// Loads the file at `path` as "Change File" does once a file is chosen: rom_path names it
// (even when the load fails, so that it is remembered), the tile view starts at its first byte,
// and every failure is said in an alert. A path too long for rom_path is refused with an alert
// and changes nothing.
void open_rom_file(const char* path);

// Loads the file named in rom_path at start-up; a path that no longer names a readable,
// non-empty file is dropped in silence.
void reload_rom();
