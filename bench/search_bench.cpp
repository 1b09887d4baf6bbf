// Times the relative scan on a large pseudo-random image against two references:
// a plain one-pass read of the buffer (memchr for a byte the image lacks) and the
// straightforward per-offset scan.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "bench/bench_util.h"
#include "search/relative_search.h"
#include "search/scan_filter.h"

namespace {

// The image never holds this byte, so memchr for it reads the whole buffer.
constexpr uint8_t ABSENT_BYTE = 0xFF;

struct BenchText {
    const char* text;
    int planted; // copies written into the image in shifted encodings
};
static const BenchText BENCH_TEXTS[] = {
    //  text                                          planted
    {"Sword", 80},
    {"Princess", 60},
    {"Link 2", 50},
    {"HP 99", 40},
    {"the", 40},
    {"The princess waits in the east tower 42.", 20},
    {"abcdefgh", 20}, // one class only
    // Four letters and digits but a single pair to compare: about one offset in 300 of
    // random bytes is a real match, so this times handing matches over, not filtering.
    {"A1bc", 0},
};

int class_of(char c) {
    if (c >= 'a' && c <= 'z') return CLASS_LOWER;
    if (c >= 'A' && c <= 'Z') return CLASS_UPPER;
    if (c >= '1' && c <= '9') return CLASS_DIGIT;
    return -1;
}

void fill_image(uint8_t* image, size_t size, uint64_t* state) {
    for (size_t i = 0; i < size; i += 8) {
        uint64_t word = next_random(state);
        for (size_t k = 0; k < 8 && i + k < size; k++) {
            uint8_t byte = static_cast<uint8_t>(word >> (8 * k));
            image[i + k] = byte == ABSENT_BYTE ? 0x00 : byte;
        }
    }
}

// Writes text at a random place with random bases that keep every byte below ABSENT_BYTE.
void plant(uint8_t* image, size_t size, const char* text, uint64_t* state) {
    const int first_char[CLASS_COUNT] = {'a', 'A', '1'};
    const int highest_base[CLASS_COUNT] = {229, 229, 246};
    int base[CLASS_COUNT];
    for (int k = 0; k < CLASS_COUNT; k++)
        base[k] = static_cast<int>(next_random(state) % (highest_base[k] + 1));
    size_t length = std::strlen(text);
    size_t offset = next_random(state) % (size - length);
    for (size_t i = 0; i < length; i++) {
        int k = class_of(text[i]);
        if (k >= 0) image[offset + i] = static_cast<uint8_t>(base[k] + text[i] - first_char[k]);
    }
}

// Counts every accepted match with no cap, and folds offsets and bases into a checksum
// so that two scans can be compared.
struct Tally {
    uint64_t matches;
    uint64_t checksum;
};

bool count_match(void* context, uint32_t offset, const MatchBases& bases) {
    Tally* tally = static_cast<Tally*>(context);
    tally->matches++;
    tally->checksum = tally->checksum * 0x100000001B3ULL + offset;
    tally->checksum = tally->checksum * 0x100000001B3ULL +
                      uint64_t(bases.lower_base) * 65536 * 512 + bases.upper_base * 512 +
                      bases.digit_base;
    return true;
}

// The straightforward scan: every offset, every member, first failure moves on.
Tally baseline_scan(const uint8_t* image, uint32_t size, const TextAnalysis& analysis) {
    static const int FIRST_CHAR[CLASS_COUNT] = {'a', 'A', '1'};
    static const int MAX_BASE[CLASS_COUNT] = {230, 230, 247};
    Tally tally = {0, 0};
    uint32_t covered = analysis.length > 0 ? uint32_t(analysis.length) : 1;
    for (uint64_t s = 0; s + covered <= size; s++) {
        int base[CLASS_COUNT];
        bool accepted = true;
        for (int k = 0; k < CLASS_COUNT && accepted; k++) {
            int a = analysis.anchor[k];
            base[k] = NO_BASE;
            if (a == NO_ANCHOR) continue;
            for (int j = a + 1; j < analysis.length && accepted; j++) {
                accepted = !analysis.member[k][j] || int(image[s + a]) - int(image[s + j]) ==
                                                         analysis.text[a] - analysis.text[j];
            }
            base[k] = (image[s + a] - analysis.text[a] + FIRST_CHAR[k]) & 0xFF;
            accepted = accepted && base[k] <= MAX_BASE[k];
        }
        if (accepted) count_match(&tally, uint32_t(s), {base[0], base[1], base[2]});
    }
    return tally;
}

double yardstick_ms(const uint8_t* image, size_t size) {
    double start = now_ms();
    const void* found = std::memchr(image, ABSENT_BYTE, size);
    double elapsed = now_ms() - start;
    if (found != nullptr) {
        std::fprintf(stderr, "the image holds the yardstick byte\n");
        std::exit(1);
    }
    return elapsed;
}

struct Timing {
    Tally tally;
    double engine_ms, yardstick_ms;
};

// Alternates the yardstick and the engine so that both see the same machine load.
Timing time_engine(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                   int repetitions) {
    std::vector<double> engine_times, yardstick_times;
    Tally tally = {0, 0};
    for (int r = 0; r < repetitions; r++) {
        yardstick_times.push_back(yardstick_ms(rom.data, rom.size));
        tally = {0, 0};
        double start = now_ms();
        relative_scan_with_engine(engine, rom, analysis, count_match, &tally);
        engine_times.push_back(now_ms() - start);
    }
    return {tally, median(engine_times), median(yardstick_times)};
}

} // namespace

int run_search_bench(size_t mib, int repetitions) {
    int baseline_repetitions = 3;
    size_t size = mib << 20;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size));
    if (image == nullptr) {
        std::fprintf(stderr, "cannot allocate %zu MiB\n", mib);
        return 1;
    }
    uint64_t state = 0x5EED5EED;
    fill_image(image, size, &state);
    int planted_total = 0;
    for (const BenchText& t : BENCH_TEXTS) {
        for (int i = 0; i < t.planted; i++)
            plant(image, size, t.text, &state);
        planted_total += t.planted;
    }
    RomView rom = {image, size, static_cast<uint32_t>(size)};
    ScanEngine best = best_scan_engine();

    std::printf("image %zu MiB, %d planted words, best engine %s, median of %d runs "
                "(baseline: %d)\n\n",
                mib, planted_total, scan_engine_name(best), repetitions, baseline_repetitions);
    std::printf("%-42s %8s %9s %9s %9s %12s %10s\n", "text", "matches", "engine", "MB/s", "/memchr",
                "baseline", "speed-up");
    bool all_agree = true;
    double worst_ratio = 0, least_speedup = 1e30;
    for (const BenchText& t : BENCH_TEXTS) {
        TextAnalysis analysis;
        analyse_text(t.text, &analysis);
        Timing timing = time_engine(best, rom, analysis, repetitions);
        std::vector<double> baseline_times;
        Tally reference = {0, 0};
        for (int r = 0; r < baseline_repetitions; r++) {
            double start = now_ms();
            reference = baseline_scan(image, rom.size, analysis);
            baseline_times.push_back(now_ms() - start);
        }
        double baseline = median(baseline_times);
        bool agree = reference.matches == timing.tally.matches &&
                     reference.checksum == timing.tally.checksum;
        all_agree = all_agree && agree;
        double ratio = timing.engine_ms / timing.yardstick_ms;
        double speedup = baseline / timing.engine_ms;
        worst_ratio = std::max(worst_ratio, ratio);
        least_speedup = std::min(least_speedup, speedup);
        std::printf("%-42s %8llu %7.1fms %9.0f %8.2fx %10.1fms %9.1fx%s\n",
                    ("\"" + std::string(t.text) + "\"").c_str(),
                    static_cast<unsigned long long>(timing.tally.matches), timing.engine_ms,
                    size / 1e3 / timing.engine_ms, ratio, baseline, speedup,
                    agree ? "" : "  RESULTS DIFFER");
    }

    std::printf("\nengine / memchr by engine\n%-42s", "text");
    for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
        if (scan_engine_available(ScanEngine(e)))
            std::printf(" %9s", scan_engine_name(ScanEngine(e)));
    }
    std::printf("\n");
    for (const BenchText& t : BENCH_TEXTS) {
        TextAnalysis analysis;
        analyse_text(t.text, &analysis);
        std::printf("%-42s", ("\"" + std::string(t.text) + "\"").c_str());
        Tally first = {0, 0};
        for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
            if (!scan_engine_available(ScanEngine(e))) continue;
            Timing timing = time_engine(ScanEngine(e), rom, analysis, repetitions);
            if (e == 0) first = timing.tally;
            all_agree = all_agree && timing.tally.matches == first.matches &&
                        timing.tally.checksum == first.checksum;
            std::printf(" %8.2fx", timing.engine_ms / timing.yardstick_ms);
        }
        std::printf("\n");
    }

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double peak_mib = usage.ru_maxrss / 1024.0;
    std::printf("\npeak resident %.1f MiB for a %zu MiB image (+%.1f MiB)\n", peak_mib, mib,
                peak_mib - double(mib));
    std::printf("worst engine/memchr %.2fx, least speed-up over baseline %.1fx, results %s\n",
                worst_ratio, least_speedup, all_agree ? "identical" : "DIFFER");
    std::free(image);
    return all_agree ? 0 : 1;
}
