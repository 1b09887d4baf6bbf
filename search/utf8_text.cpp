/*
 * Converts between UTF-8 bytes and code points. utf8_character_at checks and decodes one
 * character, and decode_utf8 walks a whole string with it, stopping at the first bad sequence.
 * append_utf8 and encode_utf8 go the other way.
 */
#include "search/utf8_text.h"

// The length of a sequence from its first byte, 0 for a byte that cannot begin one.
static size_t sequence_length(uint8_t lead) {
    // C0 and C1 are left out of the two-byte range because they could only begin overlong forms.
    // Leads from F5 up are left out because they would give code points past U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

size_t utf8_character_at(const std::string& bytes, size_t at, uint32_t* code_point) {
    // The smallest code point each length may carry: anything below is an overlong form.
    static const uint32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    const uint8_t lead = static_cast<uint8_t>(bytes[at]);
    const size_t length = sequence_length(lead);
    if (length == 0 || at + length > bytes.size()) return 0;
    // The mask keeps the lead byte's payload bits. For a three-byte character, 0x7F >> 3 is 0x0F,
    // the low four bits of an E0..EF lead; for four bytes, 0x7F >> 4 keeps three bits.
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; k++) {
        const uint8_t next = static_cast<uint8_t>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Example: E0 80 80 passes the lead and continuation checks but decodes to 0, below
    // SMALLEST[3] of 0x800, so the overlong form is refused. ED A0 80 decodes to 0xD800 and is
    // refused as a surrogate.
    if (c < SMALLEST[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *code_point = c;
    return length;
}

bool decode_utf8(const std::string& bytes, std::vector<uint32_t>* code_points, size_t* bad_at) {
    code_points->clear();
    for (size_t i = 0; i < bytes.size();) {
        uint32_t c;
        const size_t length = utf8_character_at(bytes, i, &c);
        if (length == 0) {
            *bad_at = i;
            return false;
        }
        code_points->push_back(c);
        i += length;
    }
    return true;
}

void append_utf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode_utf8(const std::vector<uint32_t>& code_points) {
    std::string out;
    for (uint32_t c : code_points)
        append_utf8(&out, c);
    return out;
}
