#pragma once
// The fast filter in front of the exact match rule: it tests many start offsets at once
// against one or two differences the text requires and lists the survivors.
#include <atomic>
#include <cstdint>
#include <vector>

#include "search/relative_search.h"

// A pair of text positions of one class whose bytes must differ by `difference` modulo 256.
// Modulo 256 alone is not the whole rule, so every survivor goes on to the exact rule.
struct ScanPair {
    int anchor_position; // the class's first member
    int member_position; // a later member of the same class
    uint8_t difference;  // text[member] - text[anchor], low 8 bits
};

struct ScanFilter {
    int pair_count; // 0 (every offset survives) or 2; a text with one pair repeats it
    ScanPair pairs[2];
};

// Picks the two pairs most likely to reject an offset.
void build_scan_filter(const TextAnalysis& analysis, ScanFilter* filter);

// The ways of running the filter, narrowest first. Portable runs anywhere.
enum ScanEngine {
    SCAN_ENGINE_PORTABLE,
    SCAN_ENGINE_SSE2,
    SCAN_ENGINE_AVX2,
    SCAN_ENGINE_AVX512, // AVX-512 F and BW
    SCAN_ENGINE_COUNT
};

bool scan_engine_available(ScanEngine engine);
ScanEngine best_scan_engine(); // the widest this processor runs
const char* scan_engine_name(ScanEngine engine);

// Start offsets filtered per call; a multiple of every engine's block of 64 offsets.
constexpr int FILTER_CHUNK = 4096;

struct Survivors {
    int count;
    uint32_t offsets[FILTER_CHUNK];
    // Set by the filter when the chunk it listed was busy: the next chunk is then most likely
    // busy too, and is listed block by block from its start without first testing groups.
    bool busy = false;
};

// Lists, in ascending order, the start offsets among begin .. begin + count - 1
// (count at most FILTER_CHUNK) that pass the filter. Every byte it reads lies below
// begin + count - 1 + the text's length, so it stays inside the file as long as the
// last offset leaves room for the text.
void filter_offsets(ScanEngine engine, const uint8_t* data, uint32_t begin, int count,
                    const ScanFilter& filter, Survivors* survivors);

// Start offsets that relative_scan tries: those whose text fits in the image.
uint64_t scan_start_count(const RomView& rom, const TextAnalysis& analysis);

// Tries start offsets first .. end - 1 (end at most scan_start_count) with a chosen engine,
// handing each accepted one to the sink in ascending order. False when the sink said stop.
bool relative_scan_range(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                         uint64_t first, uint64_t end, MatchSink sink, void* context);

// A match as the scan holds it until the sink takes it: 8 bytes where FoundMatch takes 16.
// A short text can have a match every few hundred bytes, and a helper thread's list of them
// is read back by the calling thread from the other core's cache: half the bytes, half that
// cost. The base of a class the text has no member of is not held: it is NO_BASE in every
// match.
struct HeldMatch {
    uint32_t offset;
    uint8_t bases[CLASS_COUNT]; // in class order
};

// The bases of a match held for the text analysed as `analysis`.
inline MatchBases held_bases(const HeldMatch& match, const TextAnalysis& analysis) {
    auto base = [&](int k) {
        return analysis.anchor[k] == NO_ANCHOR ? NO_BASE : int(match.bases[k]);
    };
    return {base(CLASS_LOWER), base(CLASS_UPPER), base(CLASS_DIGIT)};
}

// relative_scan_range that appends the matches to a list instead of handing them on one by one,
// and calls between(context) after each chunk; ends (returning false) once that says false.
bool relative_scan_range_held(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                              uint64_t first, uint64_t end, std::vector<HeldMatch>* held,
                              bool (*between)(void* context), void* context);

// relative_scan with a chosen engine on the calling thread alone, so that tests and the
// benchmark can compare them.
void relative_scan_with_engine(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                               MatchSink sink, void* context);
