/*
 * Fills the window's result table from a widened scan: class_search_into_table resets the table
 * and passes a TableFiller as the scan's context, and store_match turns each accepted offset into
 * a record with its bases and finished line.
 */
#include "search/class_match_table.h"

namespace {
struct TableFiller {
    const RomView* rom;
    ClassMatchTable* table;
    const SearchNotices* notices;
};
} // namespace

static bool store_match(void* context, uint32_t offset, const int32_t* bases) {
    TableFiller* filler = static_cast<TableFiller*>(context);
    ClassMatchTable* table = filler->table;
    // The first match past the limit calls table_full once and, by returning false, ends the scan.
    if (table->matches.size() >= size_t(MAX_MATCHES)) {
        if (filler->notices->table_full) filler->notices->table_full();
        return false;
    }
    ClassMatchRecord record;
    record.offset = offset;
    record.bases.assign(bases, bases + base_count(table->search));
    format_romaji_match_line(record.line, sizeof record.line, *filler->rom, offset, table->search,
                             bases);
    table->matches.push_back(record);
    return true;
}

void class_search_into_table(const RomView& rom, const ClassSearch& search, const ClassQuery& query,
                             ClassMatchTable* table, const SearchNotices& notices) {
    if (is_weak_query(query) && notices.weak_text) notices.weak_text();
    table->search = search;
    table->matches.clear();
    TableFiller filler = {&rom, table, &notices};
    class_scan(rom, query, store_match, &filler);
}
