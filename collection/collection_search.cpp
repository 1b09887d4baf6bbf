/*
 * Searches a collection item by item, gathering the lines the configured image search prints, each
 * prefixed with the item's name, plus notes for standard error. An ItemSearcher keeps its buffer,
 * open archive and match table from one item to the next. search_collection gives each worker
 * thread its own ItemSearcher. Workers take item indices under one mutex and park results by
 * index, while the calling thread hands them to the sink in order, which bounds how far workers
 * run ahead.
 */
#include "collection/collection_search.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "fileio/terminal_text.h"
#include "rom/genesis.h"
#include "rom/rom_loader.h"
#include "tools/vandrel_tool/rom_input.h"

namespace {

void add_note(ItemResult* result, const std::string& name, const std::string& note) {
    result->notes += "vandrel-tool: " + name + ": " + note + "\n";
}

// An empty file has no match; it is not a problem as it is for `search`, which must load it.
bool is_empty_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

struct LineCollector {
    ItemResult* result;
    const std::string* prefix; // "NAME:", or for JSON the members that name the item
    bool json;
};

// Every line counts as one match. For JSON, the line's first byte is replaced by "{" and the
// naming members: prefix "file":"a.bin", and line {"offset":16} give {"file":"a.bin","offset":16}.
void collect_line(void* context, const std::string& line) {
    LineCollector* collector = static_cast<LineCollector*>(context);
    std::string& lines = collector->result->lines;
    if (collector->json) {
        lines += "{" + *collector->prefix + line.substr(1);
    } else {
        lines += *collector->prefix;
        lines += line;
    }
    lines += '\n';
    collector->result->matches++;
}

} // namespace

std::string item_name(const CollectionItem& item) {
    return item.in_archive ? item.path + ":" + item.member : item.path;
}

ItemSearcher::ItemSearcher() : table_(new MatchTable) {}

// Resets *result first, so one ItemResult can serve many calls. An empty regular file yields
// neither lines nor a note.
void ItemSearcher::search(const CollectionItem& item, const GrepSettings& settings,
                          ItemResult* result) {
    *result = ItemResult{"", "", 0, false};
    // Archives name their members as they like: a name must not steer the terminal.
    const std::string name = escape_for_terminal(item_name(item));
    RomView view = {buffer_.data(), 0, 0};
    std::string problem;
    bool read = false;
    if (item.in_archive) {
        read = zip_.read_member(item.path, item.member_index, &buffer_, &view, &problem);
    } else {
        // Cleared so that load_problem_text sees only an errno set by this load.
        errno = 0;
        LoadStatus status = load_rom_file_reusing(item.path.c_str(), &buffer_, &view);
        if (status == LOAD_EMPTY && is_empty_file(item.path)) return;
        read = status == LOAD_OK;
        if (!read) problem = load_problem_text(status, errno, false);
    }
    if (!read) {
        add_note(result, name, problem);
        result->failed = true;
        return;
    }
    // An empty zip member reads without error but holds nothing to search.
    if (view.size == 0) return;
    if (genesis_detect(view.data, view.buffer_length)) {
        if (settings.deinterleave) {
            genesis_deinterleave(buffer_.data(), view.buffer_length, &view.size);
        } else {
            add_note(result, name,
                     "looks like an interleaved Genesis ROM; used as it is (--deinterleave "
                     "converts it)");
        }
    }
    const std::string prefix =
        !settings.json
            ? name + ":"
            : "\"file\":" + json_string(item.path) +
                  (item.in_archive ? ",\"member\":" + json_string(item.member) : "") + ",";
    LineCollector collector = {result, &prefix, settings.json};
    bool table_full = false;
    settings.search(settings.search_options, view, table_.get(), collect_line, &collector,
                    &table_full);
    if (table_full)
        add_note(result, name,
                 "more than 1024 matches; the first 1024 are listed (--all lists every one)");
}

namespace {

// results has one slot per item, non-null from the moment a worker fills it until the calling
// thread takes it. next, handed_on and results change only under mutex.
struct SharedGrep {
    const std::vector<CollectionItem>* items;
    const GrepSettings* settings;
    std::vector<std::unique_ptr<ItemResult>> results; // done, not yet handed on
    size_t next = 0;                                  // the next item a thread takes
    size_t handed_on = 0;                             // items the sink has had
    size_t ahead;                                     // how far threads may run ahead
    std::mutex mutex;
    std::condition_variable changed;
};

// A worker takes item next only while next < handed_on + ahead. With 2 threads ahead is 8, so
// after items 0..2 reach the sink it may take up to item 10.
void run_searcher(SharedGrep* shared) {
    ItemSearcher searcher;
    const size_t count = shared->items->size();
    while (true) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait(lock, [&] {
                return shared->next == count || shared->next < shared->handed_on + shared->ahead;
            });
            if (shared->next == count) return;
            index = shared->next++;
        }
        std::unique_ptr<ItemResult> result(new ItemResult);
        searcher.search((*shared->items)[index], *shared->settings, result.get());
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->results[index] = std::move(result);
        }
        // notify_all, because one condition variable serves both the calling thread and the other
        // workers.
        shared->changed.notify_all();
    }
}

} // namespace

void search_collection(const std::vector<CollectionItem>& items, const GrepSettings& settings,
                       int threads, ResultSink sink, void* context) {
    SharedGrep shared;
    shared.items = &items;
    shared.settings = &settings;
    shared.results.resize(items.size());
    threads = std::max(1, threads);
    shared.ahead = size_t(threads) * 4;
    std::vector<std::thread> searchers;
    // If only some threads start, the loop below works with those.
    try {
        for (int t = 0; t < threads; t++)
            searchers.emplace_back(run_searcher, &shared);
    } catch (const std::system_error&) {
        if (searchers.empty()) {
            // Not even one thread: the calling thread searches alone.
            ItemSearcher searcher;
            ItemResult result;
            for (size_t index = 0; index < items.size(); index++) {
                searcher.search(items[index], settings, &result);
                sink(context, index, result);
            }
            return;
        }
    }
    for (size_t index = 0; index < items.size(); index++) {
        std::unique_ptr<ItemResult> result;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // Waiting for this exact index keeps the sink in item order even when later items
            // finish first.
            shared.changed.wait(lock, [&] { return shared.results[index] != nullptr; });
            result = std::move(shared.results[index]);
        }
        // The sink runs outside the lock, so workers keep searching while it runs.
        sink(context, index, *result);
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            // Raising handed_on releases workers held back by the ahead limit.
            shared.handed_on = index + 1;
        }
        shared.changed.notify_all();
    }
    for (std::thread& searcher : searchers)
        searcher.join();
}
