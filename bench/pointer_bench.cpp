// Times the search for every pointer to one offset on a large image held in memory, against
// a plain one-pass read of the buffer (memchr for a byte the image lacks) and against the same
// search one offset at a time on one thread.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_util.h"
#include "pointers/pointer_search.h"

namespace {

constexpr uint8_t ABSENT_BYTE = 0xFF; // the image never holds it: memchr reads the whole buffer

struct PointerCase {
    const char* what;
    AddressMapKind kind;
    PointerFormat format;
};
// clang-format off
const PointerCase POINTER_CASES[] = {
    // what                          kind            format
    {"gba, 4 bytes",                 MAP_GBA,        {4, POINTER_LITTLE}},
    {"genesis, 4 bytes big-endian",  MAP_GENESIS,    {4, POINTER_BIG}},
    {"snes-lorom, 3 bytes (2 banks)", MAP_SNES_LOROM, {3, POINTER_LITTLE}},
    {"snes-hirom, 3 bytes (4 banks)", MAP_SNES_HIROM, {3, POINTER_LITTLE}},
    {"linear, 2 bytes",              MAP_LINEAR,     {2, POINTER_LITTLE}},
};
// clang-format on

} // namespace

int run_pointer_bench(size_t mib, int repetitions) {
    const size_t size = mib << 20;
    std::vector<uint8_t> image(size);
    uint64_t state = 42;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t r = next_random(&state);
        std::memcpy(&image[i], &r, 8);
    }
    for (uint8_t& b : image)
        if (b == ABSENT_BYTE) b = 0x5A;
    const uint32_t target = 0x123456; // inside what every map reaches
    std::printf("pointers to 0x%X in a %zu MiB image, medians of %d runs\n", target, mib,
                repetitions);
    std::printf("%-32s %9s %10s %9s %10s\n", "map, pointer", "places", "search ms", "/memchr",
                "speed-up");
    int status = 0;
    for (const PointerCase& c : POINTER_CASES) {
        AddressMap map = make_address_map(c.kind, image.data(), size, 0, 0);
        // 100 planted pointers, so that every run finds at least those.
        uint32_t addresses[MAX_MIRRORS];
        int mirrors = cpu_addresses(map, target, addresses);
        for (size_t k = 0; k < 100 && mirrors > 0; ++k)
            write_pointer(image.data(), size, (k * 10007 + 3) * (size / 1000003), c.format,
                          addresses[k % mirrors] & pointer_mask(c.format.width));
        std::vector<double> search_times, memchr_times, plain_times;
        size_t places = 0, plain_places = 0;
        for (int r = 0; r < repetitions; ++r) {
            double start = now_ms();
            if (std::memchr(image.data(), ABSENT_BYTE, size) != nullptr) {
                std::fprintf(stderr, "the image holds the yardstick byte\n");
                return 1;
            }
            memchr_times.push_back(now_ms() - start);
            start = now_ms();
            places = find_pointers_to(image.data(), size, map, c.format, target).size();
            search_times.push_back(now_ms() - start);
        }
        uint32_t values[MAX_MIRRORS];
        for (int m = 0; m < mirrors; ++m)
            values[m] = addresses[m] & pointer_mask(c.format.width);
        for (int r = 0; r < (repetitions + 1) / 2; ++r) {
            double start = now_ms();
            plain_places = find_pointer_values_with(POINTER_SCAN_PORTABLE_ONE_THREAD, image.data(),
                                                    size, c.format, values, mirrors)
                               .size();
            plain_times.push_back(now_ms() - start);
        }
        double search = median(search_times);
        std::printf("%-32s %9zu %10.1f %8.2fx %9.1fx%s\n", c.what, places, search,
                    search / median(memchr_times), median(plain_times) / search,
                    places == plain_places && places >= 100 ? "" : "  RESULTS DIFFER");
        if (places != plain_places || places < 100) status = 1;
    }
    return status;
}
