#pragma once
// The one place that knows how a 256-colour screen is set up on this platform.

constexpr int MAIN_SCREEN_W = 640, MAIN_SCREEN_H = 480;
constexpr int TILE_SCREEN_W = 320, TILE_SCREEN_H = 240;

// An 8-bit window of the given size; false when it cannot be had.
bool set_screen_mode(int width, int height);

// set_screen_mode from one screen of the program to another, the pointer kept at the same place
// of the picture (scaled with it) instead of the middle, where the library puts it.
bool switch_screen_mode(int width, int height);

// Back to text mode, "Unable to open WxHx8bpp VESA2L screen" on standard output, exit 1.
[[noreturn]] void fail_screen_mode(int width, int height);
