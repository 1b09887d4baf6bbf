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

// The exact rule, laid out once per scan so that each start offset the filter lets through
// costs only the comparisons it needs: for each class with members, its anchor and the other
// members with what they must differ from the anchor by.
struct ExactClass {
    int MatchBases::*base; // where the class's base goes
    int anchor;            // text position of the class's first member
    int base_offset;       // the base is (byte at anchor + base_offset) & 0xFF
    int max_base;          // CLASS_RANGES' limit
    int other_count;       // members after the anchor
    uint8_t other[255];    // their positions
    int differences[255];  // character at the member minus character at the anchor
};

struct ExactRule {
    ExactClass classes[CLASS_COUNT]; // the classes with an anchor, in class order
    int class_count;
};

static int MatchBases::*const BASE_FIELDS[CLASS_COUNT] = {
    &MatchBases::lower_base, // CLASS_LOWER
    &MatchBases::upper_base, // CLASS_UPPER
    &MatchBases::digit_base, // CLASS_DIGIT
};

static void build_exact_rule(const TextAnalysis& analysis, ExactRule* rule) {
    rule->class_count = 0;
    for (int k = 0; k < CLASS_COUNT; k++) {
        int a = analysis.anchor[k];
        if (a == NO_ANCHOR) continue;
        ExactClass& c = rule->classes[rule->class_count++];
        c.base = BASE_FIELDS[k];
        c.anchor = a;
        c.base_offset = CLASS_RANGES[k].first - int(analysis.text[a]);
        c.max_base = CLASS_RANGES[k].max_base;
        c.other_count = 0;
        for (int j = a + 1; j < analysis.length; j++) {
            if (!analysis.member[k][j]) continue;
            c.other[c.other_count] = uint8_t(j);
            c.differences[c.other_count++] = int(analysis.text[j]) - int(analysis.text[a]);
        }
    }
}

// The exact rule for one start offset s; every position the text covers lies in the buffer.
// Within a class, byte minus character must be one and the same integer for all members:
// each member's byte differs from the anchor's as their characters do. Bytes count as 0..255
// and the difference is signed, without wrap-around.
static bool match_at(const uint8_t* data, uint32_t s, const ExactRule& rule, MatchBases* bases) {
    // Each base is stored on its own: gathered in an array and copied whole, the bases were
    // read back wider than written, which stalls the processor on every match.
    *bases = {NO_BASE, NO_BASE, NO_BASE};
    const uint8_t* p = data + s;
    for (int i = 0; i < rule.class_count; i++) {
        const ExactClass& c = rule.classes[i];
        const int anchor_byte = p[c.anchor];
        // Only the low 8 bits are kept, so a base below 0 lands above max_base.
        const int class_base = (anchor_byte + c.base_offset) & 0xFF;
        if (class_base > c.max_base) return false;
        for (int m = 0; m < c.other_count; m++) {
            if (int(p[c.other[m]]) - anchor_byte != c.differences[m]) return false;
        }
        bases->*c.base = class_base;
    }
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
    ExactRule rule;
    build_exact_rule(analysis, &rule);
    // The filter only narrows the offsets down, a chunk at a time; the exact rule decides.
    Survivors survivors;
    for (uint64_t begin = first; begin < end; begin += FILTER_CHUNK) {
        int count = static_cast<int>(std::min<uint64_t>(FILTER_CHUNK, end - begin));
        filter_offsets(engine, rom.data, static_cast<uint32_t>(begin), count, filter, &survivors);
        for (int i = 0; i < survivors.count; i++) {
            uint32_t s = survivors.offsets[i];
            MatchBases bases;
            if (match_at(rom.data, s, rule, &bases) && !sink(context, s, bases)) return false;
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
