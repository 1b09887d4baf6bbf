#pragma once
// The scan on several cores. The start offsets are cut into segments that the threads take
// one after another as each becomes free, holding each segment's matches until its turn;
// the calling thread hands them to the sink in order, and scans a segment ahead itself
// whenever the next one is not ready (on a busy machine a helper may wait long for a core).
// The sink therefore sees exactly the matches of one plain scan, in the same order, on the
// calling thread, and once it says stop it is not called again.
#include <cstdint>

#include "search/scan_filter.h"

struct ScanPlan {
    ScanEngine engine;
    int threads;             // the calling thread included; 1 scans without helpers
    uint64_t segment_starts; // start offsets in one segment (at least 1)
};

// Images smaller than this are scanned by the calling thread alone: starting a helper
// would cost more than it saves.
constexpr uint32_t SHARED_SCAN_MIN_SIZE = uint32_t(16) << 20;
// Large enough that handing a segment over costs little beside scanning it, small enough
// that a sink saying stop early leaves little scanned for nothing.
constexpr uint64_t SHARED_SCAN_SEGMENT = uint64_t(2) << 20;

// The widest engine, and every core (at most four: memory is the limit beyond) for a large
// image.
ScanPlan default_scan_plan(uint32_t image_size);

// relative_scan as the plan says. A helper that cannot be started leaves the work to the
// calling thread.
void relative_scan_shared(const ScanPlan& plan, const RomView& rom, const TextAnalysis& analysis,
                          MatchSink sink, void* context);
