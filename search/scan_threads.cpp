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
// Segments that may be scanned ahead of the one the sink waits for, per thread.
constexpr uint64_t AHEAD_PER_THREAD = 4;

// A segment's matches, waiting for their turn at the sink.
struct HeldSegment {
    std::vector<HeldMatch> matches;
    bool done = false; // under SharedScan::mutex
};

struct SharedScan {
    ScanEngine engine;
    const RomView* rom;
    const TextAnalysis* analysis;
    uint64_t starts, segment_starts, segments;
    std::vector<HeldSegment> held; // segment k waits in held[k % held.size()]
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t next = 0;      // under mutex: the first segment no thread has taken
    uint64_t handed_on = 0; // under mutex: segments the sink has had
    // The calling thread needs nothing more. Set under the mutex, so that no wait misses it;
    // read without it by the holding sink, where a late look only scans a little further.
    std::atomic<bool> stop{false};
};

// Called with the mutex held: the next segment, when there is one and room to hold it.
bool may_take(const SharedScan& scan) {
    return scan.next < scan.segments && scan.next < scan.handed_on + scan.held.size();
}

// Scans a segment taken, straight into the sink or into its place in `held`. False when the
// sink said stop.
bool scan_segment(SharedScan* scan, uint64_t segment, MatchSink sink, void* context) {
    const uint64_t first = segment * scan->segment_starts;
    const uint64_t end = std::min(scan->starts, first + scan->segment_starts);
    if (sink != nullptr)
        return relative_scan_range(scan->engine, *scan->rom, *scan->analysis, first, end, sink,
                                   context);
    HeldSegment& held = scan->held[segment % scan->held.size()];
    held.matches.clear();
    relative_scan_range_held(scan->engine, *scan->rom, *scan->analysis, first, end,
                             &held.matches, scan->stop);
    {
        std::lock_guard<std::mutex> lock(scan->mutex);
        held.done = true;
    }
    scan->changed.notify_all();
    return true;
}

void run_helper(SharedScan* scan) {
    while (true) {
        uint64_t segment;
        {
            std::unique_lock<std::mutex> lock(scan->mutex);
            scan->changed.wait(lock, [&] {
                return scan->stop || may_take(*scan) || scan->next == scan->segments;
            });
            if (scan->stop || scan->next == scan->segments) return;
            segment = scan->next++;
        }
        scan_segment(scan, segment, nullptr, nullptr);
    }
}

// The calling thread: hands on the segments in order, and while the next one is not ready
// scans one ahead itself rather than wait. False when the sink said stop.
bool run_caller(SharedScan* scan, MatchSink sink, void* context) {
    std::unique_lock<std::mutex> lock(scan->mutex);
    while (scan->handed_on < scan->segments) {
        const uint64_t segment = scan->handed_on;
        HeldSegment& held = scan->held[segment % scan->held.size()];
        if (held.done) {
            lock.unlock();
            for (const HeldMatch& match : held.matches) {
                if (!sink(context, match.offset, held_bases(match, *scan->analysis)))
                    return false;
            }
            lock.lock();
            held.done = false;
            scan->handed_on++;
            scan->changed.notify_all();
        } else if (may_take(*scan)) {
            const uint64_t taken = scan->next++;
            const bool direct = taken == segment; // its turn already: no need to hold it
            lock.unlock();
            if (!scan_segment(scan, taken, direct ? sink : nullptr, context)) return false;
            lock.lock();
            if (direct) {
                scan->handed_on++;
                scan->changed.notify_all();
            }
        } else {
            scan->changed.wait(lock);
        }
    }
    return true;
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
    const int threads = int(std::min<uint64_t>(std::max(plan.threads, 1), scan.segments));
    if (threads <= 1) {
        relative_scan_range(plan.engine, rom, analysis, 0, scan.starts, sink, context);
        return;
    }
    scan.held.resize(AHEAD_PER_THREAD * threads);
    std::vector<std::thread> helpers;
    try {
        for (int helper = 1; helper < threads; helper++)
            helpers.emplace_back(run_helper, &scan);
    } catch (const std::system_error&) {
        // The helpers that did start take their share; the calling thread does the rest.
    }
    run_caller(&scan, sink, context);
    stop_helpers(&scan, &helpers);
}
