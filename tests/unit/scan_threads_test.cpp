#include "search/scan_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/match_table.h"
#include "tests/unit/found_match.h"

namespace {

// Collects until `stop_after` matches (0: never stops) and counts calls made after it said
// stop, which must be none.
struct Collector {
    std::vector<Found> found;
    size_t stop_after = 0;
    int calls_after_stop = 0;
    bool stopped = false;
};

bool collect(void* context, uint32_t offset, const MatchBases& bases) {
    Collector* collector = static_cast<Collector*>(context);
    if (collector->stopped) collector->calls_after_stop++;
    collector->found.push_back({offset, bases.lower_base, bases.upper_base, bases.digit_base});
    collector->stopped =
        collector->stop_after != 0 && collector->found.size() >= collector->stop_after;
    return !collector->stopped;
}

// The image at a chosen distance from an aligned heap block, the block ending with the
// image: a sanitizer sees any read past the end, and the vector loads meet every alignment.
struct ShiftedImage {
    std::unique_ptr<uint8_t[]> block;
    RomView view;
    ShiftedImage(const std::vector<uint8_t>& content, size_t shift)
        : block(new uint8_t[shift + std::max<size_t>(content.size(), 1)]) {
        std::copy(content.begin(), content.end(), block.get() + shift);
        view = {block.get() + shift, content.size(), uint32_t(content.size())};
    }
};

// Bytes 0..3 and a planted copy of the text every ~700 bytes: many survivors and many matches.
std::vector<uint8_t> busy_image(size_t size, const std::string& text, std::mt19937& rng) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(rng() % 4);
    for (size_t at = rng() % 700; text.size() > 0 && at + text.size() <= size;
         at += 300 + rng() % 800) {
        uint8_t shift = uint8_t(rng() % 120);
        for (size_t i = 0; i < text.size(); i++)
            bytes[at + i] = uint8_t(text[i] - 32 + shift);
    }
    return bytes;
}

std::vector<Found> plain_scan(const RomView& rom, const TextAnalysis& analysis) {
    Collector all;
    relative_scan_with_engine(SCAN_ENGINE_PORTABLE, rom, analysis, collect, &all);
    return all.found;
}

std::vector<ScanEngine> available_engines() {
    std::vector<ScanEngine> engines;
    for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
        if (scan_engine_available(ScanEngine(e))) engines.push_back(ScanEngine(e));
    }
    return engines;
}

// Segment sizes around the engines' blocks of 64 and the filter's chunks of FILTER_CHUNK.
const uint64_t SEGMENTS[] = {
    1, 63, 64, 65, FILTER_CHUNK - 1, FILTER_CHUNK, FILTER_CHUNK + 1, 3 * FILTER_CHUNK + 17};

TEST(SharedScan, EveryPlanGivesThePlainScansMatchesInOrder) {
    std::mt19937 rng(1717);
    const std::string texts[] = {"Sword", "aa",  "A1bc",
                                 "",      "0!?", "The princess waits in the east tower 42."};
    for (const std::string& text : texts) {
        TextAnalysis analysis;
        analyse_text(text.c_str(), &analysis);
        for (uint64_t segment : SEGMENTS) {
            // Images ending just before, on and after a segment edge, a few segments long.
            const size_t starts = size_t(segment) * (1 + rng() % 5) + rng() % 3 - 1;
            const size_t size = starts + (text.empty() ? 0 : text.size() - 1);
            const size_t shift = rng() % 64; // odd addresses too
            ShiftedImage image(busy_image(size, text, rng), shift);
            const std::vector<Found> expected = plain_scan(image.view, analysis);
            for (ScanEngine engine : available_engines()) {
                for (int threads = 1; threads <= 3; threads++) {
                    Collector shared;
                    relative_scan_shared({engine, threads, segment}, image.view, analysis, collect,
                                         &shared);
                    ASSERT_EQ(expected, shared.found)
                        << scan_engine_name(engine) << " on " << threads << " threads, segment "
                        << segment << ", size " << size << ", shift " << shift << ", \"" << text
                        << '"';
                }
            }
        }
    }
}

TEST(SharedScan, ASinkThatSaysStopIsNotCalledAgain) {
    std::mt19937 rng(99);
    TextAnalysis analysis;
    analyse_text("ab", &analysis); // a match about every 16 bytes of 0..3
    ShiftedImage image(busy_image(12000, "ab", rng), 3);
    const std::vector<Found> expected = plain_scan(image.view, analysis);
    ASSERT_GT(expected.size(), size_t(MAX_MATCHES) + 1);
    for (size_t stop_after : {size_t(1), size_t(2), size_t(17), size_t(MAX_MATCHES) + 1,
                              expected.size() - 1, expected.size()}) {
        for (uint64_t segment : {uint64_t(1), uint64_t(64), uint64_t(FILTER_CHUNK + 1)}) {
            Collector some;
            some.stop_after = stop_after;
            relative_scan_shared({best_scan_engine(), 3, segment}, image.view, analysis, collect,
                                 &some);
            ASSERT_EQ(std::vector<Found>(expected.begin(), expected.begin() + stop_after),
                      some.found)
                << "stop after " << stop_after << ", segment " << segment;
            EXPECT_EQ(0, some.calls_after_stop);
        }
    }
}

// Segments of several chunks and a match every 16 bytes or so: while the calling thread scans
// a segment ahead, a helper's segment becomes ready, and the calling thread hands on its
// matches in portions between its own chunks, then the rest whole.
TEST(SharedScan, MatchesHandedOnBetweenChunksKeepTheirOrder) {
    std::mt19937 rng(4242);
    TextAnalysis analysis;
    analyse_text("ab", &analysis);
    ShiftedImage image(busy_image(size_t(1) << 21, "ab", rng), 5);
    const std::vector<Found> expected = plain_scan(image.view, analysis);
    for (int round = 0; round < 4; round++) {
        for (uint64_t segment : {uint64_t(4 * FILTER_CHUNK), uint64_t(16 * FILTER_CHUNK + 5)}) {
            for (int threads = 2; threads <= 3; threads++) {
                Collector shared;
                relative_scan_shared({best_scan_engine(), threads, segment}, image.view, analysis,
                                     collect, &shared);
                ASSERT_EQ(expected, shared.found) << threads << " threads, segment " << segment;
            }
        }
    }
}

TEST(SharedScan, LargeImagesUseEveryCoreAndSmallOnesOne) {
    const int cores = std::max(1, std::min<int>(4, std::thread::hardware_concurrency()));
    EXPECT_EQ(1, default_scan_plan(SHARED_SCAN_MIN_SIZE - 1).threads);
    EXPECT_EQ(cores, default_scan_plan(SHARED_SCAN_MIN_SIZE).threads);
    EXPECT_EQ(best_scan_engine(), default_scan_plan(1).engine);
}

// The program's own search on an image large enough for the shared scan: the table holds
// the plain scan's first 1024 matches, and the 1025th gives the one notice.
int full_notices;
void count_full_notice() {
    full_notices++;
}

TEST(SharedScan, TheSearchOfALargeImageStoresThePlainScansFirst1024) {
    std::mt19937 rng(5);
    const std::string text = "Sword";
    // The matches lie in the last few segments, so helpers find them, not the calling thread.
    std::vector<uint8_t> content(SHARED_SCAN_MIN_SIZE + 3 * SHARED_SCAN_SEGMENT, 0xEE);
    std::vector<uint8_t> tail = busy_image(3 * SHARED_SCAN_SEGMENT, text, rng);
    std::copy(tail.begin(), tail.end(), content.end() - tail.size());
    ShiftedImage image(content, 1);
    TextAnalysis analysis;
    analyse_text(text.c_str(), &analysis);
    const std::vector<Found> expected = plain_scan(image.view, analysis);
    ASSERT_GT(expected.size(), size_t(MAX_MATCHES));
    std::unique_ptr<MatchTable> table(new MatchTable);
    full_notices = 0;
    relative_search(image.view, text.c_str(), table.get(),
                    SearchNotices{nullptr, count_full_notice});
    ASSERT_EQ(MAX_MATCHES, table->match_count);
    for (int i = 0; i < MAX_MATCHES; i++) {
        const MATCH& m = table->matches[i];
        ASSERT_EQ(expected[i],
                  (Found{uint32_t(m.offset), m.lower_base, m.upper_base, m.digit_base}))
            << "record " << i;
    }
    EXPECT_EQ(1, full_notices);
}

} // namespace
