#pragma once
// Clock, median and the fixed-seed byte source shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

inline uint64_t next_random(uint64_t* state) { // splitmix64
    uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The parts of vandrel_bench; each returns the process exit status.
int run_search_bench(size_t mib, int repetitions);
int run_load_bench(size_t mib, int repetitions);
int run_kana_bench(size_t mib, int repetitions);
int run_pointer_bench(size_t mib, int repetitions);
