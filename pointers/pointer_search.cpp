/*
 * Finds every image offset holding one of a few pointer values in a given format. make_patterns
 * encodes the values to their stored bytes and drops values too wide for the format and repeats.
 * scan_range runs an SSE2 or AVX2 prefilter on the first two bytes, confirms survivors through
 * check_at, and finishes one offset at a time. Places come out in ascending offset order, one per
 * offset, and from 64 MiB the best engine splits the work over two threads.
 */
#include "pointers/pointer_search.h"

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANDREL_POINTER_SSE2 1
#endif

namespace {

// The values searched for, as the bytes the image holds.
struct Patterns {
    int count;
    int width;
    // Only the first width bytes of each row are compared; 4 bytes fit any width.
    uint8_t bytes[MAX_POINTER_VALUES][4];
    uint32_t values[MAX_POINTER_VALUES];
};

Patterns make_patterns(PointerFormat format, const uint32_t* values, int value_count) {
    Patterns patterns{};
    patterns.width = format.width;
    // Values beyond the first MAX_POINTER_VALUES kept ones are not searched for.
    for (int i = 0; i < value_count && patterns.count < MAX_POINTER_VALUES; ++i) {
        uint8_t encoded[4];
        if (!write_pointer(encoded, sizeof encoded, 0, format, values[i]))
            continue; // does not fit the width
        bool repeated = false;
        // A repeat could never be the first match in pattern_at, so it is dropped instead of
        // compared for nothing.
        for (int k = 0; k < patterns.count; ++k)
            repeated = repeated || patterns.values[k] == values[i];
        if (repeated) continue;
        std::memcpy(patterns.bytes[patterns.count], encoded, 4);
        patterns.values[patterns.count++] = values[i];
    }
    return patterns;
}

// The pattern at p (p + width <= size), or -1.
inline int pattern_at(const Patterns& patterns, const uint8_t* bytes, size_t p) {
    for (int k = 0; k < patterns.count; ++k)
        if (std::memcmp(bytes + p, patterns.bytes[k], patterns.width) == 0) return k;
    return -1;
}

inline void check_at(const Patterns& patterns, const uint8_t* bytes, size_t p,
                     std::vector<PointerPlace>* places) {
    int k = pattern_at(patterns, bytes, p);
    if (k >= 0) places->push_back({uint32_t(p), patterns.values[k]});
}

// Start offsets begin .. end - 1, one at a time.
size_t scan_portable(const Patterns& patterns, const uint8_t* bytes, size_t begin, size_t end,
                     std::vector<PointerPlace>* places) {
    for (size_t p = begin; p < end; ++p)
        check_at(patterns, bytes, p, places);
    return end;
}

// Each mask bit is an offset whose first two bytes are those of some pattern; the survivors go
// through the whole comparison. Returns the first offset not yet scanned.
#ifdef VANDREL_POINTER_SSE2
size_t scan_sse2(const Patterns& patterns, const uint8_t* bytes, size_t size, size_t begin,
                 size_t end, std::vector<PointerPlace>* places) {
    __m128i first[MAX_POINTER_VALUES], second[MAX_POINTER_VALUES];
    for (int k = 0; k < patterns.count; ++k) {
        first[k] = _mm_set1_epi8(char(patterns.bytes[k][0]));
        second[k] = _mm_set1_epi8(char(patterns.bytes[k][1]));
    }
    size_t p = begin;
    // The second load reads bytes p + 1 to p + 16, so a block needs 17 bytes left in the image as
    // well as 16 start offsets. Whatever it cannot cover goes to scan_portable.
    for (; p + 16 <= end && p + 17 <= size; p += 16) {
        __m128i at0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p));
        __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + 1));
        __m128i hits = _mm_setzero_si128();
        for (int k = 0; k < patterns.count; ++k)
            hits = _mm_or_si128(
                hits, _mm_and_si128(_mm_cmpeq_epi8(at0, first[k]), _mm_cmpeq_epi8(at1, second[k])));
        // Bit j is set when bytes p + j and p + j + 1 equal some pattern's first two; mask 0b1010
        // checks offsets p + 1 and then p + 3.
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask) {
            check_at(patterns, bytes, p + __builtin_ctz(mask), places);
            mask &= mask - 1;
        }
    }
    return p;
}

__attribute__((target("avx2"))) size_t scan_avx2(const Patterns& patterns, const uint8_t* bytes,
                                                 size_t size, size_t begin, size_t end,
                                                 std::vector<PointerPlace>* places) {
    __m256i first[MAX_POINTER_VALUES], second[MAX_POINTER_VALUES];
    for (int k = 0; k < patterns.count; ++k) {
        first[k] = _mm256_set1_epi8(char(patterns.bytes[k][0]));
        second[k] = _mm256_set1_epi8(char(patterns.bytes[k][1]));
    }
    size_t p = begin;
    // This is the same prefilter with 32 lanes, so each block needs 33 bytes left.
    for (; p + 32 <= end && p + 33 <= size; p += 32) {
        __m256i at0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + p));
        __m256i at1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + p + 1));
        __m256i hits = _mm256_setzero_si256();
        for (int k = 0; k < patterns.count; ++k)
            hits = _mm256_or_si256(hits, _mm256_and_si256(_mm256_cmpeq_epi8(at0, first[k]),
                                                          _mm256_cmpeq_epi8(at1, second[k])));
        unsigned mask = unsigned(_mm256_movemask_epi8(hits));
        while (mask) {
            check_at(patterns, bytes, p + __builtin_ctz(mask), places);
            mask &= mask - 1;
        }
    }
    return p;
}
#endif

// Start offsets begin .. end - 1 with the widest engine, the tail one at a time.
void scan_range(PointerScanEngine engine, const Patterns& patterns, const uint8_t* bytes,
                size_t size, size_t begin, size_t end, std::vector<PointerPlace>* places) {
    size_t p = begin;
#ifdef VANDREL_POINTER_SSE2
    // The prefilter compares two bytes, so 1-byte pointers and the other engines go straight to
    // the portable loop.
    if (engine == POINTER_SCAN_BEST && patterns.width >= 2) {
        // The CPU is probed once; the static local is initialised on first use, even when both
        // threads arrive together.
        static const bool has_avx2 = __builtin_cpu_supports("avx2");
        p = has_avx2 ? scan_avx2(patterns, bytes, size, p, end, places)
                     : scan_sse2(patterns, bytes, size, p, end, places);
    }
#else
    (void)engine;
    (void)size;
#endif
    // Finishes from wherever the vector loop stopped.
    scan_portable(patterns, bytes, p, end, places);
}

// From here on a second thread scans the upper half: below it the thread costs more than it saves.
constexpr size_t TWO_THREADS_FROM = size_t(64) << 20;

} // namespace

std::vector<PointerPlace> find_pointer_values_with(PointerScanEngine engine, const uint8_t* bytes,
                                                   size_t size, PointerFormat format,
                                                   const uint32_t* values, int value_count) {
    std::vector<PointerPlace> places;
    if (format.width < 1 || format.width > 4 || size < size_t(format.width)) return places;
    Patterns patterns = make_patterns(format, values, value_count);
    if (patterns.count == 0) return places;
    // Example: size 10 and width 3 give end 8, so start offsets 0 to 7 are scanned.
    size_t end = size - format.width + 1; // one past the last start offset
    if (engine != POINTER_SCAN_BEST || size < TWO_THREADS_FROM) {
        scan_range(engine, patterns, bytes, size, 0, end, &places);
        return places;
    }
    // Each thread fills its own vector, and the input is only read. Joining first and then
    // appending upper after places keeps offsets ascending.
    size_t middle = end / 2;
    std::vector<PointerPlace> upper;
    std::thread helper([&] { scan_range(engine, patterns, bytes, size, middle, end, &upper); });
    scan_range(engine, patterns, bytes, size, 0, middle, &places);
    helper.join();
    places.insert(places.end(), upper.begin(), upper.end());
    return places;
}

std::vector<PointerPlace> find_pointer_values(const uint8_t* bytes, size_t size,
                                              PointerFormat format, const uint32_t* values,
                                              int value_count) {
    return find_pointer_values_with(POINTER_SCAN_BEST, bytes, size, format, values, value_count);
}

std::vector<PointerPlace> find_pointers_to(const uint8_t* bytes, size_t size, const AddressMap& map,
                                           PointerFormat format, uint32_t target_offset) {
    uint32_t addresses[MAX_MIRRORS];
    int count = cpu_addresses(map, target_offset, addresses);
    for (int i = 0; i < count; ++i)
        addresses[i] &= pointer_mask(format.width);
    // Under snes-lorom with width 2, $02:A345 and $82:A345 both mask to 0xA345, and make_patterns
    // drops the repeat.
    return find_pointer_values(bytes, size, format, addresses, count);
}
