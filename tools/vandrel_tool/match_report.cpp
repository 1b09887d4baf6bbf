#include "tools/vandrel_tool/match_report.h"

#include <cstdio>

#include "search/match_table.h"

namespace {

struct NthMatch {
    uint64_t wanted; // 1-based
    uint64_t seen;
    FoundMatch found;
};

bool count_until_nth(void* context, uint32_t offset, const MatchBases& bases) {
    NthMatch* nth = static_cast<NthMatch*>(context);
    nth->seen++;
    if (nth->seen < nth->wanted) return true;
    nth->found = {offset, bases};
    return false;
}

std::string json_base(int base) {
    return base > 255 ? "null" : std::to_string(base);
}

} // namespace

bool find_nth_match(const RomView& rom, const TextAnalysis& analysis, uint64_t n, FoundMatch* found,
                    uint64_t* count) {
    NthMatch nth = {n, 0, {0, {NO_BASE, NO_BASE, NO_BASE}}};
    if (n == 0) {
        *count = 0;
        return false;
    }
    relative_scan(rom, analysis, count_until_nth, &nth);
    *count = nth.seen;
    if (nth.seen < n) return false;
    *found = nth.found;
    return true;
}

std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
                quoted += escaped;
            } else {
                quoted += char(c);
            }
        }
    }
    return quoted + "\"";
}

std::string match_json(const RomView& rom, uint32_t offset, const MatchBases& bases) {
    constexpr int SHOWN = 8; // as on the result list's line
    std::string bytes, relative;
    for (int k = 0; k < SHOWN && uint64_t(offset) + k < rom.buffer_length; k++) {
        uint8_t byte = rom.data[offset + k];
        char hex[4];
        std::snprintf(hex, sizeof hex, k ? " %02X" : "%02X", byte);
        bytes += hex;
        relative += relative_char(byte, bases.lower_base, bases.upper_base, bases.digit_base);
    }
    return "{\"offset\":" + std::to_string(offset) +
           ",\"lower_base\":" + json_base(bases.lower_base) +
           ",\"upper_base\":" + json_base(bases.upper_base) +
           ",\"digit_base\":" + json_base(bases.digit_base) + ",\"bytes\":" + json_string(bytes) +
           ",\"relative_text\":" + json_string(relative) + "}";
}
