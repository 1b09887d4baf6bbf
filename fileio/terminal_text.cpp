#include "fileio/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 character starting at text[at] (2..4), or 0.
size_t utf8_length(const std::string& text, size_t at) {
    const uint8_t lead = uint8_t(text[at]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; k++) {
        const uint8_t next = uint8_t(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not characters; the C1
    // controls U+0080..U+009F are characters but act as controls.
    static const uint32_t SMALLEST[5] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < SMALLEST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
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
        const size_t length = byte >= 0x80 ? utf8_length(text, at) : 0;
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
