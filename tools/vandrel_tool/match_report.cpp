/*
 * Turns relative-search matches into output lines and picks out single matches. search_image_lines
 * prints through a LinePrinter: with --all it prints each match as relative_scan reports it, and
 * otherwise it fills the MatchTable the way the result list is filled and prints the table's
 * records. find_nth_match counts matches through an NthMatch until the wanted one. match_json and
 * json_string build the JSON Lines form. A thread_local flag lets the context-free table-full
 * notice reach the search that raised it.
 */
#include "tools/vandrel_tool/match_report.h"

#include <cstdio>

#include "search/match_table.h"

namespace {

// seen counts the matches reported so far, and found keeps the one whose count equals wanted.
struct NthMatch {
    uint64_t wanted; // 1-based
    uint64_t seen;
    FoundMatch found;
};

// Returns true to ask for more matches, and false once the wanted one is recorded. With wanted 3,
// the first two calls return true, and the third stores that match and returns false.
bool count_until_nth(void* context, uint32_t offset, const MatchBases& bases) {
    NthMatch* nth = static_cast<NthMatch*>(context);
    nth->seen++;
    if (nth->seen < nth->wanted) return true;
    nth->found = {offset, bases};
    return false;
}

// Any base above 255 is written as JSON null, the form the help gives for a class with no base.
std::string json_base(int base) {
    return base > 255 ? "null" : std::to_string(base);
}

struct LinePrinter {
    const RomView* rom;
    const SearchOutput* output;
    LineSink sink;
    void* context;
    uint64_t printed;
};

// In JSON mode the preformatted line is ignored and the object is built from the ROM and the
// bases; either way the line is passed to the sink and counted.
void print_line(LinePrinter* printer, uint32_t offset, const MatchBases& bases, const char* line) {
    printer->sink(printer->context, printer->output->json ? match_json(*printer->rom, offset, bases)
                                                          : std::string(line));
    printer->printed++;
}

// The line is formatted only for text output and stays empty in JSON mode, where print_line builds
// its own. Always returning true asks for every match.
bool print_every_match(void* context, uint32_t offset, const MatchBases& bases) {
    LinePrinter* printer = static_cast<LinePrinter*>(context);
    char line[MATCH_LINE_SIZE] = "";
    if (!printer->output->json)
        format_match_line(line, sizeof line, *printer->rom, offset, bases.lower_base,
                          bases.upper_base, bases.digit_base);
    print_line(printer, offset, bases, line);
    return true;
}

// The search notices take no context; each thread's search reaches its own flag.
thread_local bool table_was_full;

void note_table_full() {
    table_was_full = true;
}

} // namespace

// With --all, relative_scan prints each match directly without touching the table, so there is no
// 1024 limit and table_full stays false. Otherwise relative_search fills the table, whose records
// already carry their formatted lines, and those are printed in table order.
uint64_t search_image_lines(const RomView& rom, const std::string& text, const SearchOutput& output,
                            MatchTable* table, LineSink sink, void* context, bool* table_full) {
    LinePrinter printer = {&rom, &output, sink, context, 0};
    *table_full = false;
    if (output.all) {
        TextAnalysis analysis;
        analyse_text(text.c_str(), &analysis);
        relative_scan(rom, analysis, print_every_match, &printer);
        return printer.printed;
    }
    // The table the result list shows, filled exactly as the search button fills it.
    table_was_full = false;
    relative_search(rom, text.c_str(), table, SearchNotices{nullptr, note_table_full});
    for (int i = 0; i < table->match_count; i++) {
        const MATCH& record = table->matches[i];
        MatchBases bases = {record.lower_base, record.upper_base, record.digit_base};
        print_line(&printer, uint32_t(record.offset), bases, record.line);
    }
    *table_full = table_was_full;
    return printer.printed;
}

// n counts from 1, so n = 0 fails at once with a count of 0. On failure, count is the number of
// matches seen in the scan. With n = 5 and only 3 matches, it returns false with count 3.
bool find_nth_match(const RomView& rom, const TextAnalysis& analysis, uint64_t n, FoundMatch* found,
                    uint64_t* count) {
    NthMatch nth = {n, 0, {0, {NO_BASE, NO_BASE, NO_BASE}}};
    if (n == 0) {
        *count = 0;
        return false;
    }
    relative_scan(rom, analysis, count_until_nth, &nth);
    *count = nth.seen;
    if (nth.seen < n) return false;
    *found = nth.found;
    return true;
}

std::string json_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
                quoted += escaped;
            } else {
                quoted += char(c);
            }
        }
    }
    return quoted + "\"";
}

// Builds the JSON for one match from up to 8 bytes at offset. Bytes are shown as upper-case hex
// separated by spaces, and each is read through the bases by relative_char. The loop stops at
// buffer_length, so a match 3 bytes from the end shows only 3 bytes.
std::string match_json(const RomView& rom, uint32_t offset, const MatchBases& bases) {
    constexpr int SHOWN = 8; // as on the result list's line
    std::string bytes, relative;
    // The offset is widened to 64 bits so that offset + k cannot wrap past the 32-bit range before
    // it is compared with the length.
    for (int k = 0; k < SHOWN && uint64_t(offset) + k < rom.buffer_length; k++) {
        uint8_t byte = rom.data[offset + k];
        char hex[4];
        std::snprintf(hex, sizeof hex, k ? " %02X" : "%02X", byte);
        bytes += hex;
        relative += relative_char(byte, bases.lower_base, bases.upper_base, bases.digit_base);
    }
    return "{\"offset\":" + std::to_string(offset) +
           ",\"lower_base\":" + json_base(bases.lower_base) +
           ",\"upper_base\":" + json_base(bases.upper_base) +
           ",\"digit_base\":" + json_base(bases.digit_base) + ",\"bytes\":" + json_string(bytes) +
           ",\"relative_text\":" + json_string(relative) + "}";
}
