#pragma once
// The relative search over a collection: every file and archive member searched as
// `vandrel-tool search` searches one ROM, on several threads, the results in order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/collection_walk.h"
#include "collection/zip_members.h"
#include "search/match_table.h"
#include "tools/vandrel_tool/match_report.h"

// Searches one image as `vandrel-tool search` does with its options, handing each line it
// prints to the sink; sets *table_full when it listed only the first MAX_MATCHES. Called on
// several threads at once, each with a table of its own.
typedef uint64_t (*ImageSearch)(const void* options, const RomView& rom, MatchTable* table,
                                LineSink sink, void* sink_context, bool* table_full);

struct GrepSettings {
    ImageSearch search;
    const void* search_options; // what `search` was given, for ImageSearch
    bool json;                  // the lines are JSON objects: the item is named inside them
    bool deinterleave;          // convert interleaved Genesis images first
};

struct ItemResult {
    std::string lines; // for standard output: each of search's lines after "NAME:"; the name
                       // with its control bytes written out, as in every message
    std::string notes; // for standard error: "vandrel-tool: NAME: ..." lines
    uint64_t matches;
    bool failed; // the item could not be read; notes says why
};

// What is printed before an item's lines: "FILE", or "ARCHIVE:MEMBER".
std::string item_name(const CollectionItem& item);

// Searches one item at a time, keeping its buffers from one item to the next.
class ItemSearcher {
  public:
    ItemSearcher();
    void search(const CollectionItem& item, const GrepSettings& settings, ItemResult* result);

  private:
    std::vector<uint8_t> buffer_;
    ZipReader zip_;
    std::unique_ptr<MatchTable> table_;
};

typedef void (*ResultSink)(void* context, size_t index, const ItemResult& result);

// Searches the items on `threads` threads (at least one besides the calling thread) and hands
// each result to the sink in the items' order, on the calling thread. Threads run at most a
// few items ahead of the sink, so memory stays small however long the list is.
void search_collection(const std::vector<CollectionItem>& items, const GrepSettings& settings,
                       int threads, ResultSink sink, void* context);
