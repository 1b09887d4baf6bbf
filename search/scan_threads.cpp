#include "search/scan_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int MOST_THREADS = 4;

struct HeldMatch {
    uint32_t offset;
    MatchBases bases;
};

// A helper's segment of matches, waiting for the calling thread. Each helper has two, so
// that it scans its next segment while the last one is handed on.
struct HeldSegment {
    std::vector<HeldMatch> matches;
    bool full = false; // under SharedScan::mutex
};

struct SharedScan {
    ScanEngine engine;
    const RomView* rom;
    const TextAnalysis* analysis;
    uint64_t starts, segment_starts, segments;
    int threads;
    std::unique_ptr<HeldSegment[][2]> held; // [helper - 1][round % 2]
    std::mutex mutex;
    std::condition_variable changed;
    // The calling thread needs nothing more. Set under the mutex, so that no wait misses it;
    // read without it by the holding sink, where a late look only scans a little further.
    std::atomic<bool> stop{false};
};

struct Holder {
    HeldSegment* segment;
    const std::atomic<bool>* stop;
};

bool hold_match(void* context, uint32_t offset, const MatchBases& bases) {
    Holder* holder = static_cast<Holder*>(context);
    holder->segment->matches.push_back({offset, bases});
    return !holder->stop->load(std::memory_order_relaxed);
}

uint64_t segment_end(const SharedScan& scan, uint64_t segment) {
    return std::min(scan.starts, (segment + 1) * scan.segment_starts);
}

void run_helper(SharedScan* scan, int helper) {
    uint64_t round = 0;
    for (uint64_t segment = helper; segment < scan->segments; segment += scan->threads, round++) {
        HeldSegment& held = scan->held[helper - 1][round % 2];
        {
            std::unique_lock<std::mutex> lock(scan->mutex);
            scan->changed.wait(lock, [&] { return !held.full || scan->stop; });
            if (scan->stop) return;
        }
        held.matches.clear();
        Holder holder = {&held, &scan->stop};
        relative_scan_range(scan->engine, *scan->rom, *scan->analysis,
                            segment * scan->segment_starts, segment_end(*scan, segment), hold_match,
                            &holder);
        {
            std::lock_guard<std::mutex> lock(scan->mutex);
            held.full = true;
        }
        scan->changed.notify_all();
    }
}

// False when the sink said stop.
bool hand_on(SharedScan* scan, uint64_t segment, MatchSink sink, void* context) {
    const int helper = int(segment % scan->threads);
    HeldSegment& held = scan->held[helper - 1][(segment / scan->threads) % 2];
    {
        std::unique_lock<std::mutex> lock(scan->mutex);
        scan->changed.wait(lock, [&] { return held.full; });
    }
    bool go_on = true;
    for (const HeldMatch& match : held.matches) {
        go_on = sink(context, match.offset, match.bases);
        if (!go_on) break;
    }
    {
        std::lock_guard<std::mutex> lock(scan->mutex);
        held.full = false;
    }
    scan->changed.notify_all();
    return go_on;
}

void stop_helpers(SharedScan* scan, std::vector<std::thread>* helpers) {
    {
        std::lock_guard<std::mutex> lock(scan->mutex);
        scan->stop = true;
    }
    scan->changed.notify_all();
    for (std::thread& helper : *helpers)
        helper.join();
}

} // namespace

ScanPlan default_scan_plan(uint32_t image_size) {
    int threads = 1;
    if (image_size >= SHARED_SCAN_MIN_SIZE)
        threads = std::max(1, std::min<int>(MOST_THREADS, std::thread::hardware_concurrency()));
    return {best_scan_engine(), threads, SHARED_SCAN_SEGMENT};
}

void relative_scan_shared(const ScanPlan& plan, const RomView& rom, const TextAnalysis& analysis,
                          MatchSink sink, void* context) {
    SharedScan scan;
    scan.engine = plan.engine;
    scan.rom = &rom;
    scan.analysis = &analysis;
    scan.starts = scan_start_count(rom, analysis);
    scan.segment_starts = std::max<uint64_t>(plan.segment_starts, 1);
    scan.segments = (scan.starts + scan.segment_starts - 1) / scan.segment_starts;
    scan.threads = int(std::min<uint64_t>(std::max(plan.threads, 1), scan.segments));
    if (scan.threads <= 1) {
        relative_scan_range(plan.engine, rom, analysis, 0, scan.starts, sink, context);
        return;
    }
    scan.held.reset(new HeldSegment[scan.threads - 1][2]);
    std::vector<std::thread> helpers;
    try {
        for (int helper = 1; helper < scan.threads; helper++)
            helpers.emplace_back(run_helper, &scan, helper);
    } catch (const std::system_error&) {
        // Nothing has reached the sink yet, so the calling thread can start over alone.
        stop_helpers(&scan, &helpers);
        relative_scan_range(plan.engine, rom, analysis, 0, scan.starts, sink, context);
        return;
    }
    for (uint64_t segment = 0; segment < scan.segments; segment++) {
        bool go_on =
            segment % scan.threads == 0
                ? relative_scan_range(plan.engine, rom, analysis, segment * scan.segment_starts,
                                      segment_end(scan, segment), sink, context)
                : hand_on(&scan, segment, sink, context);
        if (!go_on) break;
    }
    stop_helpers(&scan, &helpers);
}
