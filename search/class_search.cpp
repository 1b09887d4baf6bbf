/*
 * Builds the per-search ClassQuery from a text through a class set or from a number run, then
 * scans the image for it. The scan walks offsets in chunks, lets the vector filter drop most of
 * them, and checks each survivor against the exact rule in match_at, which also computes one base
 * per class. Accepted offsets go to the caller's sink in ascending order until it returns false.
 */
#include "search/class_search.h"

#include <algorithm>
#include <memory>

#include "search/class_filter.h"

bool parse_unit_width(const std::string& word, UnitWidth* units) {
    if (word == "8")
        *units = UNITS_8;
    else if (word == "16le")
        *units = UNITS_16LE;
    else if (word == "16be")
        *units = UNITS_16BE;
    else
        return false;
    return true;
}

const char* unit_width_word(UnitWidth units) {
    switch (units) {
    case UNITS_16LE:
        return "16le";
    case UNITS_16BE:
        return "16be";
    default:
        return "8";
    }
}

static ClassQuery empty_query(UnitWidth units, int length, size_t class_count) {
    ClassQuery query;
    query.units = units;
    query.length = length;
    query.class_at.assign(length, -1);
    query.index_at.assign(length, 0);
    query.anchor.assign(class_count, -1);
    query.count.assign(class_count, 0);
    query.lowest.assign(class_count, 0);
    query.highest.assign(class_count, 0);
    return query;
}

// The first member of a class becomes its anchor, from which the base is read; later members are
// only compared against it.
static void add_member(ClassQuery* query, int position, int cls, int32_t index) {
    query->class_at[position] = cls;
    query->index_at[position] = index;
    if (query->anchor[cls] < 0) query->anchor[cls] = position;
    query->count[cls]++;
}

ClassQuery class_query(const ClassSet& set, const std::vector<uint32_t>& text, UnitWidth units) {
    int length = std::min<int>(int(text.size()), MAX_CLASS_TEXT);
    ClassQuery query = empty_query(units, length, set.classes.size());
    for (int i = 0; i < length; i++) {
        int index = 0;
        int cls = find_class(set, text[i], &index);
        // Characters that no class holds leave their position free.
        if (cls >= 0) add_member(&query, i, cls, index);
    }
    // The whole class must fit: its first character at the base, its last one at most at
    // the unit's highest value.
    for (size_t k = 0; k < set.classes.size(); k++)
        query.highest[k] = int32_t(set.classes[k].chars.size()) - 1;
    return query;
}

ClassQuery value_query(const std::vector<uint32_t>& numbers, UnitWidth units) {
    int length = std::min<int>(int(numbers.size()), MAX_CLASS_TEXT);
    ClassQuery query = empty_query(units, length, 1);
    if (length == 0) return query;
    // Indexes count from the first number, so the base is the unit that stands for it.
    // Numbers more than 2^31 apart cannot both be units anyway; they saturate.
    int64_t first = numbers[0];
    for (int i = 0; i < length; i++) {
        // Example: numbers 100, 98, 103 give indexes 0, -2 and 3, so lowest -2 and highest 3, and
        // the base must lie in 2 .. unit_max - 3.
        int64_t index = std::clamp<int64_t>(int64_t(numbers[i]) - first, -0x40000000, 0x40000000);
        add_member(&query, i, 0, int32_t(index));
        query.lowest[0] = std::min(query.lowest[0], int32_t(index));
        query.highest[0] = std::max(query.highest[0], int32_t(index));
    }
    return query;
}

bool is_weak_query(const ClassQuery& query) {
    int members = 0;
    // Free positions are not counted; only characters that some class holds constrain the image.
    for (int count : query.count)
        members += count;
    return members <= 3;
}

// The exact rule at start offset s; the text lies inside the buffer. Units count as
// 0..unit_max and the differences are signed, without wrap-around.
static bool match_at(const uint8_t* data, uint32_t s, const ClassQuery& query, int32_t* bases) {
    const int width = unit_bytes(query.units);
    const int32_t highest_unit = unit_max(query.units);
    for (size_t k = 0; k < query.anchor.size(); k++) {
        int a = query.anchor[k];
        if (a < 0) {
            bases[k] = ABSENT_BASE;
            continue;
        }
        // Example: indexes 2, 0, 1 for one class and unit 0x45 at the anchor give base 0x43, so
        // the next two positions of that class must hold 0x43 and 0x44. No position before the
        // anchor belongs to its class, so the loop starts after it.
        int32_t base = read_unit(data, uint64_t(s) + a * width, query.units) - query.index_at[a];
        if (base + query.lowest[k] < 0 || base + query.highest[k] > highest_unit) return false;
        for (int j = a + 1; j < query.length; j++) {
            if (query.class_at[j] == int(k) &&
                read_unit(data, uint64_t(s) + j * width, query.units) != base + query.index_at[j])
                return false;
        }
        bases[k] = base;
    }
    return true;
}

static void scan(const RomView& rom, const ClassQuery& query, bool use_filter, ClassMatchSink sink,
                 void* context) {
    // Example: 100 bytes and a text of 4 characters in 16-bit units cover 8 bytes, so offsets
    // 0..92 are tried and the last text ends at byte 99.
    const uint32_t covered = uint32_t(std::max(query.length, 1) * unit_bytes(query.units));
    if (rom.size < covered) return;
    const uint64_t end = uint64_t(rom.size - covered) + 1;
    ClassFilter filter = build_class_filter(query);
    // With no pairs the filter passes every offset, so the plain scan runs the exact rule
    // everywhere through the same loop.
    if (!use_filter) filter.pair_count = 0;
    std::vector<int32_t> bases(query.anchor.size() + 1);
    // The survivors hold 4096 offsets, over 16 KiB, and are allocated on the heap rather than the
    // stack.
    std::unique_ptr<ClassSurvivors> survivors(new ClassSurvivors);
    for (uint64_t begin = 0; begin < end; begin += CLASS_FILTER_CHUNK) {
        int count = int(std::min<uint64_t>(CLASS_FILTER_CHUNK, end - begin));
        class_filter_offsets(rom.data, uint32_t(begin), count, filter, survivors.get());
        for (int i = 0; i < survivors->count; i++) {
            uint32_t s = survivors->offsets[i];
            // A false from the sink ends the whole scan, not only this chunk.
            if (match_at(rom.data, s, query, bases.data()) && !sink(context, s, bases.data()))
                return;
        }
    }
}

void class_scan(const RomView& rom, const ClassQuery& query, ClassMatchSink sink, void* context) {
    scan(rom, query, true, sink, context);
}

void class_scan_plain(const RomView& rom, const ClassQuery& query, ClassMatchSink sink,
                      void* context) {
    scan(rom, query, false, sink, context);
}
