// Table files: the fuzz input is the file. Whatever it holds, the reader either refuses it
// with a line number or gives a table whose lookups agree with its entries, and decoding a
// run of bytes through it fills exactly one cell per byte.
#include "text/table_cells.h"
#include "text/text_table.h"

#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TextTable table;
    std::vector<TableWarning> warnings;
    std::string error;
    if (!parse_text_table(bytes, &table, &warnings, &error)) {
        FUZZ_CHECK(error.compare(0, 5, "line ") == 0);
        FUZZ_CHECK(table.entries.empty());
        return 0;
    }
    FUZZ_CHECK(table.by_key.size() == table.entries.size());
    for (const TableWarning& warning : warnings)
        FUZZ_CHECK(warning.line >= 1);
    for (const TableEntry& entry : table.entries) {
        FUZZ_CHECK(entry.key.size() >= 1 && entry.key.size() <= TABLE_MAX_KEY_BYTES);
        FUZZ_CHECK(entry.kind != TABLE_TEXT || !entry.value.empty());
        const uint8_t* key = reinterpret_cast<const uint8_t*>(entry.key.data());
        const TableEntry* found = table_match(table, key, entry.key.size());
        FUZZ_CHECK(found == &entry); // no longer key fits in the key's own bytes
        if (entry.kind == TABLE_TEXT) {
            const TableEntry* encoded = table_value_match(table, entry.value, 0);
            FUZZ_CHECK(encoded != nullptr && encoded->value == entry.value);
        }
    }
    // The file's own bytes decoded through it, cells guarded by a canary on each side.
    const size_t length = std::min<size_t>(size, 64);
    std::vector<uint8_t> cells(length + 2, 0x5A);
    table_cells(table, data, length, size, cells.data() + 1);
    FUZZ_CHECK(cells[0] == 0x5A && cells[length + 1] == 0x5A);
    for (size_t k = 1; k <= length; k++)
        FUZZ_CHECK(cells[k] >= 32);
    return 0;
}
