#pragma once
// Clock, median and the fixed-seed byte source shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A "Field:  1234 kB" line of a /proc/self file in MiB, or -1.
inline double proc_self_mib(const char* name, const char* field) {
    FILE* file = std::fopen(name, "r");
    if (file == nullptr) return -1;
    char line[256];
    double mib = -1;
    size_t field_length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, field_length) == 0 && line[field_length] == ':') {
            mib = std::strtod(line + field_length + 1, nullptr) / 1024.0;
            break;
        }
    }
    std::fclose(file);
    return mib;
}

// The three figures of /proc/loadavg, to print beside every measurement of a shared machine.
inline std::string load_average() {
    char text[128] = "unknown";
    FILE* file = std::fopen("/proc/loadavg", "r");
    if (file != nullptr) {
        float one, five, fifteen;
        if (std::fscanf(file, "%f %f %f", &one, &five, &fifteen) == 3)
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
        std::fclose(file);
    }
    return text;
}

// The parts of vandrel_bench; each returns the process exit status.
int run_search_bench(size_t mib, int repetitions);
int run_load_bench(size_t mib, int repetitions);
int run_kana_bench(size_t mib, int repetitions);
int run_grep_bench(size_t mib, int repetitions);
int run_pointer_bench(size_t mib, int repetitions);
