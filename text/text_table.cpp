/*
 * Turns a table file's bytes into a TextTable. parse_text_table handles a byte order mark,
 * converting UTF-16 to UTF-8 or stripping a UTF-8 mark. It then splits lines, checks each is UTF-8
 * and hands it to parse_line. Accepted entries are indexed by key and by value, and the longest
 * key and value lengths are kept so that table_match and table_value_match try the longest
 * candidate first. Results gather in locals until the end, so a refused file leaves *table and
 * *warnings as they were.
 */
#include "text/text_table.h"

#include <algorithm>

#include "fileio/file_io.h"
#include "search/utf8_text.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string line_text(int line) {
    return "line " + std::to_string(line) + ": ";
}

// UTF-16 (after its BOM) to UTF-8; an unpaired surrogate or an odd byte is refused with the
// line it stands on.
bool utf16_to_utf8(const std::string& bytes, size_t start, bool big_endian, std::string* text,
                   std::string* error) {
    int line = 1;
    auto unit_at = [&](size_t at) {
        const uint8_t first = uint8_t(bytes[at]), second = uint8_t(bytes[at + 1]);
        return big_endian ? uint32_t(first << 8 | second) : uint32_t(second << 8 | first);
    };
    for (size_t at = start; at < bytes.size(); at += 2) {
        // An odd number of bytes after the mark leaves one byte with no partner.
        if (at + 1 >= bytes.size()) {
            *error = line_text(line) + "the UTF-16 text ends in half a character";
            return false;
        }
        uint32_t code = unit_at(at);
        // A high surrogate followed by a low one joins into one character: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, and at steps past the second unit.
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size() &&
            unit_at(at + 2) >= 0xDC00 && unit_at(at + 2) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit_at(at + 2) - 0xDC00);
            at += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            *error = line_text(line) + "not valid UTF-16 (a lone surrogate)";
            return false;
        }
        if (code == '\n') line++;
        append_utf8(text, code);
    }
    return true;
}

bool is_utf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        uint32_t code;
        const size_t length = utf8_character_at(text, at, &code);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// "8140" to its bytes: two hex digits a byte, 1 to TABLE_MAX_KEY_BYTES bytes.
bool parse_key(const std::string& hex, std::string* key) {
    // Refused when empty, odd in length or longer than 8 digits, so "8140" gives the bytes 0x81
    // 0x40 and "814" is refused.
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * TABLE_MAX_KEY_BYTES) return false;
    key->clear();
    for (size_t k = 0; k < hex.size(); k += 2) {
        const int high = hex_digit(hex[k]), low = hex_digit(hex[k + 1]);
        if (high < 0 || low < 0) return false;
        key->push_back(char(high * 16 + low));
    }
    return true;
}

bool is_blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// One line of the file. False with *error for a fault that refuses the whole table;
// true with *skip set for a line that is left out (with a warning when it says why).
bool parse_line(const std::string& line, int number, TableEntry* entry, bool* skip,
                std::vector<TableWarning>* warnings, std::string* error) {
    *skip = true;
    if (is_blank(line)) return true;
    const char first = line[0];
    const bool end = first == '/', line_break = first == '*';
    // A line starting with a space or any other character is only warned about. A line that starts
    // like a key but holds a bad one refuses the whole table.
    if (!end && !line_break && first != '=' && hex_digit(first) < 0) {
        warnings->push_back({number, "not a table line (HH=text, /HH or *HH); skipped"});
        return true;
    }
    // Skips the '/' or '*' marker. The key runs up to the first '=', or to the end of the line
    // when there is none, so "/FF" alone is a key with an empty value.
    const size_t key_start = end || line_break ? 1 : 0;
    const size_t equals = line.find('=');
    const std::string hex = line.substr(
        key_start, equals == std::string::npos ? std::string::npos : equals - key_start);
    // A leading '=' leaves the key empty and so refuses the table. Spaces around '=' do the same,
    // as in "8140 = a".
    if (!parse_key(hex, &entry->key)) {
        *error = line_text(number) + "'" + hex +
                 "' is not a key in hex (1 to 4 bytes, two hex digits each)";
        return false;
    }
    // Everything after the first '=' is the value, spaces and further '=' included: "3D==" maps 3D
    // to "=".
    entry->value = equals == std::string::npos ? "" : line.substr(equals + 1);
    entry->kind = end ? TABLE_END : line_break ? TABLE_LINE_BREAK : TABLE_TEXT;
    entry->line = number;
    // Only text entries need a value; end tokens and line breaks may have none.
    if (entry->kind == TABLE_TEXT && entry->value.empty()) {
        warnings->push_back({number, equals == std::string::npos
                                         ? "a key without '=' and text; skipped"
                                         : "no text after '='; skipped"});
        return true;
    }
    *skip = false;
    return true;
}

std::string key_hex(const std::string& key) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    // Upper-case hex, two digits a byte, for error messages.
    for (char byte : key) {
        hex.push_back(DIGITS[uint8_t(byte) >> 4]);
        hex.push_back(DIGITS[uint8_t(byte) & 15]);
    }
    return hex;
}

} // namespace

bool parse_text_table(const std::string& bytes, TextTable* table,
                      std::vector<TableWarning>* warnings, std::string* error) {
    std::string text;
    // FF FE marks little-endian UTF-16 and FE FF big-endian; conversion starts after those 2
    // bytes. compare on a text shorter than three bytes simply fails to match the UTF-8 mark.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        if (!utf16_to_utf8(bytes, 2, false, &text, error)) return false;
    } else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) {
        if (!utf16_to_utf8(bytes, 2, true, &text, error)) return false;
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
    } else {
        text = bytes;
    }

    TextTable result;
    std::vector<TableWarning> found_warnings;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string::npos) stop = text.size();
        const std::string line = text.substr(start, stop - start);
        // CRLF counts as one line end, and a lone CR or LF as one each. A final line end adds no
        // empty line, because start then reaches or passes the end.
        start = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
        number++;
        if (!is_utf8(line)) {
            *error = line_text(number) + "not UTF-8 text (save the table as UTF-8 or UTF-16)";
            return false;
        }
        TableEntry entry;
        bool skip = true;
        if (!parse_line(line, number, &entry, &skip, &found_warnings, error)) return false;
        if (skip) continue;
        // A key given twice refuses the table, naming the line that gave it first.
        const auto known = result.by_key.find(entry.key);
        if (known != result.by_key.end()) {
            *error = line_text(number) + "key " + key_hex(entry.key) +
                     " is given twice (first on line " +
                     std::to_string(result.entries[known->second].line) + ")";
            return false;
        }
        const size_t index = result.entries.size();
        result.by_key[entry.key] = index;
        result.longest_key = std::max(result.longest_key, entry.key.size());
        // Only text entries enter by_value and longest_value, so the text of an end token or line
        // break is never chosen when encoding. Only the first end token and line break are
        // recorded, though later ones still decode through by_key.
        if (entry.kind == TABLE_TEXT) {
            result.by_value.emplace(entry.value, index); // the first keeps its place
            result.longest_value = std::max(result.longest_value, entry.value.size());
        } else if (entry.kind == TABLE_END && result.end_entry < 0) {
            result.end_entry = int(index);
        } else if (entry.kind == TABLE_LINE_BREAK && result.line_break_entry < 0) {
            result.line_break_entry = int(index);
        }
        result.entries.push_back(std::move(entry));
    }
    *table = std::move(result);
    // Appends after any warnings the caller already holds.
    warnings->insert(warnings->end(), found_warnings.begin(), found_warnings.end());
    return true;
}

bool read_text_table(const std::string& path, TextTable* table, std::vector<TableWarning>* warnings,
                     std::string* error) {
    std::string bytes;
    if (!read_whole_file(path, TABLE_FILE_MAX_SIZE, &bytes, error)) return false;
    return parse_text_table(bytes, table, warnings, error);
}

const TableEntry* table_match(const TextTable& table, const uint8_t* data, size_t length) {
    // Tries the longest possible length first, one hash lookup per length. With keys 81 and 8140,
    // bytes 81 40 match 8140 and bytes 81 41 fall back to 81. A length of 0 skips the loop.
    for (size_t size = std::min(length, table.longest_key); size > 0; size--) {
        const auto found =
            table.by_key.find(std::string(reinterpret_cast<const char*>(data), size));
        if (found != table.by_key.end()) return &table.entries[found->second];
    }
    return nullptr;
}

const TableEntry* table_value_match(const TextTable& table, const std::string& text, size_t at) {
    if (at >= text.size()) return nullptr;
    // Lengths are bytes of UTF-8, from longest_value down.
    for (size_t size = std::min(text.size() - at, table.longest_value); size > 0; size--) {
        const auto found = table.by_value.find(text.substr(at, size));
        if (found != table.by_value.end()) return &table.entries[found->second];
    }
    return nullptr;
}
