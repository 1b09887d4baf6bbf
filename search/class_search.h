#pragma once
// The relative search widened: any set of character classes, units of 8 or 16 bits, and
// runs of numbers. Positions of the text in one class must differ in the image exactly as
// they differ in the class; each class has its own base; other positions are free.
#include <cstdint>
#include <string>
#include <vector>

#include "rom/rom_view.h"
#include "search/char_classes.h"

enum UnitWidth { UNITS_8, UNITS_16LE, UNITS_16BE };

// "8" / "16le" / "16be"; false for anything else.
bool parse_unit_width(const std::string& word, UnitWidth* units);
const char* unit_width_word(UnitWidth units);
inline int unit_bytes(UnitWidth units) {
    return units == UNITS_8 ? 1 : 2;
}
inline int unit_max(UnitWidth units) {
    return units == UNITS_8 ? 255 : 65535;
}

// The unit at byte offset `at`; the caller keeps at + unit_bytes within the buffer.
inline int read_unit(const uint8_t* data, uint64_t at, UnitWidth units) {
    if (units == UNITS_8) return data[at];
    if (units == UNITS_16LE) return data[at] | (data[at + 1] << 8);
    return (data[at] << 8) | data[at + 1];
}

constexpr int MAX_CLASS_TEXT = 255; // characters (or numbers) searched at most
constexpr int32_t ABSENT_BASE = -1; // a class the text has no member of

// What the scan needs to know, built once per search.
struct ClassQuery {
    UnitWidth units;
    int length;                    // characters, 0..MAX_CLASS_TEXT
    std::vector<int> class_at;     // per position: index into the classes, or -1 (free)
    std::vector<int32_t> index_at; // per position: the unit it needs is base + index_at
    // Per class: the first member (or -1), the members, and the lowest and highest index
    // the class may take, so that every unit it stands for lies within 0..unit_max.
    std::vector<int> anchor;
    std::vector<int> count;
    std::vector<int32_t> lowest, highest;
};

// A text of code points through a class set; characters past MAX_CLASS_TEXT are dropped.
ClassQuery class_query(const ClassSet& set, const std::vector<uint32_t>& text, UnitWidth units);

// A number run: one class, one base, the unit that stands for the first number. Numbers
// range over 0..4294967295; past MAX_CLASS_TEXT they are dropped.
ClassQuery value_query(const std::vector<uint32_t>& numbers, UnitWidth units);

// Three or fewer class members in all: the user is warned before the scan.
bool is_weak_query(const ClassQuery& query);

// Called for each accepted offset in ascending order with one base per class
// (ABSENT_BASE for classes without members); returning false ends the scan.
typedef bool (*ClassMatchSink)(void* context, uint32_t offset, const int32_t* bases);

// Tries every byte offset s whose text fits (s + length * unit bytes <= rom.size; one unit
// for the empty text): with 16-bit units both alignments.
void class_scan(const RomView& rom, const ClassQuery& query, ClassMatchSink sink, void* context);

// The same with the vector filter turned off: the straightforward per-offset reading of
// the rule, for tests and the benchmark.
void class_scan_plain(const RomView& rom, const ClassQuery& query, ClassMatchSink sink,
                      void* context);
