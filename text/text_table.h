#pragma once
// Table files, the form ROM translators share: which bytes stand for which text.
//   8140=あ      a key of 1 to 4 bytes in hex, then its text (one or more characters)
//   A0=the       values of several letters are common
//   /FF=<end>    an end token, ending a string (also "/FF" alone)
//   *FE          a line break inside a string
// Files are UTF-8 (with or without BOM) or UTF-16 with BOM; values are kept in UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum TableEntryKind {
    TABLE_TEXT,       // HH=text
    TABLE_END,        // /HH or /HH=text: ends a string
    TABLE_LINE_BREAK, // *HH or *HH=text: a new line inside a string
};

struct TableEntry {
    std::string key;   // 1..4 bytes
    std::string value; // UTF-8; for TABLE_END the text after '=' or "" for "/HH" alone
    TableEntryKind kind;
    int line; // in the file, from 1
};

struct TableWarning {
    int line;
    std::string text;
};

constexpr size_t TABLE_MAX_KEY_BYTES = 4;
constexpr size_t TABLE_FILE_MAX_SIZE = 16u << 20; // a table is text: far less than this

struct TextTable {
    std::vector<TableEntry> entries;                // in file order
    std::unordered_map<std::string, size_t> by_key; // key bytes -> index in entries
    // Text value -> index of the first entry (file order) with it; for encoding.
    std::unordered_map<std::string, size_t> by_value;
    size_t longest_key = 0;    // bytes
    size_t longest_value = 0;  // bytes of UTF-8
    int end_entry = -1;        // the first end token, -1 for none
    int line_break_entry = -1; // the first line break, -1 for none
};

// Reads a table file's bytes. False with "line N: ..." in *error for a key given twice, a bad
// hex key or text that is not UTF-8 / UTF-16; lines of an unknown form are skipped with a
// warning each. Blank lines are skipped silently.
bool parse_text_table(const std::string& bytes, TextTable* table,
                      std::vector<TableWarning>* warnings, std::string* error);

// The file at `path` through read_whole_file, then parse_text_table.
bool read_text_table(const std::string& path, TextTable* table, std::vector<TableWarning>* warnings,
                     std::string* error);

// The entry whose key is the longest that matches the bytes at data[0..length); null when no
// key matches (length may be 0).
const TableEntry* table_match(const TextTable& table, const uint8_t* data, size_t length);

// The entry whose text value is the longest that begins text[at..]; null when none does.
// Only TABLE_TEXT entries are chosen.
const TableEntry* table_value_match(const TextTable& table, const std::string& text, size_t at);
