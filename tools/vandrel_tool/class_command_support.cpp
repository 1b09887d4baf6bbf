/*
 * Shared steps of the widened-search commands. One prints every match of a class query along with
 * its warnings. The other picks one numbered match for commands that work on a single match; when
 * that match does not exist, its error message says how many matches there are.
 */
#include "tools/vandrel_tool/class_command_support.h"

int print_class_matches(const std::string& rom_path, const std::string& what, const RomView& rom,
                        const ClassSearch& search, const ClassQuery& query, bool all, bool json,
                        FILE* out, FILE* err) {
    if (is_weak_query(query)) std::fputs(WEAK_TEXT_WARNING, err);
    bool table_full = false;
    const uint64_t printed = class_search_lines(rom, search, query, SearchOutput{all, json},
                                                print_line_to_file, out, &table_full);
    // Flushed before the warning, so when out and err share a terminal the match lines come first.
    std::fflush(out);
    if (table_full) std::fputs(TABLE_FULL_WARNING, err);
    if (printed == 0) report(err, rom_path, "no match of " + what);
    // Finding no match is reported, but still returns success.
    return TOOL_EXIT_OK;
}

bool choose_class_match(const std::string& rom_path, const std::string& text,
                        const ClassOptions& options, uint64_t number, const RomView& rom,
                        ClassSearch* search, FoundClassMatch* found, FILE* err) {
    ClassQuery query;
    std::string problem;
    if (!prepare_text_search(options, text, search, &query, &problem)) {
        report(err, rom_path, problem);
        return false;
    }
    if (is_weak_query(query)) std::fputs(WEAK_TEXT_WARNING, err);
    uint64_t count = 0;
    if (find_nth_class_match(rom, query, number, found, &count)) return true;
    const std::string quoted = "\"" + text + "\"";
    // Example: asking for match 5 of "abc" when there are 2 reports "no match 5 of "abc": there
    // are only 2". With no matches at all, or with number 0, the message is just "no match of
    // "abc"".
    report(err, rom_path,
           count == 0 ? "no match of " + quoted
                      : "no match " + std::to_string(number) + " of " + quoted + ": there " +
                            (count == 1 ? "is only 1" : "are only " + std::to_string(count)));
    return false;
}
