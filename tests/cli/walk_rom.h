#pragma once
// The small NES image of README's example session: an iNES header, two 16 KiB PRG banks, and
// in bank 0 a table of four 2-byte pointers to a German script in the game's own encoding
// (0x0A 'A' to 0x23 'Z', 0x24 'a' to 0x3D 'z', 0x3E ' ', 0x3F '.', 0x40 '!', 0x41 ',', 0xFE a
// line break, 0xFF the end of a string). The strings lie in another order than their
// pointers, as they often do.
#include <cstdint>
#include <string>
#include <vector>

namespace walk_rom {

constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t BANK_SIZE = 0x4000;
constexpr uint32_t POINTER_TABLE = HEADER_SIZE + 0x1000; // $9000 in bank 0
constexpr uint32_t POINTER_COUNT = 4;

// The strings in file order, each with its pointer's index.
struct WalkString {
    int pointer;
    const char* text;
};
const WalkString STRINGS[] = {
    {2, "Gute Reise!"},
    {0, "Willkommen in Bergheim!"},
    {1, "Nimm das Schwert.\nDer Weg ist weit."},
    {3, "Auf Wiedersehen, mein tapferer Freund!"},
};

inline uint8_t encode(char c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(0x0A + (c - 'A'));
    if (c >= 'a' && c <= 'z') return uint8_t(0x24 + (c - 'a'));
    switch (c) {
    case ' ':
        return 0x3E;
    case '.':
        return 0x3F;
    case '!':
        return 0x40;
    case ',':
        return 0x41;
    case '\n':
        return 0xFE;
    default:
        return 0x00;
    }
}

// The file offset of each string, in file order.
inline std::vector<uint32_t> string_offsets() {
    std::vector<uint32_t> offsets;
    uint32_t at = POINTER_TABLE + 2 * POINTER_COUNT;
    for (const WalkString& string : STRINGS) {
        offsets.push_back(at);
        at += uint32_t(std::string(string.text).size()) + 1;
    }
    return offsets;
}

inline std::string image() {
    std::string rom(HEADER_SIZE + 2 * BANK_SIZE, '\0');
    rom.replace(0, 6, "NES\x1A\x02\x00", 6); // two PRG banks, no CHR ROM, mapper 0
    const std::vector<uint32_t> offsets = string_offsets();
    for (size_t k = 0; k < offsets.size(); k++) {
        uint32_t at = offsets[k];
        for (const char* c = STRINGS[k].text; *c; ++c)
            rom[at++] = char(encode(*c));
        rom[at] = '\xFF';
        // Bank 0 is seen at $8000.
        const uint32_t address = 0x8000 + (offsets[k] - HEADER_SIZE);
        const uint32_t place = POINTER_TABLE + 2 * uint32_t(STRINGS[k].pointer);
        rom[place] = char(address & 0xFF);
        rom[place + 1] = char(address >> 8);
    }
    // The reset and interrupt vectors at the end of bank 1 point to $C000.
    for (uint32_t vector = 0; vector < 3; vector++)
        rom.replace(HEADER_SIZE + 2 * BANK_SIZE - 6 + 2 * vector, 2, "\x00\xC0", 2);
    return rom;
}

} // namespace walk_rom
