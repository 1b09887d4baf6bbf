/*
 * Checks the collection search against a reference built file by file. SetUp writes forty noise
 * files, most with shifted copies of "Sword" planted in them, and adds one path that is never
 * created. The first test loads each file, runs search_image_lines on it directly and puts the
 * path before each line. It then expects search_collection, with one to three threads, to deliver
 * every item exactly once, in list order, with those same lines. The second test runs ItemSearcher
 * on one item with JSON output.
 */
#include "collection/collection_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "rom/rom_loader.h"
#include "tests/unit/noise.h"

namespace {

namespace fs = std::filesystem;

// Records what search_collection hands to the callback, in delivery order, so that the order and
// the content can be checked separately.
struct Delivered {
    std::vector<size_t> order;
    std::vector<ItemResult> results;
};

// The delivery callback; context must point at a Delivered.
void keep(void* context, size_t index, const ItemResult& result) {
    Delivered* delivered = static_cast<Delivered*>(context);
    delivered->order.push_back(index);
    delivered->results.push_back(result);
}

// search's own lines for "Sword" as plain lines or JSON, as the tool's search gives them.
uint64_t search_sword(const void* options, const RomView& rom, MatchTable* table, LineSink sink,
                      void* context, bool* table_full) {
    // GrepSettings carries the options as an untyped pointer, so they must point at a
    // SearchOutput.
    return search_image_lines(rom, "Sword", *static_cast<const SearchOutput*>(options), table, sink,
                              context, table_full);
}

// A LineSink that adds each line, with a newline, to the std::string behind context.
void append_line(void* context, const std::string& line) {
    *static_cast<std::string*>(context) += line + "\n";
}

// Files of noise with "Sword" planted in a few encodings, and one that cannot be read.
class CollectionSearch : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vandrel-grep-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        // File i gets 3000 + 977*i bytes of noise seeded by i, and i % 4 planted copies (0 to 3)
        // at offsets 100, 800 and 1500. Each letter of a copy is shifted by 3*i + k, so copy 0 of
        // file 3 adds 9 to each letter. The smallest file has 3000 bytes, so the last copy ends
        // well inside it.
        for (int i = 0; i < 40; i++) {
            std::vector<uint8_t> bytes = noise(3000 + 977 * i, unsigned(i));
            for (int k = 0; k < i % 4; k++) {
                const size_t at = 100 + 700 * k;
                for (int c = 0; c < 5; c++)
                    bytes[at + c] = uint8_t("Sword"[c] + 3 * i + k);
            }
            const std::string path = root + "/rom" + std::to_string(100 + i) + ".bin";
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            items.push_back({path, false, 0, ""});
        }
        // This path is never written, so loading it fails and its result must be marked failed.
        items.push_back({root + "/gone.bin", false, 0, ""});
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
    std::vector<CollectionItem> items;
};

TEST_F(CollectionSearch, EveryThreadCountGivesEachFilesSearchLinesInOrder) {
    const SearchOutput plain = {false, false};
    GrepSettings settings = {search_sword, &plain, false, false};
    std::vector<std::string> expected;
    for (const CollectionItem& item : items) {
        std::string lines;
        std::vector<uint8_t> buffer;
        RomView view;
        if (load_rom_file_reusing(item.path.c_str(), &buffer, &view) == LOAD_OK) {
            std::unique_ptr<MatchTable> table(new MatchTable);
            bool full = false;
            std::string own;
            search_image_lines(view, "Sword", plain, table.get(), append_line, &own, &full);
            // Each line in own ends with '\n', so find never returns npos here. The path and a
            // colon go before every line, as the collection output has them.
            for (size_t start = 0; start < own.size();) {
                size_t end = own.find('\n', start) + 1;
                lines += item.path + ":" + own.substr(start, end - start);
                start = end;
            }
        }
        expected.push_back(lines);
    }
    // Whatever order the workers finish in, results must come back in item order for 1, 2 and 3
    // threads.
    for (int threads = 1; threads <= 3; threads++) {
        Delivered delivered;
        search_collection(items, settings, threads, keep, &delivered);
        ASSERT_EQ(items.size(), delivered.order.size()) << threads;
        uint64_t matches = 0;
        for (size_t i = 0; i < items.size(); i++) {
            EXPECT_EQ(i, delivered.order[i]);
            EXPECT_EQ(expected[i], delivered.results[i].lines) << items[i].path;
            matches += delivered.results[i].matches;
        }
        // The planted copies alone add up to 10 * (0 + 1 + 2 + 3) = 60 over the forty files.
        EXPECT_GT(matches, 40u); // the planted ones at least
        const ItemResult& gone = delivered.results.back();
        EXPECT_TRUE(gone.failed);
        // The missing file gives no lines, only a note with the tool's prefix and the path.
        EXPECT_EQ("vandrel-tool: " + root + "/gone.bin: no such file\n", gone.notes);
    }
}

TEST_F(CollectionSearch, JsonLinesNameTheFileAndTheMember) {
    ItemSearcher searcher;
    ItemResult result;
    const SearchOutput json = {false, true};
    GrepSettings settings = {search_sword, &json, true, false};
    searcher.search(items[3], settings, &result);
    // items[3] has 3 % 4 = 3 planted copies, and the first is at offset 100, so the first JSON
    // record starts with that offset.
    ASSERT_EQ(3u, result.matches);
    EXPECT_EQ(0u, result.lines.find("{\"file\":\"" + items[3].path + "\",\"offset\":100,"))
        << result.lines;
    // For an archive item, item_name joins the archive path and the member name with a colon.
    EXPECT_EQ("a.zip:dir/b.bin", item_name({"a.zip", true, 4, "dir/b.bin"}));
}

} // namespace
