#include "fileio/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "search/utf8_text.h"

namespace {

// The length of the well-formed UTF-8 character starting at text[at] (2..4), or 0. The C1
// controls U+0080..U+009F are characters but act as controls, so they count as not one.
size_t printable_utf8_length(const std::string& text, size_t at) {
    uint32_t code;
    const size_t length = utf8_character_at(text, at, &code);
    return length >= 2 && code >= 0xA0 ? length : 0;
}

} // namespace

std::string escape_for_terminal(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const uint8_t byte = uint8_t(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += char(byte);
            at++;
            continue;
        }
        const size_t length = byte >= 0x80 ? printable_utf8_length(text, at) : 0;
        if (length > 0) {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
        at++;
    }
    return shown;
}
