#pragma once
// Small ROM images for the end-to-end tests, and the lines the program should show for them,
// made by the project's own formatters over the buffer the program holds.
#include <cstdint>
#include <string>
#include <vector>

#include "hexview/hex_lines.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"

namespace e2e {

// Text as a game stores it, in an encoding of its own: 'A'..'Z' from 0x80, 'a'..'z' from 0x9A,
// '0'..'9' from 0xB4 (so '1' is 0xB5), then the blank and " !,.?" from 0xBE. Each run is
// contiguous and in order, which is all the relative search needs.
inline std::string game_text(const std::string& text) {
    static const std::string punctuation = " !,.?";
    std::string bytes;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            bytes += char(0x80 + (c - 'A'));
        else if (c >= 'a' && c <= 'z')
            bytes += char(0x9A + (c - 'a'));
        else if (c >= '0' && c <= '9')
            bytes += char(0xB4 + (c - '0'));
        else
            bytes += char(0xBE + punctuation.find(c));
    }
    return bytes;
}

// Control bytes between the lines of the dialogue.
constexpr char NEW_LINE = 0x01, WAIT_FOR_KEY = 0x02, END_OF_TEXT = 0x00;

// A header, three lines of dialogue in the game's encoding (one with "Sword", one with
// "150 gold"), and a debug message in plain ASCII that has both words too; 128 bytes.
inline std::string dialogue_rom() {
    std::string rom = "TEXT" + std::string(12, '\0');
    rom += game_text("Welcome, hero!") + NEW_LINE + game_text("Take this Sword.") + WAIT_FOR_KEY +
           END_OF_TEXT;
    rom += game_text("It costs 150 gold.") + END_OF_TEXT;
    rom += game_text("Farewell!") + WAIT_FOR_KEY + END_OF_TEXT;
    rom.resize(0x60, '\0');
    rom += std::string("debug: Sword for 150 gold") + END_OF_TEXT;
    rom.resize(0x80, '\0');
    return rom;
}

// Plain ASCII: 53 77 6F 72 64 21 00 31 ("Sword!", 0, "1") at 0x10 and "Sword" at 0x20.
inline std::string plain_sword_rom() {
    std::string rom(0x10, '\0');
    rom += std::string("Sword!\0"
                       "1",
                       8);
    rom.resize(0x20, '\0');
    rom += "Sword";
    rom.resize(0x30, '\0');
    return rom;
}

// Five ramps 00..FF: "abcd" fits at the first 231 places of each, so 1155 times in all.
inline std::string ramp_rom() {
    std::string rom;
    for (int ramp = 0; ramp < 5; ++ramp)
        for (int b = 0; b < 256; ++b)
            rom += char(b);
    return rom;
}

// The file as the program holds it: its bytes, then zeros up to 64 KiB.
struct HeldRom {
    std::vector<uint8_t> buffer;
    uint32_t size;

    explicit HeldRom(const std::string& file)
        : buffer(file.begin(), file.end()), size(uint32_t(file.size())) {
        if (buffer.size() < ROM_MIN_BUFFER) buffer.resize(ROM_MIN_BUFFER, 0);
    }
    RomView view() const { return {buffer.data(), buffer.size(), size}; }
};

struct Bases {
    int lower, upper, digit;
};

inline std::string match_line(const std::string& file, uint32_t offset, Bases bases) {
    char line[MATCH_LINE_SIZE];
    format_match_line(line, sizeof line, HeldRom(file).view(), offset, bases.lower, bases.upper,
                      bases.digit);
    return line;
}

inline std::string hex_line(const std::string& file, uint32_t line_index, Bases bases) {
    char line[HEX_LINE_SIZE];
    format_hex_line(line, sizeof line, HeldRom(file).view(), line_index,
                    HexBases{bases.lower, bases.upper, bases.digit});
    return line;
}

// The bases of the game's encoding and of ASCII, for texts without digits and with them.
constexpr Bases GAME_LETTERS{0x9A, 0x80, NO_BASE};
constexpr Bases ASCII_LETTERS{0x61, 0x41, NO_BASE};
constexpr Bases GAME_LOWER_AND_DIGITS{0x9A, NO_BASE, 0xB5};
constexpr Bases ASCII_LOWER_AND_DIGITS{0x61, NO_BASE, 0x31};
constexpr Bases NO_BASES{NO_BASE, NO_BASE, NO_BASE};

} // namespace e2e
