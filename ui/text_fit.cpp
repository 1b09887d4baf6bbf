/*
 * Shortens a text to a given length by keeping its end.
 */
#include "ui/text_fit.h"

std::string fit_to_width(const std::string& text, size_t max_chars) {
    const std::string ellipsis = "...";
    if (text.size() <= max_chars) return text;
    // With max_chars 2, "abcdef" becomes "ef", since "..." leaves no room.
    if (max_chars <= ellipsis.size()) return text.substr(text.size() - max_chars);
    return ellipsis + text.substr(text.size() - (max_chars - ellipsis.size()));
}
