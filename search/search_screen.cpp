/*
 * Links the main screen's search to the relative search: search_loaded_rom runs it over the loaded
 * image into the shared search_results, and match_list_getter serves that same table's lines to
 * the result list.
 */
#include "search/search_screen.h"

#include "search/relative_search.h"
#include "ui/app_state.h"
#include "ui/gui.h"

static void warn_weak_text() { show_warning("This string may produce", "too many matches!"); }
static void warn_table_full() { show_warning("1024 matches found. All", "further matches are ignored!"); }

void search_loaded_rom() {
    if (rom.size == 0) {
        show_message("Error: No file", "is loaded", "", "OK");
        return;
    }
    relative_search(current_rom(), search_text, &search_results,
                    SearchNotices{warn_weak_text, warn_table_full});
}

const char* match_list_getter(int index, int* list_size) {
    return match_list_line(&search_results, index, list_size);
}
