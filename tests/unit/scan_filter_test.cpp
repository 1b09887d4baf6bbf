#include "search/scan_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct PairCase {
    const char* text;
    int pair_count;
    ScanPair first, second; // as (anchor, member, difference)
};

void PrintTo(const PairCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class BuildScanFilter : public testing::TestWithParam<PairCase> {};

TEST_P(BuildScanFilter, PrefersLargeDifferencesOverZero) {
    const PairCase& c = GetParam();
    TextAnalysis analysis;
    analyse_text(c.text, &analysis);
    ScanFilter filter;
    build_scan_filter(analysis, &filter);
    ASSERT_EQ(c.pair_count, filter.pair_count);
    if (c.pair_count == 0) return;
    const ScanPair* expected[2] = {&c.first, &c.second};
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(expected[i]->anchor_position, filter.pairs[i].anchor_position) << i;
        EXPECT_EQ(expected[i]->member_position, filter.pairs[i].member_position) << i;
        EXPECT_EQ(expected[i]->difference, filter.pairs[i].difference) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BuildScanFilter,
    testing::Values(
        // 'w' anchors the lower case; 'd' - 'w' = -19 and 'o' - 'w' = -8 are the largest.
        PairCase{"Sword", 2, {1, 4, uint8_t(-19)}, {1, 2, uint8_t(-8)}},
        // the repeated letter gives a difference of 0, the weakest
        PairCase{"aab", 2, {0, 2, 1}, {0, 1, 0}},
        // pairs from two classes
        PairCase{"HP 99", 2, {0, 1, 8}, {3, 4, 0}},
        // a single pair is used twice
        PairCase{"A1bc", 2, {2, 3, 1}, {2, 3, 1}},
        // nothing to compare: every offset goes to the exact rule
        PairCase{"a1B", 0, {}, {}}, PairCase{"", 0, {}, {}}, PairCase{"0!?", 0, {}, {}}));

// Offsets whose bytes satisfy both pairs, one at a time.
std::vector<uint32_t> passing_offsets(const uint8_t* data, uint32_t begin, int count,
                                      const ScanFilter& filter) {
    std::vector<uint32_t> offsets;
    for (uint32_t s = begin; s < begin + uint32_t(count); s++) {
        bool pass = true;
        for (int i = 0; i < filter.pair_count; i++) {
            const ScanPair& pair = filter.pairs[i];
            pass = pass && uint8_t(data[s + pair.member_position] -
                                   data[s + pair.anchor_position]) == pair.difference;
        }
        if (pass) offsets.push_back(s);
    }
    return offsets;
}

// Every count from 1 to past two blocks of 64, counts around the groups of 256 offsets the
// wide engines test at once, and a whole chunk, with the buffer ending on the last byte the
// filter may read (begin + count - 1 + length): ASan catches any vector load past it.
TEST(FilterOffsets, EveryEngineListsExactlyThePassingOffsetsUpToTheBufferEnd) {
    std::mt19937 rng(99);
    const char* texts[] = {"ab", "Sword", "HP 99", "aaaa",
                           ("Princess of 64 characters is long, "
                            "very long, indeed it is aaaaa")};
    static Survivors survivors;
    for (const char* text : texts) {
        TextAnalysis analysis;
        analyse_text(text, &analysis);
        ScanFilter filter;
        build_scan_filter(analysis, &filter);
        ASSERT_EQ(2, filter.pair_count) << text;
        std::vector<int> counts;
        for (int count = 1; count <= 150; count++)
            counts.push_back(count);
        for (int count :
             {255, 256, 257, 319, 320, 511, 512, 513, 1000, FILTER_CHUNK - 1, FILTER_CHUNK})
            counts.push_back(count);
        for (int count : counts) {
            const uint32_t begin = rng() % 40;
            const size_t length = begin + count - 1 + analysis.length;
            std::unique_ptr<uint8_t[]> data(new uint8_t[length]);
            for (size_t i = 0; i < length; i++)
                data[i] = uint8_t(rng() % 3); // many offsets pass
            std::vector<uint32_t> expected = passing_offsets(data.get(), begin, count, filter);
            for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
                ScanEngine engine = ScanEngine(e);
                if (!scan_engine_available(engine)) continue;
                survivors.count = -1;
                filter_offsets(engine, data.get(), begin, count, filter, &survivors);
                ASSERT_EQ(expected, std::vector<uint32_t>(survivors.offsets,
                                                          survivors.offsets + survivors.count))
                    << scan_engine_name(engine) << " \"" << text << "\" count " << count;
            }
        }
    }
}

TEST(FilterOffsets, AFullChunkOfSurvivorsFits) {
    TextAnalysis analysis;
    analyse_text("aa", &analysis);
    ScanFilter filter;
    build_scan_filter(analysis, &filter);
    std::vector<uint8_t> zeros(FILTER_CHUNK + 1, 0);
    static Survivors survivors;
    for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
        if (!scan_engine_available(ScanEngine(e))) continue;
        filter_offsets(ScanEngine(e), zeros.data(), 0, FILTER_CHUNK, filter, &survivors);
        ASSERT_EQ(FILTER_CHUNK, survivors.count) << scan_engine_name(ScanEngine(e));
        EXPECT_EQ(uint32_t(FILTER_CHUNK - 1), survivors.offsets[FILTER_CHUNK - 1]);
    }
}

// Otherwise the tests above would quietly compare the portable engine with itself.
TEST(ScanEngines, VectorEnginesRunOnX86) {
#if defined(__x86_64__)
    EXPECT_TRUE(scan_engine_available(SCAN_ENGINE_SSE2));
    EXPECT_GE(best_scan_engine(), SCAN_ENGINE_SSE2);
    EXPECT_EQ(__builtin_cpu_supports("avx2") != 0, scan_engine_available(SCAN_ENGINE_AVX2));
    EXPECT_EQ(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512vl"),
              scan_engine_available(SCAN_ENGINE_AVX512));
#else
    EXPECT_EQ(SCAN_ENGINE_PORTABLE, best_scan_engine());
#endif
}

} // namespace
