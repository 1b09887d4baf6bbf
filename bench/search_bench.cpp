// Times the relative scan on a large pseudo-random image against two references:
// a plain one-pass read of the buffer (memchr for a byte the image lacks) and the
// straightforward per-offset scan.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"
#include "rom/rom_loader.h"
#include "search/relative_search.h"
#include "search/scan_filter.h"
#include "search/scan_threads.h"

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

// Alternates the yardstick and the scan so that both see the same machine load.
Timing time_scan(const ScanPlan& plan, const RomView& rom, const TextAnalysis& analysis,
                 int repetitions) {
    std::vector<double> engine_times, yardstick_times;
    Tally tally = {0, 0};
    for (int r = 0; r < repetitions; r++) {
        yardstick_times.push_back(yardstick_ms(rom.data, rom.size));
        tally = {0, 0};
        double start = now_ms();
        relative_scan_shared(plan, rom, analysis, count_match, &tally);
        engine_times.push_back(now_ms() - start);
    }
    return {tally, median(engine_times), median(yardstick_times)};
}

// The image in a buffer of the program's loader: written to a file in memory, then read
// back by the loader's own read, so that the buffer has the loader's alignment and pages.
bool load_as_the_program_does(const uint8_t* bytes, size_t size, RomImage* image) {
    int fd = memfd_create("vandrel-search-bench", MFD_CLOEXEC);
    if (fd < 0) return false;
    bool written = true;
    for (size_t done = 0; written && done < size;) {
        ssize_t put = write(fd, bytes + done, size - done);
        written = put > 0;
        if (written) done += size_t(put);
    }
    bool loaded = written && read_rom_bytes(fd, uint32_t(size), image) == LOAD_OK;
    close(fd);
    return loaded;
}

} // namespace

int run_search_bench(size_t mib, int repetitions) {
    int baseline_repetitions = 3;
    size_t size = mib << 20;
    if (mib == 0 || size > UINT32_MAX) {
        std::fprintf(stderr, "the image must be 1 to 4095 MiB\n");
        return 1;
    }
    std::vector<uint8_t> made(size);
    uint8_t* image = made.data();
    uint64_t state = 0x5EED5EED;
    fill_image(image, size, &state);
    int planted_total = 0;
    for (const BenchText& t : BENCH_TEXTS) {
        for (int i = 0; i < t.planted; i++)
            plant(image, size, t.text, &state);
        planted_total += t.planted;
    }
    RomImage loaded;
    if (!load_as_the_program_does(made.data(), size, &loaded)) {
        std::fprintf(stderr, "cannot load a %zu MiB image\n", mib);
        return 1;
    }
    // The planted copy goes before the scans start, so the loaded buffer is all that is read.
    std::vector<uint8_t>().swap(made);
    image = loaded.data;
    const RomView rom = rom_view(loaded);
    const ScanPlan plan = default_scan_plan(rom.size);

    std::printf("image %zu MiB in the loader's buffer, %d planted words, the program's scan: "
                "engine %s on %d thread%s; median of %d runs (baseline: %d), load average %s\n\n",
                mib, planted_total, scan_engine_name(plan.engine), plan.threads,
                plan.threads == 1 ? "" : "s", repetitions, baseline_repetitions,
                load_average().c_str());
    std::printf("%-42s %8s %9s %9s %9s %12s %10s\n", "text", "matches", "engine", "MB/s", "/memchr",
                "baseline", "speed-up");
    bool all_agree = true;
    double worst_ratio = 0, least_speedup = 1e30;
    for (const BenchText& t : BENCH_TEXTS) {
        TextAnalysis analysis;
        analyse_text(t.text, &analysis);
        Timing timing = time_scan(plan, rom, analysis, repetitions);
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

    // Each engine on one thread, and the vector engines on as many as the program uses.
    std::printf("\nscan / memchr by engine, on 1 and on %d threads\n%-42s", plan.threads, "text");
    for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
        if (!scan_engine_available(ScanEngine(e))) continue;
        std::printf(" %9s", scan_engine_name(ScanEngine(e)));
        if (e != SCAN_ENGINE_PORTABLE && plan.threads > 1)
            std::printf(" %7s*%d", scan_engine_name(ScanEngine(e)), plan.threads);
    }
    std::printf("\n");
    for (const BenchText& t : BENCH_TEXTS) {
        TextAnalysis analysis;
        analyse_text(t.text, &analysis);
        std::printf("%-42s", ("\"" + std::string(t.text) + "\"").c_str());
        Tally first = {0, 0};
        for (int e = 0; e < SCAN_ENGINE_COUNT; e++) {
            if (!scan_engine_available(ScanEngine(e))) continue;
            for (int threads = 1; threads <= plan.threads; threads += plan.threads - 1) {
                if (threads > 1 && e == SCAN_ENGINE_PORTABLE) break;
                ScanPlan engine_plan = {ScanEngine(e), threads, plan.segment_starts};
                Timing timing = time_scan(engine_plan, rom, analysis, repetitions);
                if (e == 0) first = timing.tally;
                all_agree = all_agree && timing.tally.matches == first.matches &&
                            timing.tally.checksum == first.checksum;
                std::printf(" %8.2fx", timing.engine_ms / timing.yardstick_ms);
                if (plan.threads == 1) break;
            }
        }
        std::printf("\n");
    }

    // The planted copy is gone by now, so what is resident is the image and the scan's own.
    double resident_mib = proc_self_mib("/proc/self/status", "VmRSS");
    std::printf("\nresident %.1f MiB for a %zu MiB image (+%.1f MiB), %.0f MiB of it on 2 MiB "
                "pages\n",
                resident_mib, mib, resident_mib - double(mib),
                proc_self_mib("/proc/self/smaps_rollup", "AnonHugePages"));
    std::printf("worst engine/memchr %.2fx, least speed-up over baseline %.1fx, results %s\n",
                worst_ratio, least_speedup, all_agree ? "identical" : "DIFFER");
    std::printf("load average afterwards %s\n", load_average().c_str());
    free_rom_image(&loaded);
    return all_agree ? 0 : 1;
}
