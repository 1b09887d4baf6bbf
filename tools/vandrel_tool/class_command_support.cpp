#include "tools/vandrel_tool/class_command_support.h"

#include "search/match_table.h"

namespace {
struct ClassPrinter {
    const RomView* rom;
    const ClassSearch* search;
    bool json;
    uint64_t limit; // matches printed at most; one more found sets `more`
    FILE* out;
    uint64_t printed;
    bool more;
};

bool print_match(void* context, uint32_t offset, const int32_t* bases) {
    ClassPrinter* printer = static_cast<ClassPrinter*>(context);
    if (printer->printed == printer->limit) {
        printer->more = true;
        return false;
    }
    const std::string line = printer->json
                                 ? class_match_json(*printer->rom, offset, *printer->search, bases)
                                 : class_match_line(*printer->rom, offset, *printer->search, bases);
    std::fprintf(printer->out, "%s\n", line.c_str());
    printer->printed++;
    return true;
}
} // namespace

int print_class_matches(const std::string& rom_path, const std::string& what, const RomView& rom,
                        const ClassSearch& search, const ClassQuery& query, bool all, bool json,
                        FILE* out, FILE* err) {
    if (is_weak_query(query)) std::fputs(WEAK_TEXT_WARNING, err);
    ClassPrinter printer = {&rom, &search, json, all ? UINT64_MAX : uint64_t(MAX_MATCHES),
                            out,  0,       false};
    class_scan(rom, query, print_match, &printer);
    std::fflush(out);
    if (printer.more) std::fputs(TABLE_FULL_WARNING, err);
    if (printer.printed == 0) report(err, rom_path, "no match of " + what);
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
    report(err, rom_path,
           count == 0 ? "no match of " + quoted
                      : "no match " + std::to_string(number) + " of " + quoted + ": there " +
                            (count == 1 ? "is only 1" : "are only " + std::to_string(count)));
    return false;
}
