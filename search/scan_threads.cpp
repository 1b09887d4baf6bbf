#include "search/scan_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int MOST_THREADS = 4;
// Segments that may be scanned ahead of the one the sink waits for, per thread.
constexpr uint64_t AHEAD_PER_THREAD = 4;
// Matches the calling thread hands on after each chunk it scans ahead itself. Handed on in
// small portions between its own chunks, the sink's work overlaps the scan's instead of
// running alone; a helper lists at most a few dozen matches in the time of one chunk.
constexpr size_t HANDED_ON_PER_CHUNK = 32;

// A segment's matches, waiting for their turn at the sink.
struct HeldSegment {
    std::vector<HeldMatch> matches;
    // Set under SharedScan::mutex; read without it by the calling thread between its chunks.
    std::atomic<bool> done{false};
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
    uint64_t handed_on = 0; // under mutex: segments the sink has had whole
    // The calling thread needs nothing more. Set under the mutex, so that no wait misses it;
    // read without it by a scanning helper, where a late look only scans a little further.
    std::atomic<bool> stop{false};
};

HeldSegment& held_for(SharedScan* scan, uint64_t segment) {
    return scan->held[segment % scan->held.size()];
}

// The start offsets of a segment: first .. end - 1.
void segment_starts(const SharedScan& scan, uint64_t segment, uint64_t* first, uint64_t* end) {
    *first = segment * scan.segment_starts;
    *end = std::min(scan.starts, *first + scan.segment_starts);
}

// Called with the mutex held: the next segment, when there is one and room to hold it.
bool may_take(const SharedScan& scan) {
    return scan.next < scan.segments && scan.next < scan.handed_on + scan.held.size();
}

bool keep_scanning(void* context) {
    return !static_cast<SharedScan*>(context)->stop.load(std::memory_order_relaxed);
}

// Scans a segment into its place in `held`, calling between(context) after each chunk. False
// when that said stop.
bool scan_segment_held(SharedScan* scan, uint64_t segment, bool (*between)(void*), void* context) {
    uint64_t first, end;
    segment_starts(*scan, segment, &first, &end);
    HeldSegment& held = held_for(scan, segment);
    held.matches.clear();
    if (!relative_scan_range_held(scan->engine, *scan->rom, *scan->analysis, first, end,
                                  &held.matches, between, context))
        return false;
    {
        std::lock_guard<std::mutex> lock(scan->mutex);
        held.done.store(true, std::memory_order_release);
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
        scan_segment_held(scan, segment, keep_scanning, scan);
    }
}

// The calling thread's side: where it stands in handing on the held segments.
struct Handing {
    SharedScan* scan;
    MatchSink sink;
    void* context;
    size_t at = 0;     // matches of segment handed_on already handed on
    size_t budget = 0; // matches still to hand on before going back to scanning
};

// Hands on up to handing->budget matches of the segments whose turn it is and that are done,
// in order; a segment handed on whole frees its place. False when the sink said stop.
bool hand_on(Handing* handing) {
    SharedScan* scan = handing->scan;
    // handed_on changes only here, on this thread, so it may be read without the mutex.
    while (handing->budget > 0 && scan->handed_on < scan->segments) {
        HeldSegment& held = held_for(scan, scan->handed_on);
        if (!held.done.load(std::memory_order_acquire)) return true;
        const std::vector<HeldMatch>& matches = held.matches;
        const size_t portion = std::min(matches.size() - handing->at, handing->budget);
        const size_t end = handing->at + portion;
        handing->budget -= portion;
        for (; handing->at < end; handing->at++) {
            const HeldMatch& match = matches[handing->at];
            if (!handing->sink(handing->context, match.offset, held_bases(match, *scan->analysis)))
                return false;
        }
        if (handing->at < matches.size()) return true;
        handing->at = 0;
        {
            std::lock_guard<std::mutex> lock(scan->mutex);
            held.done.store(false, std::memory_order_relaxed);
            scan->handed_on++;
        }
        scan->changed.notify_all();
    }
    return true;
}

// Between the chunks of a segment the calling thread scans ahead: a portion of the matches
// whose turn it is.
bool hand_on_between_chunks(void* context) {
    Handing* handing = static_cast<Handing*>(context);
    handing->budget = HANDED_ON_PER_CHUNK;
    return hand_on(handing);
}

// The calling thread: hands on the segments in order, and while the next one is not ready
// scans one ahead itself rather than wait, handing on what becomes ready between its chunks.
// False when the sink said stop.
bool run_caller(SharedScan* scan, MatchSink sink, void* context) {
    Handing handing{scan, sink, context};
    std::unique_lock<std::mutex> lock(scan->mutex);
    while (scan->handed_on < scan->segments) {
        const uint64_t segment = scan->handed_on;
        if (held_for(scan, segment).done.load(std::memory_order_relaxed)) {
            lock.unlock();
            handing.budget = SIZE_MAX;
            if (!hand_on(&handing)) return false;
            lock.lock();
        } else if (may_take(*scan)) {
            const uint64_t taken = scan->next++;
            lock.unlock();
            if (taken == segment) {
                // Its turn already: straight into the sink.
                uint64_t first, end;
                segment_starts(*scan, taken, &first, &end);
                if (!relative_scan_range(scan->engine, *scan->rom, *scan->analysis, first, end,
                                         sink, context))
                    return false;
                lock.lock();
                scan->handed_on++;
                scan->changed.notify_all();
            } else {
                if (!scan_segment_held(scan, taken, hand_on_between_chunks, &handing)) return false;
                lock.lock();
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
    // Built at its size: a HeldSegment, holding an atomic, cannot be moved.
    scan.held = std::vector<HeldSegment>(AHEAD_PER_THREAD * threads);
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
