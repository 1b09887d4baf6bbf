#include "search/search_screen.h"

#include <string>

#include "search/relative_search.h"
#include "ui/app_state.h"
#include "ui/gui.h"

static void warn_weak_text() { show_warning("This string may produce", "too many matches!"); }
static void warn_table_full() { show_warning("1024 matches found. All", "further matches are ignored!"); }

// With the options at their defaults the search is the Latin one, record for record.
void search_loaded_rom() {
    if (rom.size == 0) {
        show_message("Error: No file", "is loaded", "", "OK");
        return;
    }
    const SearchNotices notices = {warn_weak_text, warn_table_full};
    if (is_default_search(search_options)) {
        class_results_shown = false;
        relative_search(current_rom(), search_text, &search_results, notices);
        return;
    }
    ClassSearch search;
    ClassQuery query;
    std::string problem1, problem2;
    if (!window_search(search_options, search_text, &search, &query, &problem1, &problem2)) {
        show_message(problem1.c_str(), problem2.c_str(), "", "OK");
        return;
    }
    // The Latin table is emptied too, so that an empty widened search lists its placeholder.
    search_results.match_count = 0;
    class_results_shown = true;
    class_search_into_table(current_rom(), search, query, &class_results, notices);
}

const char* match_list_getter(int index, int* list_size) {
    if (class_results_shown && !class_results.matches.empty()) {
        const int count = int(class_results.matches.size());
        if (list_size) *list_size = count;
        if (index < 0 || index >= count) return nullptr;
        return class_results.matches[index].line;
    }
    return match_list_line(&search_results, index, list_size);
}
