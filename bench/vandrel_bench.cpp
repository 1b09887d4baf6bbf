// Vandrel's benchmarks, run by hand (scripts/bench.sh); ctest does not run them.
//
//   vandrel_bench [search|load|kana|grep|pointers] [--mib N] [--reps N]
//
// "search" times the relative scan on a 256 MiB image in the loader's buffer; "load" writes
// a 1 GiB file, times loading it and the redraws at its end; "kana" times the search with
// kana classes, 16-bit units and number runs on a 256 MiB image; "grep" writes 2,000 files of
// 1 MiB and times vandrel-tool grep over them against cat; "pointers" times the search for
// every pointer to an offset on a 1 GiB image. Without a part name all run, each on its own
// default size unless --mib is given (for grep: the size of each file).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_util.h"

namespace {

enum BenchPart { PART_SEARCH, PART_LOAD, PART_KANA, PART_GREP, PART_POINTERS, PART_COUNT };

struct BenchPartRow {
    const char* name;
    size_t default_mib;
    int default_repetitions;
    int (*run)(size_t mib, int repetitions);
};
// clang-format off
const BenchPartRow BENCH_PARTS[PART_COUNT] = {
    // name     default_mib default_repetitions run
    {"search",  256,        7,                  run_search_bench}, // PART_SEARCH
    {"load",    1024,       7,                  run_load_bench},   // PART_LOAD
    {"kana",    256,        7,                  run_kana_bench},   // PART_KANA
    {"grep",    1,          5,                  run_grep_bench},   // PART_GREP
    {"pointers", 1024,      7,                  run_pointer_bench}, // PART_POINTERS
};
// clang-format on
static_assert(sizeof(BENCH_PARTS) / sizeof(BENCH_PARTS[0]) == PART_COUNT, "one row per part");

int usage() {
    std::fprintf(stderr, "usage: vandrel_bench [search|load|kana|grep|pointers] [--mib 1..4095] "
                         "[--reps N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool wanted[PART_COUNT] = {true, true, true, true};
    size_t mib = 0; // 0: each part's default
    int repetitions = 0;
    int i = 1;
    if (i < argc && argv[i][0] != '-') {
        bool known = false;
        for (int p = 0; p < PART_COUNT; p++) {
            wanted[p] = std::strcmp(argv[i], BENCH_PARTS[p].name) == 0;
            known = known || wanted[p];
        }
        if (!known) return usage();
        i++;
    }
    for (; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        char* end = nullptr;
        long value = std::strtol(argv[i + 1], &end, 10);
        if (*end != 0 || value < 1) return usage();
        if (std::strcmp(argv[i], "--mib") == 0 && value <= 4095)
            mib = size_t(value);
        else if (std::strcmp(argv[i], "--reps") == 0 && value <= 1000)
            repetitions = int(value);
        else
            return usage();
    }
    int status = 0;
    bool first = true;
    for (int p = 0; p < PART_COUNT; p++) {
        if (!wanted[p]) continue;
        if (!first) std::printf("\n");
        first = false;
        const BenchPartRow& part = BENCH_PARTS[p];
        std::fflush(stdout);
        int part_status = part.run(mib ? mib : part.default_mib,
                                   repetitions ? repetitions : part.default_repetitions);
        status = status ? status : part_status;
    }
    return status;
}
