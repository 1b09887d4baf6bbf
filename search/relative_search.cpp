#include "search/relative_search.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

// Marks a byte at a class's anchor whose base is out of range; apart from every base and
// NO_BASE by a bit of its own.
constexpr int OUT_OF_RANGE = 1024;

// The bases of every class in class order, looked up by the byte at the class's anchor: the
// base, or OUT_OF_RANGE. A class the text has no member of reads the text's first byte and
// gives NO_BASE for every byte.
struct RangeRule {
    int anchor[CLASS_COUNT];
    int16_t base_of[CLASS_COUNT][256];
};

struct ExactRule {
    ExactClass classes[CLASS_COUNT]; // the classes with an anchor, in class order
    int class_count;
    // The filter's pairs hold every difference the text requires (two members besides the
    // anchors at most). A survivor is then a match when its bases are in range: with the base
    // in range no member's byte wraps around, so the differences modulo 256 are the
    // differences themselves.
    bool pairs_decide;
    RangeRule ranges;
};

static int MatchBases::*const BASE_FIELDS[CLASS_COUNT] = {
    &MatchBases::lower_base, // CLASS_LOWER
    &MatchBases::upper_base, // CLASS_UPPER
    &MatchBases::digit_base, // CLASS_DIGIT
};

static void build_exact_rule(const TextAnalysis& analysis, ExactRule* rule) {
    rule->class_count = 0;
    int others = 0;
    for (int k = 0; k < CLASS_COUNT; k++) {
        int a = analysis.anchor[k];
        const bool present = a != NO_ANCHOR;
        rule->ranges.anchor[k] = present ? a : 0;
        for (int byte = 0; byte < 256; byte++) {
            const int base = present ? (byte + CLASS_RANGES[k].first - analysis.text[a]) & 0xFF : 0;
            rule->ranges.base_of[k][byte] = int16_t(
                !present ? NO_BASE : base <= CLASS_RANGES[k].max_base ? base : OUT_OF_RANGE);
        }
        if (!present) continue;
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
        others += c.other_count;
    }
    rule->pairs_decide = others <= 2;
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

// The survivors of the pairs whose bases are all in range, for the texts whose pairs hold every
// difference, written to found in order; returns how many. About one survivor in five of a
// short text fails here at random, so nothing branches on the bytes: each survivor is
// written and counted only when it passes. The rule is copied into locals first: the stores
// into found could otherwise be taken to change it, and it would be read again every time.
static int keep_in_range(const uint8_t* data, const RangeRule& rule, const Survivors& survivors,
                         HeldMatch* found) {
    const int anchor0 = rule.anchor[0], anchor1 = rule.anchor[1], anchor2 = rule.anchor[2];
    const int16_t *base_of0 = rule.base_of[0], *base_of1 = rule.base_of[1],
                  *base_of2 = rule.base_of[2];
    const int count = survivors.count;
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const uint32_t s = survivors.offsets[i];
        const uint8_t* p = data + s;
        const int base0 = base_of0[p[anchor0]], base1 = base_of1[p[anchor1]],
                  base2 = base_of2[p[anchor2]];
        found[kept] = {s, {uint8_t(base0), uint8_t(base1), uint8_t(base2)}};
        kept += ((base0 | base1 | base2) & OUT_OF_RANGE) == 0;
    }
    return kept;
}

uint64_t scan_start_count(const RomView& rom, const TextAnalysis& analysis) {
    // The empty text still needs a byte under its start.
    uint32_t covered = analysis.length > 0 ? uint32_t(analysis.length) : 1;
    return rom.size < covered ? 0 : uint64_t(rom.size - covered) + 1;
}

// The survivors that pass the exact rule, written to found in order; returns how many.
static int keep_exact(const uint8_t* data, const ExactRule& rule, const Survivors& survivors,
                      HeldMatch* found) {
    int kept = 0;
    for (int i = 0; i < survivors.count; i++) {
        const uint32_t s = survivors.offsets[i];
        MatchBases bases;
        if (match_at(data, s, rule, &bases))
            found[kept++] = {s, {uint8_t(bases.lower_base), uint8_t(bases.upper_base),
                                 uint8_t(bases.digit_base)}};
    }
    return kept;
}

// Tries start offsets first .. end - 1 a chunk at a time: the filter narrows them down, then
// the exact rule decides, or the bases' ranges when the pairs hold every difference. Each
// chunk's matches, none perhaps, go to take(matches, count); false from it ends the scan.
template <typename Take>
static bool scan_chunks(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                        uint64_t first, uint64_t end, Take take) {
    ScanFilter filter;
    build_scan_filter(analysis, &filter);
    ExactRule rule;
    build_exact_rule(analysis, &rule);
    std::unique_ptr<Survivors> survivors(new Survivors);
    std::unique_ptr<HeldMatch[]> found(new HeldMatch[FILTER_CHUNK]);
    for (uint64_t begin = first; begin < end; begin += FILTER_CHUNK) {
        int count = static_cast<int>(std::min<uint64_t>(FILTER_CHUNK, end - begin));
        filter_offsets(engine, rom.data, static_cast<uint32_t>(begin), count, filter,
                       survivors.get());
        const int matches = rule.pairs_decide
                                ? keep_in_range(rom.data, rule.ranges, *survivors, found.get())
                                : keep_exact(rom.data, rule, *survivors, found.get());
        if (!take(found.get(), matches)) return false;
    }
    return true;
}

bool relative_scan_range(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                         uint64_t first, uint64_t end, MatchSink sink, void* context) {
    return scan_chunks(engine, rom, analysis, first, end,
                       [sink, context, &analysis](const HeldMatch* matches, int count) {
                           for (int i = 0; i < count; i++) {
                               if (!sink(context, matches[i].offset,
                                         held_bases(matches[i], analysis)))
                                   return false;
                           }
                           return true;
                       });
}

bool relative_scan_range_held(ScanEngine engine, const RomView& rom, const TextAnalysis& analysis,
                              uint64_t first, uint64_t end, std::vector<HeldMatch>* held,
                              bool (*between)(void* context), void* context) {
    return scan_chunks(engine, rom, analysis, first, end,
                       [held, between, context](const HeldMatch* matches, int count) {
                           held->insert(held->end(), matches, matches + count);
                           return between(context);
                       });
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
