#pragma once
// Long texts (paths, mostly) shortened to what one line of a box can show.
#include <string>

// An alert line is at most this many characters, so the box stays on the 640-pixel screen.
constexpr size_t ALERT_LINE_MAX = 76;

// The text itself when it fits; otherwise "..." and its end, which names the file.
std::string fit_to_width(const std::string& text, size_t max_chars);
