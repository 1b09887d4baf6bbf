#include "search/scan_filter.h"

#include <cstdlib>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define VANDREL_X86 1
#include <immintrin.h>
#else
#define VANDREL_X86 0
#endif

// How often a pair lets a random offset through is the same for every difference, but
// ROM images are full of runs of one byte (padding) and of small steps (pictures, sound):
// a difference of 0 is the weakest and larger differences are stronger.
static int pair_strength(const ScanPair& pair) {
    int difference = static_cast<int8_t>(pair.difference);
    return difference == 0 ? 0 : 1 + std::abs(difference);
}

void build_scan_filter(const TextAnalysis& analysis, ScanFilter* filter) {
    ScanPair strongest[2] = {}; // strongest[0] is at least as strong as strongest[1]
    int found = 0;
    for (int k = 0; k < CLASS_COUNT; k++) {
        int a = analysis.anchor[k];
        if (a == NO_ANCHOR) continue;
        for (int j = a + 1; j < analysis.length; j++) {
            if (!analysis.member[k][j]) continue;
            ScanPair pair = {a, j, static_cast<uint8_t>(analysis.text[j] - analysis.text[a])};
            if (found == 0 || pair_strength(pair) > pair_strength(strongest[0])) {
                strongest[1] = strongest[0];
                strongest[0] = pair;
            } else if (found == 1 || pair_strength(pair) > pair_strength(strongest[1])) {
                strongest[1] = pair;
            }
            found++;
        }
    }
    filter->pair_count = found == 0 ? 0 : 2;
    filter->pairs[0] = strongest[0];
    filter->pairs[1] = found == 1 ? strongest[0] : strongest[1];
}

static bool pair_holds(const uint8_t* p, const ScanPair& pair) {
    return static_cast<uint8_t>(p[pair.member_position] - p[pair.anchor_position]) ==
           pair.difference;
}

// Appends the offsets from .. to - 1 that pass; the vector loops finish their chunks here.
static void filter_portable(const uint8_t* data, uint32_t from, uint32_t to,
                            const ScanFilter& filter, Survivors* survivors) {
    for (uint32_t s = from; s < to; s++) {
        const uint8_t* p = data + s;
        if (filter.pair_count == 0 ||
            (pair_holds(p, filter.pairs[0]) && pair_holds(p, filter.pairs[1])))
            survivors->offsets[survivors->count++] = s;
    }
}

#if VANDREL_X86

// The hardware prefetcher alone leaves the loops waiting for memory; asking for the line
// 2 KiB ahead brought a 256 MiB scan from about 1.5 to about 1.0 times a memchr pass.
// Prefetching never faults, so the address may lie past the buffer; it is formed as an
// integer so that no pointer past the buffer exists.
constexpr uintptr_t PREFETCH_AHEAD = 2048;

static inline void prefetch_ahead(const uint8_t* at) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(at) + PREFETCH_AHEAD),
                 _MM_HINT_T0);
}

// The AVX2 and AVX-512 loops test this many offsets before they look at the masks: in most
// groups no offset survives, and one test skips the listing of all four blocks. Where
// survivors are common (a text of one pair, or an image that matches it everywhere) that
// test goes either way and costs more than it saves, so after BUSY_GROUPS groups with
// survivors the rest of the chunk is listed block by block without it, and so is the next
// chunk from its start when this one listed BUSY_CHUNK offsets or more (Survivors::busy).
constexpr uint32_t GROUP = 256;
constexpr int BUSY_GROUPS = 4;
// One offset in every other group on average.
constexpr int BUSY_CHUNK = FILTER_CHUNK / GROUP / 2;

// Defined for 0 as well (gives 63), so it can be used without testing the mask first.
static inline int lowest_set_bit(uint64_t mask) {
    return __builtin_ctzll(mask | 0x8000000000000000ULL);
}

// Appends the offsets whose bits are set in mask (bit i for offset s + i), for a block of
// 64 offsets. Nearly every mask is empty or holds one bit (even a text of one pair leaves
// one offset in 256), so one entry is written unconditionally and counted only when it
// exists: the usual case takes no branch that depends on the image, and the loop for a
// second bit is rarely entered. The write stays inside the list, as at most the offsets
// before this block were listed so far.
static inline void append_mask(uint32_t* offsets, int* count, uint64_t mask, uint32_t s) {
    offsets[*count] = s + lowest_set_bit(mask);
    *count += mask != 0;
    for (uint64_t rest = mask & (mask - 1); __builtin_expect(rest != 0, 0); rest &= rest - 1)
        offsets[(*count)++] = s + lowest_set_bit(rest);
}

// The first byte each load of a block reads, for offset 0; kept out of the filter so that
// the loops hold them in registers.
struct PairPointers {
    const uint8_t *anchor0, *member0, *anchor1, *member1;
};

static PairPointers pair_pointers(const uint8_t* data, const ScanFilter& filter) {
    return {data + filter.pairs[0].anchor_position, data + filter.pairs[0].member_position,
            data + filter.pairs[1].anchor_position, data + filter.pairs[1].member_position};
}

// A text with a single pair has it twice in the filter; the loops below are built once for
// two pairs and once for that one (ONE_PAIR), which then needs half the loads.
static bool has_one_pair(const ScanFilter& filter) {
    return filter.pairs[0].anchor_position == filter.pairs[1].anchor_position &&
           filter.pairs[0].member_position == filter.pairs[1].member_position;
}

// Bit i set when offset s + i passes both pairs, for 16 offsets.
template <bool ONE_PAIR>
static inline uint64_t block_mask_sse2(const PairPointers& p, uint32_t s, __m128i difference0,
                                       __m128i difference1) {
    auto load = [s](const uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + s));
    };
    __m128i pass = _mm_cmpeq_epi8(_mm_sub_epi8(load(p.member0), load(p.anchor0)), difference0);
    if (!ONE_PAIR)
        pass = _mm_and_si128(
            pass, _mm_cmpeq_epi8(_mm_sub_epi8(load(p.member1), load(p.anchor1)), difference1));
    return static_cast<uint32_t>(_mm_movemask_epi8(pass));
}

template <bool ONE_PAIR>
static void filter_sse2(const uint8_t* data, uint32_t begin, int count, const ScanFilter& filter,
                        Survivors* survivors) {
    const PairPointers p = pair_pointers(data, filter);
    const __m128i difference0 = _mm_set1_epi8(static_cast<char>(filter.pairs[0].difference));
    const __m128i difference1 = _mm_set1_epi8(static_cast<char>(filter.pairs[1].difference));
    const uint32_t end = begin + count;
    // A local count stays in a register; through the list it would be stored every block.
    int listed = survivors->count;
    uint32_t s = begin;
    for (; end - s >= 64; s += 64) {
        prefetch_ahead(p.anchor0 + s);
        uint64_t mask = block_mask_sse2<ONE_PAIR>(p, s, difference0, difference1) |
                        block_mask_sse2<ONE_PAIR>(p, s + 16, difference0, difference1) << 16 |
                        block_mask_sse2<ONE_PAIR>(p, s + 32, difference0, difference1) << 32 |
                        block_mask_sse2<ONE_PAIR>(p, s + 48, difference0, difference1) << 48;
        append_mask(survivors->offsets, &listed, mask, s);
    }
    survivors->busy = listed - survivors->count >= BUSY_CHUNK;
    survivors->count = listed;
    filter_portable(data, s, end, filter, survivors);
}

__attribute__((target("avx2"))) static inline __m256i load_avx2(const uint8_t* at, uint32_t s) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + s));
}

// Bit i set when offset s + i passes both pairs, for 32 offsets.
template <bool ONE_PAIR>
__attribute__((target("avx2"))) static inline uint64_t
block_mask_avx2(const PairPointers& p, uint32_t s, __m256i difference0, __m256i difference1) {
    __m256i pass = _mm256_cmpeq_epi8(
        _mm256_sub_epi8(load_avx2(p.member0, s), load_avx2(p.anchor0, s)), difference0);
    if (!ONE_PAIR)
        pass = _mm256_and_si256(
            pass, _mm256_cmpeq_epi8(
                      _mm256_sub_epi8(load_avx2(p.member1, s), load_avx2(p.anchor1, s)),
                      difference1));
    return static_cast<uint32_t>(_mm256_movemask_epi8(pass));
}

template <bool ONE_PAIR>
__attribute__((target("avx2"))) static void filter_avx2(const uint8_t* data, uint32_t begin,
                                                        int count, const ScanFilter& filter,
                                                        Survivors* survivors) {
    const PairPointers p = pair_pointers(data, filter);
    const __m256i difference0 = _mm256_set1_epi8(static_cast<char>(filter.pairs[0].difference));
    const __m256i difference1 = _mm256_set1_epi8(static_cast<char>(filter.pairs[1].difference));
    const uint32_t end = begin + count;
    // A local count stays in a register; through the list it would be stored every block.
    int listed = survivors->count;
    int busy_groups = 0;
    uint32_t s = begin;
    for (; !survivors->busy && end - s >= GROUP; s += GROUP) {
        uint64_t masks[GROUP / 64];
        uint64_t any = 0;
#pragma GCC unroll 4
        for (uint32_t b = 0; b < GROUP / 64; b++) {
            prefetch_ahead(p.anchor0 + s + 64 * b);
            masks[b] = block_mask_avx2<ONE_PAIR>(p, s + 64 * b, difference0, difference1) |
                       block_mask_avx2<ONE_PAIR>(p, s + 64 * b + 32, difference0, difference1)
                           << 32;
            any |= masks[b];
        }
        if (any == 0) continue;
#pragma GCC unroll 4
        for (uint32_t b = 0; b < GROUP / 64; b++)
            append_mask(survivors->offsets, &listed, masks[b], s + 64 * b);
        if (++busy_groups == BUSY_GROUPS) {
            s += GROUP;
            break;
        }
    }
    // The busy blocks: prefetched as well, or they wait for memory.
    for (; end - s >= 64; s += 64) {
        prefetch_ahead(p.anchor0 + s);
        uint64_t mask = block_mask_avx2<ONE_PAIR>(p, s, difference0, difference1) |
                        block_mask_avx2<ONE_PAIR>(p, s + 32, difference0, difference1) << 32;
        append_mask(survivors->offsets, &listed, mask, s);
    }
    survivors->busy = listed - survivors->count >= BUSY_CHUNK;
    survivors->count = listed;
    filter_portable(data, s, end, filter, survivors);
}

// The 64 offsets of a block in one register each, and the comparisons write mask registers:
// the block's mask needs no movemask and no shifts. (Processors that split 64-byte operations
// in two, AMD's, run this about as fast as the AVX2 loop; memory is the limit either way.)
template <bool ONE_PAIR>
__attribute__((target("avx512f,avx512bw,avx512vl"))) static inline uint64_t
block_mask_avx512(const PairPointers& p, uint32_t s, __m512i difference0, __m512i difference1) {
    __mmask64 pass0 = _mm512_cmpeq_epi8_mask(
        _mm512_sub_epi8(_mm512_loadu_si512(p.member0 + s), _mm512_loadu_si512(p.anchor0 + s)),
        difference0);
    if (ONE_PAIR) return pass0;
    return _mm512_mask_cmpeq_epi8_mask(
        pass0,
        _mm512_sub_epi8(_mm512_loadu_si512(p.member1 + s), _mm512_loadu_si512(p.anchor1 + s)),
        difference1);
}

template <bool ONE_PAIR>
__attribute__((target("avx512f,avx512bw,avx512vl"))) static void
filter_avx512(const uint8_t* data, uint32_t begin, int count, const ScanFilter& filter,
              Survivors* survivors) {
    const PairPointers p = pair_pointers(data, filter);
    const __m512i difference0 = _mm512_set1_epi8(static_cast<char>(filter.pairs[0].difference));
    const __m512i difference1 = _mm512_set1_epi8(static_cast<char>(filter.pairs[1].difference));
    const uint32_t end = begin + count;
    int listed = survivors->count;
    int busy_groups = 0;
    uint32_t s = begin;
    for (; !survivors->busy && end - s >= GROUP; s += GROUP) {
        uint64_t masks[GROUP / 64];
        uint64_t any = 0;
#pragma GCC unroll 4
        for (uint32_t b = 0; b < GROUP / 64; b++) {
            prefetch_ahead(p.anchor0 + s + 64 * b);
            masks[b] = block_mask_avx512<ONE_PAIR>(p, s + 64 * b, difference0, difference1);
            any |= masks[b];
        }
        if (any == 0) continue;
#pragma GCC unroll 4
        for (uint32_t b = 0; b < GROUP / 64; b++)
            append_mask(survivors->offsets, &listed, masks[b], s + 64 * b);
        if (++busy_groups == BUSY_GROUPS) {
            s += GROUP;
            break;
        }
    }
    // The busy blocks: prefetched as well, or they wait for memory.
    for (; end - s >= 64; s += 64) {
        prefetch_ahead(p.anchor0 + s);
        append_mask(survivors->offsets, &listed,
                    block_mask_avx512<ONE_PAIR>(p, s, difference0, difference1), s);
    }
    survivors->busy = listed - survivors->count >= BUSY_CHUNK;
    survivors->count = listed;
    filter_portable(data, s, end, filter, survivors);
}

#endif

bool scan_engine_available(ScanEngine engine) {
    switch (engine) {
    case SCAN_ENGINE_PORTABLE:
        return true;
#if VANDREL_X86
    case SCAN_ENGINE_SSE2:
        return true; // part of every x86-64 processor
    case SCAN_ENGINE_AVX2:
        return __builtin_cpu_supports("avx2");
    case SCAN_ENGINE_AVX512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
#endif
    default:
        return false;
    }
}

ScanEngine best_scan_engine() {
    static const ScanEngine best = [] {
        ScanEngine widest = SCAN_ENGINE_PORTABLE;
        for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
            if (scan_engine_available(static_cast<ScanEngine>(e)))
                widest = static_cast<ScanEngine>(e);
        }
        return widest;
    }();
    return best;
}

const char* scan_engine_name(ScanEngine engine) {
    static const char* const NAMES[SCAN_ENGINE_COUNT] = {
        "portable", // SCAN_ENGINE_PORTABLE
        "sse2",     // SCAN_ENGINE_SSE2
        "avx2",     // SCAN_ENGINE_AVX2
        "avx512",   // SCAN_ENGINE_AVX512
    };
    return engine >= 0 && engine < SCAN_ENGINE_COUNT ? NAMES[engine] : "?";
}

void filter_offsets(ScanEngine engine, const uint8_t* data, uint32_t begin, int count,
                    const ScanFilter& filter, Survivors* survivors) {
    survivors->count = 0;
    // Without a pair every offset survives and there is nothing to test at width.
    if (filter.pair_count == 0 || !scan_engine_available(engine)) engine = SCAN_ENGINE_PORTABLE;
    switch (engine) {
#if VANDREL_X86
    case SCAN_ENGINE_SSE2:
        (has_one_pair(filter) ? filter_sse2<true> : filter_sse2<false>)(data, begin, count,
                                                                        filter, survivors);
        break;
    case SCAN_ENGINE_AVX2:
        (has_one_pair(filter) ? filter_avx2<true> : filter_avx2<false>)(data, begin, count,
                                                                        filter, survivors);
        break;
    case SCAN_ENGINE_AVX512:
        (has_one_pair(filter) ? filter_avx512<true> : filter_avx512<false>)(data, begin, count,
                                                                            filter, survivors);
        break;
#endif
    default:
        filter_portable(data, begin, begin + count, filter, survivors);
        break;
    }
}
