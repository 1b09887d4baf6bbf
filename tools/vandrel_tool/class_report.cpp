/*
 * Parses the options of the widened search, turns text or a list of numbers into a ClassSearch and
 * a ClassQuery, and formats what class_scan finds. The scan hands each match's offset and base
 * values to a callback. count_until_nth counts up to a wanted match, and make_class_line turns
 * matches into text or JSON lines for a LineSink, up to a limit. The remaining functions format a
 * single match, a decoding table and one hex dump line through decoded_text and decode_unit.
 */
#include "tools/vandrel_tool/class_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "search/char_classes.h"
#include "search/match_table.h"
#include "search/utf8_text.h"
#include "tools/vandrel_tool/match_report.h"

// Only checks the two option words; no class file is loaded and nothing is built.
bool check_class_options(const ClassOptions& options, std::string* error) {
    KanaOrder kana = KANA_NONE;
    if (!parse_kana_order(options.kana, &kana)) {
        *error = "--kana takes gojuon, jis or none, not '" + options.kana + "'";
        return false;
    }
    UnitWidth units = UNITS_8;
    if (!parse_unit_width(options.units, &units)) {
        *error = "--units takes 8, 16le or 16be, not '" + options.units + "'";
        return false;
    }
    return true;
}

bool wants_class_search(const ClassOptions& options) {
    // Any setting away from its default (kana none, no class file, 8-bit units) asks for the
    // widened search.
    return options.kana != "none" || !options.classes_path.empty() || options.units != "8";
}

static bool parse_units(const std::string& word, UnitWidth* units, std::string* error) {
    if (parse_unit_width(word, units)) return true;
    *error = "--units takes 8, 16le or 16be, not '" + word + "'";
    return false;
}

bool prepare_text_search(const ClassOptions& options, const std::string& text, ClassSearch* search,
                         ClassQuery* query, std::string* error) {
    KanaOrder kana = KANA_NONE;
    // Checks run in this order: kana, units, the class file, then the text. The first bad one is
    // the one reported.
    if (!parse_kana_order(options.kana, &kana)) {
        *error = "--kana takes gojuon, jis or none, not '" + options.kana + "'";
        return false;
    }
    UnitWidth units = UNITS_8;
    if (!parse_units(options.units, &units, error)) return false;
    std::vector<SearchClass> custom;
    if (!options.classes_path.empty() && !load_class_file(options.classes_path, &custom, error))
        return false;
    std::vector<uint32_t> characters;
    size_t bad_at = 0;
    if (!decode_utf8(text, &characters, &bad_at)) {
        *error = "the text is not UTF-8 (byte " + std::to_string(bad_at + 1) + ")";
        return false;
    }
    *search = text_search(build_class_set(kana, custom), units);
    *query = class_query(search->set, characters, units);
    return true;
}

bool prepare_value_search(const std::string& units_word, const std::vector<std::string>& numbers,
                          ClassSearch* search, ClassQuery* query, std::string* error) {
    UnitWidth units = UNITS_8;
    if (!parse_units(units_word, &units, error)) return false;
    std::vector<uint32_t> values;
    for (const std::string& word : numbers) {
        char* end = nullptr;
        errno = 0;
        // Base 0 reads "0x10" as 16 and "010" as octal 8.
        unsigned long long value = std::strtoull(word.c_str(), &end, 0);
        // Signs are refused explicitly because strtoull would accept "-1" and wrap it to its
        // largest value. Words with trailing text, an ERANGE error or a value above 32 bits fail
        // too.
        if (word.empty() || word[0] == '-' || word[0] == '+' || *end != '\0' || errno ||
            value > 0xFFFFFFFFull) {
            *error = "'" + word + "' is not a whole number from 0 to 4294967295";
            return false;
        }
        values.push_back(uint32_t(value));
    }
    if (values.empty()) {
        *error = "no numbers given";
        return false;
    }
    *search = number_search(values[0], units);
    *query = value_query(values, units);
    return true;
}

namespace {
struct NthClassMatch {
    uint64_t wanted, seen;
    // The number of base values each match carries, taken from the size of the query's anchor.
    size_t base_count;
    FoundClassMatch found;
};

bool count_until_nth(void* context, uint32_t offset, const int32_t* bases) {
    NthClassMatch* nth = static_cast<NthClassMatch*>(context);
    // Matches before the wanted one are only counted; the wanted one is copied out below.
    if (++nth->seen < nth->wanted) return true;
    nth->found = {offset, std::vector<int32_t>(bases, bases + nth->base_count)};
    return false;
}
} // namespace

bool find_nth_class_match(const RomView& rom, const ClassQuery& query, uint64_t n,
                          FoundClassMatch* found, uint64_t* count) {
    NthClassMatch nth = {n, 0, query.anchor.size(), {0, {}}};
    // Without this check, n = 0 would take the first match, because ++seen gives 1, which is not
    // below 0.
    if (n == 0) {
        *count = 0;
        return false;
    }
    class_scan(rom, query, count_until_nth, &nth);
    *count = nth.seen;
    if (nth.seen < n) return false;
    *found = nth.found;
    return true;
}

namespace {
struct ClassLineMaker {
    const RomView* rom;
    const ClassSearch* search;
    bool json;
    uint64_t limit; // lines made at most; one more match found sets `more`
    LineSink sink;
    void* context;
    uint64_t made;
    // Set when a match arrives after limit lines have been made; the caller turns it into the
    // table-full warning.
    bool more;
};

bool make_class_line(void* context, uint32_t offset, const int32_t* bases) {
    ClassLineMaker* maker = static_cast<ClassLineMaker*>(context);
    // Example: once MAX_MATCHES lines are made, the next match only sets more and returns false.
    // With all, the limit is UINT64_MAX and is never reached.
    if (maker->made == maker->limit) {
        maker->more = true;
        return false;
    }
    const std::string line = maker->json
                                 ? class_match_json(*maker->rom, offset, *maker->search, bases)
                                 : class_match_line(*maker->rom, offset, *maker->search, bases);
    maker->sink(maker->context, line);
    maker->made++;
    return true;
}
} // namespace

uint64_t class_search_lines(const RomView& rom, const ClassSearch& search, const ClassQuery& query,
                            const SearchOutput& output, LineSink sink, void* context,
                            bool* table_full) {
    const uint64_t limit = output.all ? UINT64_MAX : uint64_t(MAX_MATCHES);
    ClassLineMaker maker = {&rom, &search, output.json, limit, sink, context, 0, false};
    class_scan(rom, query, make_class_line, &maker);
    *table_full = maker.more;
    return maker.made;
}

std::string class_match_json(const RomView& rom, uint32_t offset, const ClassSearch& search,
                             const int32_t* bases) {
    std::string bytes;
    // Up to eight bytes from the match, fewer near the end of the buffer, written as "41 42 43".
    for (int k = 0; k < 8 && uint64_t(offset) + k < rom.buffer_length; k++) {
        char hex[4];
        std::snprintf(hex, sizeof hex, k ? " %02X" : "%02X", rom.data[offset + k]);
        bytes += hex;
    }
    std::string named = "{";
    // Each base appears under its name; ABSENT_BASE is written as null.
    for (size_t k = 0; k < base_count(search); k++) {
        if (k) named += ",";
        named += json_string(base_name(search, k)) + ":" +
                 (bases[k] == ABSENT_BASE ? "null" : std::to_string(bases[k]));
    }
    // Produces {"offset":N,"units":W,"bases":{...},"bytes":"..","relative_text":".."}, with the
    // offset in decimal.
    return "{\"offset\":" + std::to_string(offset) + ",\"units\":\"" +
           unit_width_word(search.units) + "\",\"bases\":" + named +
           "},\"bytes\":" + json_string(bytes) +
           ",\"relative_text\":" + json_string(decoded_text(rom, offset, 8, search, bases)) + "}";
}

std::string class_table_text(const ClassSearch& search, const int32_t* bases) {
    std::string table;
    for (int unit = 0; unit <= unit_max(search.units); unit++) {
        uint32_t c = decode_unit(search, bases, unit);
        // Units that decode to 0 get no entry.
        if (c == 0) continue;
        char key[8];
        // Keys are written in the units' byte order: 8-bit unit 0x41 is "41=", 16-bit unit 0x0041
        // is "0041=" big-endian and "4100=" little-endian.
        if (search.units == UNITS_8)
            std::snprintf(key, sizeof key, "%02X=", unsigned(unit));
        else if (search.units == UNITS_16BE)
            std::snprintf(key, sizeof key, "%04X=", unsigned(unit));
        else
            std::snprintf(key, sizeof key, "%02X%02X=", unsigned(unit & 0xFF), unsigned(unit >> 8));
        table += key;
        append_utf8(&table, c);
        table += '\n';
    }
    return table;
}

std::string class_hex_line(const RomView& rom, uint32_t line_index, const ClassSearch& search,
                           const int32_t* bases, int parity) {
    constexpr int BYTES_PER_LINE = 16;
    // Example: line_index 2 starts at byte 0x20 and is headed "000020: ".
    const uint64_t first = uint64_t(line_index) * BYTES_PER_LINE;
    char head[16];
    std::snprintf(head, sizeof head, "%06llX: ", static_cast<unsigned long long>(first));
    std::string line = head;
    for (int k = 0; k < BYTES_PER_LINE; k++) {
        if (first + k < rom.buffer_length) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", rom.data[first + k]);
            line += hex;
        } else {
            // Past the end of the buffer, three blanks per byte keep the bracketed text aligned.
            line += "   ";
        }
    }
    // With 16-bit units, an odd parity starts decoding one byte later so that units begin at odd
    // offsets; 8-bit units ignore parity.
    const int skip = search.units == UNITS_8 ? 0 : parity & 1;
    return line + "[" + decoded_text(rom, first + skip, BYTES_PER_LINE, search, bases) + "]";
}
