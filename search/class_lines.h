#pragma once
// The lines of the widened search: what a match's units decode to through every class that
// has a base, for the command line (UTF-8) and for the window (romaji in fixed columns).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/rom_view.h"
#include "search/class_search.h"

// What was searched, enough to read a match's bases back.
struct ClassSearch {
    ClassSet set; // the classes, in order (empty for a number run)
    UnitWidth units;
    bool numbers;          // a number run: one base, the unit of first_number
    uint32_t first_number; // the run's first number
};

ClassSearch text_search(const ClassSet& set, UnitWidth units);
ClassSearch number_search(uint32_t first_number, UnitWidth units);

// Number of bases a match carries: one per class, or one for a number run.
size_t base_count(const ClassSearch& search);

// What class k's base stands for: its first character as UTF-8, or the first number.
std::string base_name(const ClassSearch& search, size_t k);
// The same in ASCII for the window's font: "a", "A", "1", "h", "k", "c1" .., "#".
std::string base_tag(const ClassSearch& search, size_t k);

// The character a unit stands for through the first class whose range holds it, or 0.
uint32_t decode_unit(const ClassSearch& search, const int32_t* bases, int unit);

// Start offsets of the units shown from `first` for `bytes` bytes: a unit at each byte with
// 8-bit units, every second byte with 16-bit units. Units not wholly inside the buffer are
// left out.
std::vector<uint64_t> shown_units(const RomView& rom, uint64_t first, int bytes, UnitWidth units);

// The units from `at` as text: characters as UTF-8, '.' for a unit of no class; a number
// run gives its numbers separated by blanks.
std::string decoded_text(const RomView& rom, uint64_t at, int bytes, const ClassSearch& search,
                         const int32_t* bases);

// "%06X: ", eight hex bytes, "[chars] ", "name=HEX " for each class that has a base (two or
// four digits as the units have), then "[" the decoded units of those eight bytes "]".
std::string class_match_line(const RomView& rom, uint32_t offset, const ClassSearch& search,
                             const int32_t* bases);

// The window's result line, in the columns of the Latin one: offset 0..7, bytes 8..31,
// characters between brackets at 32 and 41, the bases 43..57 ("tag=HEX" for each class
// that has a base, as many as fit, '+' when some are left out), then from 58 "[", the eight
// bytes' units in romaji (hiragana lower case, katakana upper case, Latin as it is, '.' for
// a unit of no class, '?' for other characters), at most ROMAJI_TEXT_WIDTH characters,
// and "]".
constexpr int ROMAJI_TEXT_WIDTH = 14; // the line then ends at character 73, inside the list
void format_romaji_match_line(char* out, size_t out_size, const RomView& rom, uint32_t offset,
                              const ClassSearch& search, const int32_t* bases);

// The units from `at` in romaji as the window shows them, cut to `width` characters at a
// syllable's end; a cut is marked by '>' in the last place.
std::string romaji_text(const RomView& rom, uint64_t at, int bytes, const ClassSearch& search,
                        const int32_t* bases, int width);

// The window's hex line in the columns of the Latin one: "%06X: ", 16 hex bytes, then "["
// the line's units in romaji, cut to 16 characters as romaji_text does, and "] ". With
// 16-bit units they start at the line's first byte plus `parity` (the match's offset & 1),
// so the text reads in the match's alignment.
void format_romaji_hex_line(char* out, size_t out_size, const RomView& rom, uint32_t line_index,
                            const ClassSearch& search, const int32_t* bases, int parity);
