// Times the widened search (kana, 16-bit units, number runs) on a large pseudo-random image
// against one memchr pass over the same buffer and against the same scan with its vector
// filter turned off.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "search/class_search.h"
#include "search/utf8_text.h"

namespace {

// The image never holds this byte, so memchr for it reads the whole buffer.
constexpr uint8_t ABSENT_BYTE = 0xFF;

struct KanaBenchCase {
    const char* label;
    const char* text; // UTF-8, or numbers separated by blanks when kana is "numbers"
    const char* kana; // "gojuon", "jis", "none" or "numbers"
    UnitWidth units;
    int planted; // copies written with random bases
};
// clang-format off
static const KanaBenchCase KANA_BENCH_CASES[] = {
    // label                       text                      kana       units       planted
    {"さくらがさいた jis 16be",    "さくらがさいた",         "jis",     UNITS_16BE, 40},
    {"さくらがさいた jis 16le",    "さくらがさいた",         "jis",     UNITS_16LE, 40},
    {"ひらがなとカタカナ jis 16be", "ひらがなとカタカナ",     "jis",     UNITS_16BE, 30},
    {"おはようございます gojuon 8", "おはようございます",     "gojuon",  UNITS_8,    30},
    {"Sword 16le",                 "Sword",                  "none",    UNITS_16LE, 30},
    {"10 20 35 100 8-bit",         "10 20 35 100",           "numbers", UNITS_8,    20},
    {"10 20 35 100 16be",          "10 20 35 100",           "numbers", UNITS_16BE, 20},
};
// clang-format on

ClassQuery bench_query(const KanaBenchCase& c) {
    std::vector<uint32_t> text;
    if (std::strcmp(c.kana, "numbers") == 0) {
        char* rest = const_cast<char*>(c.text);
        while (*rest)
            text.push_back(uint32_t(std::strtoul(rest, &rest, 10)));
        return value_query(text, c.units);
    }
    size_t bad_at = 0;
    decode_utf8(c.text, &text, &bad_at);
    KanaOrder kana = KANA_NONE;
    parse_kana_order(c.kana, &kana);
    return class_query(build_class_set(kana, {}), text, c.units);
}

void put_unit(uint8_t* at, int unit, UnitWidth units) {
    if (units == UNITS_8) {
        at[0] = uint8_t(unit);
    } else if (units == UNITS_16LE) {
        at[0] = uint8_t(unit);
        at[1] = uint8_t(unit >> 8);
    } else {
        at[0] = uint8_t(unit >> 8);
        at[1] = uint8_t(unit);
    }
}

// Writes the text at a random place with bases that keep every byte below ABSENT_BYTE.
void plant(uint8_t* image, size_t size, const ClassQuery& query, uint64_t* state) {
    const int width = unit_bytes(query.units);
    size_t at = next_random(state) % (size - query.length * width);
    const int high = width == 2 ? 0x8000 + 0x100 * int(next_random(state) % 0x70) : 0;
    for (int i = 0; i < query.length; i++) {
        int k = query.class_at[i];
        int unit = high + (k < 0 ? 0x20 : int(0x10 - query.lowest[k] + query.index_at[i]));
        put_unit(image + at + i * width, unit, query.units);
    }
}

struct Tally {
    uint64_t matches;
    uint64_t checksum;
};

bool count_match(void* context, uint32_t offset, const int32_t* bases) {
    Tally* tally = static_cast<Tally*>(context);
    tally->matches++;
    tally->checksum = tally->checksum * 31 + offset + uint32_t(bases[0]);
    return true;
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

} // namespace

int run_kana_bench(size_t mib, int repetitions) {
    const int plain_repetitions = 1; // about 100 times slower: once is enough
    const size_t size = mib << 20;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size));
    if (image == nullptr) {
        std::fprintf(stderr, "cannot allocate %zu MiB\n", mib);
        return 1;
    }
    uint64_t state = 0x6B616E61;
    for (size_t i = 0; i < size; i += 8) {
        uint64_t word = next_random(&state);
        for (size_t k = 0; k < 8 && i + k < size; k++) {
            uint8_t byte = uint8_t(word >> (8 * k));
            image[i + k] = byte == ABSENT_BYTE ? 0x00 : byte;
        }
    }
    for (const KanaBenchCase& c : KANA_BENCH_CASES) {
        ClassQuery query = bench_query(c);
        for (int i = 0; i < c.planted; i++)
            plant(image, size, query, &state);
    }
    const RomView rom = {image, size, uint32_t(size)};
    std::printf("image %zu MiB, median of %d runs (without the filter: %d)\n\n", mib, repetitions,
                plain_repetitions);
    std::printf("%-34s %8s %9s %9s %9s %12s %9s\n", "text", "matches", "scan", "MB/s", "/memchr",
                "no filter", "speed-up");
    bool all_agree = true;
    double worst_ratio = 0;
    for (const KanaBenchCase& c : KANA_BENCH_CASES) {
        ClassQuery query = bench_query(c);
        std::vector<double> scan_times, yardstick_times, plain_times;
        Tally tally = {0, 0}, plain = {0, 0};
        // Alternated, so that both see the same load from the rest of the machine.
        for (int r = 0; r < repetitions; r++) {
            yardstick_times.push_back(yardstick_ms(image, size));
            tally = {0, 0};
            double start = now_ms();
            class_scan(rom, query, count_match, &tally);
            scan_times.push_back(now_ms() - start);
        }
        for (int r = 0; r < plain_repetitions; r++) {
            plain = {0, 0};
            double start = now_ms();
            class_scan_plain(rom, query, count_match, &plain);
            plain_times.push_back(now_ms() - start);
        }
        bool agree = plain.matches == tally.matches && plain.checksum == tally.checksum;
        all_agree = all_agree && agree;
        double scan = median(scan_times), ratio = scan / median(yardstick_times);
        worst_ratio = std::max(worst_ratio, ratio);
        // Byte columns count UTF-8 bytes; pad by characters so that the table stays aligned.
        std::string label = c.label;
        size_t shown = 0;
        for (char ch : label)
            shown += (uint8_t(ch) & 0xC0) != 0x80 ? ((uint8_t(ch) >= 0xE0) ? 2 : 1) : 0;
        label.append(shown < 34 ? 34 - shown : 0, ' ');
        std::printf("%s %8llu %7.1fms %9.0f %8.2fx %10.1fms %8.1fx%s\n", label.c_str(),
                    (unsigned long long)tally.matches, scan, size / 1e3 / scan, ratio,
                    median(plain_times), median(plain_times) / scan,
                    agree ? "" : "  RESULTS DIFFER");
    }
    std::printf("\nworst scan/memchr %.2fx, results %s\n", worst_ratio,
                all_agree ? "identical" : "DIFFER");
    std::free(image);
    return all_agree ? 0 : 1;
}
