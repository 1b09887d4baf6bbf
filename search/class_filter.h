#pragma once
// The fast filter in front of the widened search's exact rule: tests 16 or 32 start offsets
// at once against one or two unit differences the text requires.
#include <cstdint>

#include "search/class_search.h"

// Two text positions of one class, as byte distances from the start offset, whose units
// must differ by `difference` modulo 2^bits. Survivors still go through the exact rule.
struct UnitPair {
    int anchor_byte;
    int member_byte;
    uint32_t difference; // (index of member - index of anchor), low 8 or 16 bits
};

struct ClassFilter {
    UnitWidth units;
    int pair_count; // 0 (every offset survives) or 2; a text with one pair repeats it
    UnitPair pairs[2];
};

// Picks the two pairs most likely to reject an offset.
ClassFilter build_class_filter(const ClassQuery& query);

constexpr int CLASS_FILTER_CHUNK = 4096; // offsets per call, a multiple of 32

struct ClassSurvivors {
    int count;
    uint32_t offsets[CLASS_FILTER_CHUNK];
};

// Lists in ascending order the offsets among begin .. begin + count - 1 (count at most
// CLASS_FILTER_CHUNK) that pass. Reads only bytes below begin + count - 1 + the text's
// length in bytes, so the caller keeps the last offset one that leaves room for the text.
void class_filter_offsets(const uint8_t* data, uint32_t begin, int count, const ClassFilter& filter,
                          ClassSurvivors* survivors);
