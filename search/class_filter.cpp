/*
 * Narrows the start offsets of a class search with a cheap test before the full match.
 * build_class_filter picks from the query the two strongest pairs of positions that share a class,
 * and class_filter_offsets keeps the offsets where both unit differences match. On x86 an AVX2 or
 * SSE2 loop tests whole blocks of offsets, and the portable loop takes whatever is left. Survivors
 * are appended in ascending order.
 */
#include "search/class_filter.h"

#include <cstdlib>

#if defined(__x86_64__)
// Off x86 only the portable loop is compiled.
#define VANDREL_CLASS_X86 1
#include <immintrin.h>
#else
#define VANDREL_CLASS_X86 0
#endif

// As for the Latin filter: padding and gradients make small differences common in ROM
// images, so a difference of 0 is the weakest and larger ones are stronger.
static int pair_strength(int32_t difference) {
    // Examples: 0 gives 0, 1 gives 2, -3 gives 4.
    return difference == 0 ? 0 : 1 + std::abs(difference);
}

// Each class k with a position anchor[k] pairs that anchor with every later position of the same
// class. Since character i stands for base + i, the two units must differ by the difference of
// their indices. Example: the anchor at position 0 with index 3 and position 2 with index 7,
// 16-bit units: pair {0, 4, 4}, strength 5.
ClassFilter build_class_filter(const ClassQuery& query) {
    ClassFilter filter = {};
    filter.units = query.units;
    const int width = unit_bytes(query.units);
    // Masking makes a negative difference wrap as the unit subtraction does: -2 with 8-bit units
    // becomes 0xFE.
    const uint32_t mask = query.units == UNITS_8 ? 0xFF : 0xFFFF;
    UnitPair strongest[2] = {};
    // Starting at -1 lets even a strength-0 pair take a slot.
    int strength[2] = {-1, -1};
    int found = 0;
    for (size_t k = 0; k < query.anchor.size(); k++) {
        int a = query.anchor[k];
        if (a < 0) continue;
        for (int j = a + 1; j < query.length; j++) {
            if (query.class_at[j] != int(k)) continue;
            int32_t difference = query.index_at[j] - query.index_at[a];
            UnitPair pair = {a * width, j * width, uint32_t(difference) & mask};
            int s = pair_strength(difference);
            // Strict comparisons keep the earlier pair on ties.
            if (s > strength[0]) {
                strongest[1] = strongest[0];
                strength[1] = strength[0];
                strongest[0] = pair;
                strength[0] = s;
            } else if (s > strength[1]) {
                strongest[1] = pair;
                strength[1] = s;
            }
            found++;
        }
    }
    // With no pair the filter tests nothing and every offset survives; otherwise both slots are
    // always set.
    filter.pair_count = found == 0 ? 0 : 2;
    filter.pairs[0] = strongest[0];
    // A single pair fills both slots, so the two-pair test just checks it twice.
    filter.pairs[1] = found == 1 ? strongest[0] : strongest[1];
    return filter;
}

static bool pair_holds(const uint8_t* p, const UnitPair& pair, UnitWidth units) {
    uint32_t mask = units == UNITS_8 ? 0xFF : 0xFFFF;
    uint32_t member = uint32_t(read_unit(p, pair.member_byte, units));
    uint32_t anchor = uint32_t(read_unit(p, pair.anchor_byte, units));
    // Unsigned subtraction cut to the unit width matches the masked difference stored by
    // build_class_filter.
    return ((member - anchor) & mask) == pair.difference;
}

static void filter_portable(const uint8_t* data, uint32_t from, uint32_t to,
                            const ClassFilter& filter, ClassSurvivors* survivors) {
    // survivors->offsets needs room for every offset from..to-1, since each may survive.
    for (uint32_t s = from; s < to; s++) {
        const uint8_t* p = data + s;
        if (filter.pair_count == 0 || (pair_holds(p, filter.pairs[0], filter.units) &&
                                       pair_holds(p, filter.pairs[1], filter.units)))
            survivors->offsets[survivors->count++] = s;
    }
}

#if VANDREL_CLASS_X86

// Asking for the line 2 KiB ahead keeps the loop from waiting on memory.
static inline void prefetch_ahead(const uint8_t* at) {
    // The address is formed as an integer, and a prefetch does not fault, so aiming past the data
    // does no harm.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(at) + 2048),
                 _MM_HINT_T0);
}

static inline void append_mask(uint32_t mask, uint32_t first, ClassSurvivors* survivors) {
    while (mask) {
        // ctz gives the lowest set bit and the next line clears it, so offsets come out ascending.
        // Example: mask 0b1010 with first = 100 appends 101, then 103.
        survivors->offsets[survivors->count++] = first + __builtin_ctz(mask);
        mask &= mask - 1;
    }
}

// The four byte distances and two differences of a filter, held in registers by the loops.
struct PairPlaces {
    // Byte distances from the tested offset to each unit.
    size_t anchor0, member0, anchor1, member1;
    uint32_t difference0, difference1;
};

static PairPlaces pair_places(const ClassFilter& filter) {
    return {size_t(filter.pairs[0].anchor_byte), size_t(filter.pairs[0].member_byte),
            size_t(filter.pairs[1].anchor_byte), size_t(filter.pairs[1].member_byte),
            filter.pairs[0].difference,          filter.pairs[1].difference};
}

// Lane i of a 16-bit load at q holds the unit of offset q + 2i; big-endian units get their
// bytes swapped first, since a subtraction borrows from the low byte upwards.
template <UnitWidth UNITS>
__attribute__((target("avx2"))) static inline __m256i units_avx2(const uint8_t* at) {
    // Unaligned 32-byte load.
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    if (UNITS == UNITS_16BE) {
        // Swaps the two bytes of every 16-bit lane; little-endian units already match x86 order.
        const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                              1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        v = _mm256_shuffle_epi8(v, swap);
    }
    return v;
}

// All-ones lanes where both pairs hold for the offsets whose units start at q.
template <UnitWidth UNITS>
__attribute__((target("avx2"))) static inline __m256i
both_pairs_avx2(const uint8_t* q, const PairPlaces& at, __m256i d0, __m256i d1) {
    // UNITS is a template constant, so only one branch remains in each instance.
    if (UNITS == UNITS_8) {
        __m256i e0 = _mm256_cmpeq_epi8(
            _mm256_sub_epi8(units_avx2<UNITS>(q + at.member0), units_avx2<UNITS>(q + at.anchor0)),
            d0);
        __m256i e1 = _mm256_cmpeq_epi8(
            _mm256_sub_epi8(units_avx2<UNITS>(q + at.member1), units_avx2<UNITS>(q + at.anchor1)),
            d1);
        return _mm256_and_si256(e0, e1);
    }
    // 16-bit lanes wrap modulo 65536, matching the 0xFFFF mask of the differences.
    __m256i e0 = _mm256_cmpeq_epi16(
        _mm256_sub_epi16(units_avx2<UNITS>(q + at.member0), units_avx2<UNITS>(q + at.anchor0)), d0);
    __m256i e1 = _mm256_cmpeq_epi16(
        _mm256_sub_epi16(units_avx2<UNITS>(q + at.member1), units_avx2<UNITS>(q + at.anchor1)), d1);
    return _mm256_and_si256(e0, e1);
}

// 32 offsets a step: with 16-bit units one load at p covers the even offsets and one at
// p + 1 the odd ones; bit i of the mask stands for offset p + i.
template <UnitWidth UNITS>
__attribute__((target("avx2"))) static uint32_t filter_avx2(const uint8_t* data, uint32_t from,
                                                            uint32_t to, const ClassFilter& filter,
                                                            ClassSurvivors* survivors) {
    const PairPlaces at = pair_places(filter);
    // Casting to char or short keeps the low 8 or 16 bits, which is all the lanes compare.
    const __m256i d0 = UNITS == UNITS_8 ? _mm256_set1_epi8(char(at.difference0))
                                        : _mm256_set1_epi16(short(at.difference0));
    const __m256i d1 = UNITS == UNITS_8 ? _mm256_set1_epi8(char(at.difference1))
                                        : _mm256_set1_epi16(short(at.difference1));
    uint32_t s = from;
    // to - s avoids overflowing s + 32; fewer than 32 offsets remaining end the loop, and the
    // returned s tells the caller where the portable loop must resume.
    for (; to - s >= 32; s += 32) {
        const uint8_t* p = data + s;
        prefetch_ahead(p + at.member0);
        uint32_t mask;
        if (UNITS == UNITS_8) {
            mask = uint32_t(_mm256_movemask_epi8(both_pairs_avx2<UNITS>(p, at, d0, d1)));
        } else {
            __m256i even = both_pairs_avx2<UNITS>(p, at, d0, d1);
            __m256i odd = both_pairs_avx2<UNITS>(p + 1, at, d0, d1);
            // Each 16-bit lane sets two mask bits. For the load at p, lane i is offset p + 2i at
            // bit 2i, so 0x55... keeps it. For the load at p + 1, lane i is offset p + 2i + 1, and
            // 0xAA... keeps bit 2i + 1.
            mask = (uint32_t(_mm256_movemask_epi8(even)) & 0x55555555u) |
                   (uint32_t(_mm256_movemask_epi8(odd)) & 0xAAAAAAAAu);
        }
        if (mask) append_mask(mask, s, survivors);
    }
    return s;
}

template <UnitWidth UNITS> static inline __m128i units_sse2(const uint8_t* at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // SSE2 has no byte shuffle; shifting each 16-bit lane both ways and or-ing swaps its bytes.
    if (UNITS == UNITS_16BE) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    return v;
}

template <UnitWidth UNITS>
static inline __m128i both_pairs_sse2(const uint8_t* q, const PairPlaces& at, __m128i d0,
                                      __m128i d1) {
    if (UNITS == UNITS_8) {
        __m128i e0 = _mm_cmpeq_epi8(
            _mm_sub_epi8(units_sse2<UNITS>(q + at.member0), units_sse2<UNITS>(q + at.anchor0)), d0);
        __m128i e1 = _mm_cmpeq_epi8(
            _mm_sub_epi8(units_sse2<UNITS>(q + at.member1), units_sse2<UNITS>(q + at.anchor1)), d1);
        return _mm_and_si128(e0, e1);
    }
    __m128i e0 = _mm_cmpeq_epi16(
        _mm_sub_epi16(units_sse2<UNITS>(q + at.member0), units_sse2<UNITS>(q + at.anchor0)), d0);
    __m128i e1 = _mm_cmpeq_epi16(
        _mm_sub_epi16(units_sse2<UNITS>(q + at.member1), units_sse2<UNITS>(q + at.anchor1)), d1);
    return _mm_and_si128(e0, e1);
}

// 16 offsets a step, as above.
template <UnitWidth UNITS>
static uint32_t filter_sse2(const uint8_t* data, uint32_t from, uint32_t to,
                            const ClassFilter& filter, ClassSurvivors* survivors) {
    const PairPlaces at = pair_places(filter);
    const __m128i d0 = UNITS == UNITS_8 ? _mm_set1_epi8(char(at.difference0))
                                        : _mm_set1_epi16(short(at.difference0));
    const __m128i d1 = UNITS == UNITS_8 ? _mm_set1_epi8(char(at.difference1))
                                        : _mm_set1_epi16(short(at.difference1));
    uint32_t s = from;
    // Same stopping rule as the AVX2 loop, with 16 offsets.
    for (; to - s >= 16; s += 16) {
        const uint8_t* p = data + s;
        prefetch_ahead(p + at.member0);
        uint32_t mask;
        if (UNITS == UNITS_8) {
            mask = uint32_t(_mm_movemask_epi8(both_pairs_sse2<UNITS>(p, at, d0, d1)));
        } else {
            __m128i even = both_pairs_sse2<UNITS>(p, at, d0, d1);
            __m128i odd = both_pairs_sse2<UNITS>(p + 1, at, d0, d1);
            // 16 lanes of bytes give a 16-bit mask, so 0x5555 and 0xAAAA select even and odd
            // offsets.
            mask = (uint32_t(_mm_movemask_epi8(even)) & 0x5555u) |
                   (uint32_t(_mm_movemask_epi8(odd)) & 0xAAAAu);
        }
        if (mask) append_mask(mask, s, survivors);
    }
    return s;
}

static bool has_avx2() {
    // The CPU is asked once; the static local is initialized on first use.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

void class_filter_offsets(const uint8_t* data, uint32_t begin, int count, const ClassFilter& filter,
                          ClassSurvivors* survivors) {
    // Every call starts a fresh list.
    survivors->count = 0;
    uint32_t end = begin + uint32_t(count);
    uint32_t s = begin;
#if VANDREL_CLASS_X86
    // A vector block of offsets p .. p + 31 reads at most the bytes the last of them needs
    // (the odd lanes of 16-bit units start one byte later and end one unit earlier).
    if (filter.pair_count > 0) {
        // With no pairs the portable loop keeps every offset, so no vector loop runs.
        switch (filter.units) {
        case UNITS_8:
            s = has_avx2() ? filter_avx2<UNITS_8>(data, s, end, filter, survivors)
                           : filter_sse2<UNITS_8>(data, s, end, filter, survivors);
            break;
        case UNITS_16LE:
            s = has_avx2() ? filter_avx2<UNITS_16LE>(data, s, end, filter, survivors)
                           : filter_sse2<UNITS_16LE>(data, s, end, filter, survivors);
            break;
        case UNITS_16BE:
            s = has_avx2() ? filter_avx2<UNITS_16BE>(data, s, end, filter, survivors)
                           : filter_sse2<UNITS_16BE>(data, s, end, filter, survivors);
            break;
        }
    }
#endif
    // Takes the last offsets, fewer than one vector block, or all of them off x86 or when no pair
    // was found.
    filter_portable(data, s, end, filter, survivors);
}
