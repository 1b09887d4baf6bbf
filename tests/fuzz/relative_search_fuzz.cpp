// The relative search with any text over any image, held against a plain reading of the
// matching rule.
//
// Input: a flag byte, the text's length (0..255), the text (NULs allowed), then the image
// (or, with STRETCHED, two bytes of length and the pattern the image repeats).
#include "search/relative_search.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_lines.h"
#include "rom/rom_loader.h"
#include "search/scan_filter.h"
#include "search/scan_threads.h"

namespace {

enum Flags {
    AS_LOADED = 1,    // the image in a 64 KiB zero-filled buffer; otherwise an exact one
    STOP_AFTER = 0xE, // bits 1..3: the stopping sink ends the scan after 1..8 matches
    STRETCHED = 0x10, // two more bytes n follow; the image is repeated to 4096 + n % 8192
                      // bytes, so that the scan crosses the filter's chunks of start offsets
    SHARING = 0xE0,   // bits 5..7: the segment size and thread count of the shared scan
};

// Segments of start offsets for the shared scan, around the engines' blocks and the filter's
// chunks; the shared scan runs on 2 or 3 threads with each.
const uint64_t SHARED_SEGMENTS[8] = {
    1, 7, 63, 64, 65, FILTER_CHUNK - 1, FILTER_CHUNK, FILTER_CHUNK + 1};

struct Found {
    uint32_t offset;
    int lower_base, upper_base, digit_base;
};

// The classes and the highest base whose whole range still fits into a byte.
struct ReferenceClass {
    int first, last, max_base;
};
const ReferenceClass REFERENCE_CLASSES[3] = {{'a', 'z', 230}, {'A', 'Z', 230}, {'1', '9', 247}};

// Within each class, byte minus character is one and the same integer for every member,
// and the base that gives lies in 0..max_base. Every start whose text fits in the image.
std::vector<Found> reference_scan(const RomView& rom, const std::string& text) {
    std::vector<Found> found;
    const size_t covered = text.empty() ? 1 : text.size();
    for (uint64_t s = 0; s + covered <= rom.size; s++) {
        int bases[3];
        bool accepted = true;
        for (int k = 0; k < 3 && accepted; k++) {
            const ReferenceClass& c = REFERENCE_CLASSES[k];
            bool seen = false;
            int shift = 0;
            for (size_t i = 0; i < text.size() && accepted; i++) {
                int character = uint8_t(text[i]);
                if (character < c.first || character > c.last) continue;
                int difference = int(rom.data[s + i]) - character;
                if (!seen) shift = difference;
                accepted = difference == shift;
                seen = true;
            }
            bases[k] = seen ? shift + c.first : NO_BASE;
            if (seen && (bases[k] < 0 || bases[k] > c.max_base)) accepted = false;
        }
        if (accepted) found.push_back({uint32_t(s), bases[0], bases[1], bases[2]});
    }
    return found;
}

int class_members(const std::string& text) {
    int members = 0;
    for (char character : text) {
        for (const ReferenceClass& c : REFERENCE_CLASSES)
            members += uint8_t(character) >= c.first && uint8_t(character) <= c.last;
    }
    return members;
}

bool base_in_range(int base, int max_base) {
    return base == NO_BASE || (base >= 0 && base <= max_base);
}

struct Collector {
    std::vector<Found> found;
    size_t stop_after; // 0: never stop
};

bool collect(void* context, uint32_t offset, const MatchBases& bases) {
    Collector* collector = static_cast<Collector*>(context);
    collector->found.push_back({offset, bases.lower_base, bases.upper_base, bases.digit_base});
    return collector->stop_after == 0 || collector->found.size() < collector->stop_after;
}

bool same(const Found& a, const Found& b) {
    return a.offset == b.offset && a.lower_base == b.lower_base && a.upper_base == b.upper_base &&
           a.digit_base == b.digit_base;
}

// Ascending, inside the image, bases in range, and exactly the reference's matches.
void check_found(const std::vector<Found>& found, const std::vector<Found>& expected,
                 size_t text_length, uint32_t image_size) {
    FUZZ_CHECK(found.size() == expected.size());
    for (size_t i = 0; i < found.size(); i++) {
        const Found& f = found[i];
        FUZZ_CHECK(i == 0 || f.offset > found[i - 1].offset);
        FUZZ_CHECK(f.offset + text_length <= image_size && f.offset < image_size);
        FUZZ_CHECK(base_in_range(f.lower_base, 230));
        FUZZ_CHECK(base_in_range(f.upper_base, 230));
        FUZZ_CHECK(base_in_range(f.digit_base, 247));
        FUZZ_CHECK(same(f, expected[i]));
    }
}

int weak_notices, full_notices;
void on_weak_text() {
    weak_notices++;
}
void on_table_full() {
    full_notices++;
}

// Big enough that a stack copy would be unwise; records past the count must keep this fill.
MatchTable table;
constexpr uint8_t OLD_RECORD_FILL = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader input(data, size);
    const uint8_t flags = input.take_u8();
    const size_t text_length = input.take_u8();
    const size_t text_taken = text_length < input.rest_size() ? text_length : input.rest_size();
    // 255 characters need no NUL: the analysis reads no further than that.
    ExactBuffer text_buffer(text_taken == 255 ? 255 : text_taken + 1);
    if (text_taken > 0) memcpy(text_buffer.data(), input.rest(), text_taken);
    if (text_taken < 255) text_buffer.data()[text_taken] = 0;
    const char* text = reinterpret_cast<const char*>(text_buffer.data());
    input.skip(text_taken);
    const std::string text_read(text, strnlen(text, 255));

    const size_t stretch_to =
        (flags & STRETCHED) ? FILTER_CHUNK + input.take_u16() % (2 * FILTER_CHUNK) : 0;
    std::vector<uint8_t> image(input.rest(), input.rest() + input.rest_size());
    if (stretch_to > 0) {
        image.resize(stretch_to);
        for (size_t i = input.rest_size(); i < stretch_to; i++)
            image[i] = input.rest_size() ? image[i % input.rest_size()] : 0;
    }
    const uint32_t image_size = uint32_t(image.size());
    ExactBuffer rom_buffer((flags & AS_LOADED) ? rom_buffer_length(image_size) : image_size);
    memset(rom_buffer.data(), 0, rom_buffer.length());
    if (image_size > 0) memcpy(rom_buffer.data(), image.data(), image_size);
    const RomView rom = {rom_buffer.data(), rom_buffer.length(), image_size};

    const std::vector<Found> expected = reference_scan(rom, text_read);

    TextAnalysis analysis;
    analyse_text(text, &analysis);
    FUZZ_CHECK(analysis.length == int(text_read.size()));
    FUZZ_CHECK(is_weak_text(analysis) == (class_members(text_read) <= 3));

    // The default scan, and each filter engine this processor runs.
    Collector all = {{}, 0};
    relative_scan(rom, analysis, collect, &all);
    check_found(all.found, expected, text_read.size(), image_size);
    for (int engine = 0; engine < SCAN_ENGINE_COUNT; engine++) {
        if (!scan_engine_available(ScanEngine(engine))) continue;
        Collector by_engine = {{}, 0};
        relative_scan_with_engine(ScanEngine(engine), rom, analysis, collect, &by_engine);
        check_found(by_engine.found, expected, text_read.size(), image_size);
    }

    // The shared scan, also on a copy at an odd address, where every vector load is unaligned.
    const int sharing = (flags & SHARING) >> 5;
    const ScanPlan plan = {best_scan_engine(), 2 + sharing % 2, SHARED_SEGMENTS[sharing]};
    ExactBuffer odd_buffer(rom_buffer.length() + 1);
    memcpy(odd_buffer.data() + 1, rom_buffer.data(), rom_buffer.length());
    const RomView odd_rom = {odd_buffer.data() + 1, rom_buffer.length(), image_size};
    for (const RomView* view : {&rom, &odd_rom}) {
        Collector shared = {{}, 0};
        relative_scan_shared(plan, *view, analysis, collect, &shared);
        check_found(shared.found, expected, text_read.size(), image_size);
    }

    // A sink that says stop is not called again, by the plain scan nor by the shared one.
    const size_t stop_after = size_t((flags & STOP_AFTER) >> 1) + 1;
    for (int shared = 0; shared < 2; shared++) {
        Collector some = {{}, stop_after};
        if (shared)
            relative_scan_shared(plan, rom, analysis, collect, &some);
        else
            relative_scan(rom, analysis, collect, &some);
        FUZZ_CHECK(some.found.size() == std::min(some.stop_after, expected.size()));
        for (size_t i = 0; i < some.found.size(); i++)
            FUZZ_CHECK(same(some.found[i], expected[i]));
    }

    // The table: the first MAX_MATCHES matches with their lines, one notice of each kind at
    // most, and the records behind the last one as an earlier search left them.
    memset(&table, OLD_RECORD_FILL, sizeof table);
    weak_notices = full_notices = 0;
    relative_search(rom, text, &table, SearchNotices{on_weak_text, on_table_full});
    const size_t stored = std::min(expected.size(), size_t(MAX_MATCHES));
    FUZZ_CHECK(table.match_count == int(stored));
    FUZZ_CHECK(weak_notices == (class_members(text_read) <= 3 ? 1 : 0));
    FUZZ_CHECK(full_notices == (expected.size() > size_t(MAX_MATCHES) ? 1 : 0));
    for (size_t i = 0; i < stored; i++) {
        const MATCH& record = table.matches[i];
        const Found& f = expected[i];
        FUZZ_CHECK(uint32_t(record.offset) == f.offset);
        FUZZ_CHECK(record.lower_base == f.lower_base && record.upper_base == f.upper_base &&
                   record.digit_base == f.digit_base);
        FUZZ_CHECK(memchr(record.line, 0, MATCH_LINE_SIZE) != nullptr);
        FUZZ_CHECK(record.line ==
                   reference_match_line(rom, f.offset, f.lower_base, f.upper_base, f.digit_base));
    }
    for (size_t i = stored; i < size_t(MAX_MATCHES); i++) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&table.matches[i]);
        for (size_t b = 0; b < sizeof(MATCH); b++)
            FUZZ_CHECK(record[b] == OLD_RECORD_FILL);
    }
    return 0;
}
