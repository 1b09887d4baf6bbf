#include "search/relative_search.h"

#include <algorithm>
#include <cstring>

#include "search/scan_filter.h"
#include "search/scan_threads.h"

// The character that a base stands for, and the highest base whose whole range
// ('a'..'z', 'A'..'Z', '1'..'9') still fits into byte values 0..255.
struct ClassRange {
    uint8_t first, last; // the characters of the class
    int max_base;        // 255 - (last - first)
};
static const ClassRange CLASS_RANGES[CLASS_COUNT] = {
    //  first last  max_base
    {'a', 'z', 230}, // CLASS_LOWER
    {'A', 'Z', 230}, // CLASS_UPPER
    {'1', '9', 247}, // CLASS_DIGIT ('0' belongs to no class)
};

static int class_of(uint8_t c) {
    for (int k = 0; k < CLASS_COUNT; k++) {
        if (c >= CLASS_RANGES[k].first && c <= CLASS_RANGES[k].last) return k;
    }
    return -1;
}

void analyse_text(const char* text, TextAnalysis* analysis) {
    std::memset(analysis, 0, sizeof *analysis);
    for (int k = 0; k < CLASS_COUNT; k++)
        analysis->anchor[k] = NO_ANCHOR;
    int length = 0;
    while (length < 255 && text[length] != '\0') {
        uint8_t c = static_cast<uint8_t>(text[length]);
        analysis->text[length] = c;
        int k = class_of(c);
        if (k >= 0) {
            analysis->member[k][length] = 1;
            analysis->count[k]++;
            if (analysis->anchor[k] == NO_ANCHOR) analysis->anchor[k] = length;
        }
        length++;
    }
    analysis->length = length;
}

bool is_weak_text(const TextAnalysis& analysis) {
    return analysis.count[CLASS_LOWER] + analysis.count[CLASS_UPPER] +
               analysis.count[CLASS_DIGIT] <=
           3;
}

// The exact rule for one start offset s; every position the text covers lies in the buffer.
// Within a class, byte minus character must be one and the same integer for all members.
// Bytes count as 0..255 and the difference is signed, without wrap-around.
static bool match_at(const uint8_t* data, uint32_t s, const TextAnalysis& analysis,
                     MatchBases* bases) {
    int base[CLASS_COUNT];
    for (int k = 0; k < CLASS_COUNT; k++) {
        int a = analysis.anchor[k];
        if (a == NO_ANCHOR) {
            base[k] = NO_BASE;
            continue;
        }
        int anchor_shift = int(data[s + a]) - int(analysis.text[a]);
        for (int j = a + 1; j < analysis.length; j++) {
            if (analysis.member[k][j] && int(data[s + j]) - int(analysis.text[j]) != anchor_shift)
                return false;
        }
        // Only the low 8 bits are kept, so a base below 0 lands above max_base.
        base[k] = (anchor_shift + CLASS_RANGES[k].first) & 0xFF;
        if (base[k] > CLASS_RANGES[k].max_base) return false;
    }
    *bases = {base[CLASS_LOWER], base[CLASS_UPPER], base[CLASS_DIGIT]};
    return true;
}

uint64_t scan_start_count(const RomView& rom, const TextAnalysis& analysis) {
    // The empty text still needs a byte under its start.
    uint32_t covered = analysis.length > 0 ? uint32_t(analysis.length) : 1;
    return rom.size < covered ? 0 : uint64_t(rom.size - covered) + 1;
}

bool relative_scan_range(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                         uint64_t first, uint64_t end, MatchSink sink, void* context) {
    ScanFilter filter;
    build_scan_filter(analysis, &filter);
    // The filter only narrows the offsets down, a chunk at a time; the exact rule decides.
    Survivors survivors;
    for (uint64_t begin = first; begin < end; begin += FILTER_CHUNK) {
        int count = static_cast<int>(std::min<uint64_t>(FILTER_CHUNK, end - begin));
        filter_offsets(engine, rom.data, static_cast<uint32_t>(begin), count, filter, &survivors);
        for (int i = 0; i < survivors.count; i++) {
            uint32_t s = survivors.offsets[i];
            MatchBases bases;
            if (match_at(rom.data, s, analysis, &bases) && !sink(context, s, bases)) return false;
        }
    }
    return true;
}

void relative_scan_with_engine(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                               MatchSink sink, void* context) {
    relative_scan_range(engine, rom, analysis, 0, scan_start_count(rom, analysis), sink, context);
}

void relative_scan(const RomView& rom, const TextAnalysis& analysis, MatchSink sink,
                   void* context) {
    relative_scan_shared(default_scan_plan(rom.size), rom, analysis, sink, context);
}

namespace {
struct TableFiller {
    const RomView* rom;
    MatchTable* table;
    const SearchNotices* notices;
};
} // namespace

static bool store_match(void* context, uint32_t offset, const MatchBases& bases) {
    TableFiller* filler = static_cast<TableFiller*>(context);
    MatchTable* table = filler->table;
    if (table->match_count >= MAX_MATCHES) {
        if (filler->notices->table_full) filler->notices->table_full();
        return false;
    }
    add_match(table, *filler->rom, offset, bases.lower_base, bases.upper_base, bases.digit_base);
    return true;
}

void relative_search(const RomView& rom, const char* text, MatchTable* table,
                     const SearchNotices& notices) {
    TextAnalysis analysis;
    analyse_text(text, &analysis);
    if (is_weak_text(analysis) && notices.weak_text) notices.weak_text();
    table->match_count = 0;
    TableFiller filler = {&rom, table, &notices};
    relative_scan(rom, analysis, store_match, &filler);
}
