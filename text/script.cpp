/*
 * Converts between ROM bytes and the editable script text. decode_script_string walks table
 * entries from an offset, and dump_strings chains those decodes back to back; format_script writes
 * each string as a header plus escaped text. parse_script reads that text back into ScriptString
 * records, and encode_script_string turns their text into bytes again. Bytes without an entry
 * travel as <$HH> in both directions, and only the table's line_break_entry maps to '\n'.
 */
#include "text/script.h"

#include <algorithm>
#include <cstdio>

namespace {

const char HEX_DIGITS[] = "0123456789ABCDEF";

// Returns -1 for anything that is not a hex digit, so callers test for a negative result rather
// than for a range.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two uppercase digits per byte, high nibble first: the byte 0xFE gives "FE".
std::string hex_bytes(const std::string& bytes) {
    std::string hex;
    for (char byte : bytes) {
        hex.push_back(HEX_DIGITS[uint8_t(byte) >> 4]);
        hex.push_back(HEX_DIGITS[uint8_t(byte) & 15]);
    }
    return hex;
}

// The <$HH> escape that encode_script_string reads back; the byte 10 gives "<$0A>".
std::string raw_byte(uint8_t byte) {
    return std::string("<$") + HEX_DIGITS[byte >> 4] + HEX_DIGITS[byte & 15] + ">";
}

// An empty string is rejected, so a bare "end=" is not taken as an empty key.
bool all_hex(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (hex_digit(c) < 0) return false;
    return true;
}

std::string line_text(int line) {
    return "line " + std::to_string(line) + ": ";
}

// The header's words after '@': the offset, then #N and end=HH or end=none.
bool parse_header(const std::string& line, int number, ScriptString* string, std::string* error) {
    // Splits on single spaces starting after the '@', dropping empty words so that runs of blanks
    // do not yield empty words.
    std::vector<std::string> words;
    for (size_t at = 1; at < line.size();) {
        const size_t stop = std::min(line.find(' ', at), line.size());
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    string->line = number;
    string->offset = 0;
    // is_header has already shown that words[0] holds 1 to 8 hex digits, so the value fits in 32
    // bits: "@1A" gives 26.
    for (char c : words[0])
        string->offset = string->offset * 16 + uint32_t(hex_digit(c));
    for (size_t k = 1; k < words.size(); k++) {
        const std::string& word = words[k];
        // With at most 8 characters including '#', the number has at most 7 digits, so stoi cannot
        // overflow.
        if (word.size() > 1 && word[0] == '#' &&
            word.find_first_not_of("0123456789", 1) == std::string::npos && word.size() <= 8) {
            string->pointers.push_back(std::stoi(word.substr(1)));
        } else if (word == "end=none") {
            string->end_key.clear();
        } else if (word.compare(0, 4, "end=") == 0 && all_hex(word.substr(4)) &&
                   word.size() % 2 == 0 && word.size() <= 4 + 2 * TABLE_MAX_KEY_BYTES) {
            string->end_key.clear();
            for (size_t at = 4; at < word.size(); at += 2)
                string->end_key.push_back(char(hex_digit(word[at]) * 16 + hex_digit(word[at + 1])));
        } else {
            *error = line_text(number) + "'" + word +
                     "' is not part of a string's header (@OFFSET, #N, end=HH or end=none)";
            return false;
        }
    }
    return true;
}

// "@" and 1 to 8 hex digits, then blanks and words: a header. Anything else is text.
bool is_header(const std::string& line) {
    if (line.empty() || line[0] != '@') return false;
    const size_t stop = std::min(line.find(' '), line.size());
    // A stop from 2 to 9 allows 1 to 8 hex digits after '@'; for "@12AB rest", stop is 5.
    return stop >= 2 && stop <= 9 && all_hex(line.substr(1, stop - 1));
}

// Length of the UTF-8 character at text[at] (the script was checked by no one: any byte
// that does not start a sequence counts as one character).
size_t character_length(const std::string& text, size_t at) {
    const uint8_t lead = uint8_t(text[at]);
    // Bytes below 0xC0 (ASCII and stray continuation bytes) count as 1; the length is clamped so
    // substr never runs past the end of the text.
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size() - at);
}

} // namespace

ScriptString decode_script_string(const TextTable& table, const uint8_t* bytes, size_t size,
                                  uint32_t offset, size_t limit, size_t* used) {
    // Fields in order are offset, text, end_key, pointers, line; a line of 0 marks a string
    // decoded from bytes.
    ScriptString string = {offset, "", "", {}, 0};
    limit = std::min(limit, size);
    size_t at = offset;
    while (at < limit) {
        // An unmatched byte is written as <$HH> and the walk advances by one byte.
        const TableEntry* entry = table_match(table, bytes + at, limit - at);
        if (!entry) {
            string.text += raw_byte(bytes[at]);
            at++;
            continue;
        }
        at += entry->key.size();
        if (entry->kind == TABLE_END) {
            // The end token is recorded but not added to the text; a walk that reaches limit
            // without one leaves end_key empty (end=none).
            string.end_key = entry->key;
            break;
        }
        if (entry->kind == TABLE_LINE_BREAK) {
            // Only the first line break reads back from a newline; others stay bytes.
            if (int(&*entry - &table.entries[0]) == table.line_break_entry) {
                string.text += '\n';
            } else {
                for (char byte : entry->key)
                    string.text += raw_byte(uint8_t(byte));
            }
            continue;
        }
        string.text += entry->value;
    }
    *used = at - offset;
    return string;
}

std::vector<ScriptString> dump_strings(const TextTable& table, const uint8_t* bytes, size_t size,
                                       uint32_t from, uint32_t last) {
    std::vector<ScriptString> strings;
    // A 64-bit position keeps at <= last from wrapping when last is the largest 32-bit value. The
    // max keeps the loop advancing even when a decode spans nothing.
    for (uint64_t at = from; at <= last && at < size;) {
        size_t used = 0;
        strings.push_back(decode_script_string(table, bytes, size, uint32_t(at), size, &used));
        at += std::max<size_t>(used, 1);
    }
    return strings;
}

std::string script_text(const TextTable& table, const std::string& text) {
    std::string escaped = text;
    // The <= bound also visits the empty line after a trailing '\n'.
    for (size_t line_start = 0; line_start <= escaped.size();) {
        size_t stop = std::min(escaped.find('\n', line_start), escaped.size());
        // Without a table entry whose value is "@", header-like lines are left as they are.
        const TableEntry* at = table_value_match(table, "@", 0);
        if (is_header(escaped.substr(line_start, stop - line_start)) && at) {
            std::string raw;
            for (char byte : at->key)
                raw += raw_byte(uint8_t(byte));
            // Only the '@' is replaced; stop shifts by raw.size() - 1 so it still marks this
            // line's end.
            escaped.replace(line_start, 1, raw);
            stop += raw.size() - 1;
        }
        line_start = stop + 1;
    }
    return escaped;
}

std::string format_script(const TextTable& table, const std::vector<ScriptString>& strings) {
    // Strings ending with this first end token omit end=; without an end entry, only end=none or
    // an explicit key is written.
    const std::string first_end =
        table.end_entry >= 0 ? table.entries[size_t(table.end_entry)].key : "";
    std::string script;
    for (const ScriptString& string : strings) {
        char offset[16];
        // The offset is uppercase hex padded to six digits: 0x1234 gives "@001234".
        std::snprintf(offset, sizeof offset, "@%06X", unsigned(string.offset));
        script += offset;
        for (int pointer : string.pointers)
            script += " #" + std::to_string(pointer);
        if (string.end_key.empty())
            script += " end=none";
        else if (string.end_key != first_end)
            script += " end=" + hex_bytes(string.end_key);
        script += '\n';
        script += script_text(table, string.text) + '\n';
    }
    return script;
}

bool parse_script(const std::string& bytes, const TextTable& table,
                  std::vector<ScriptString>* strings, std::string* error) {
    // Drops a UTF-8 byte order mark.
    std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    std::vector<ScriptString> result;
    std::vector<std::string> lines; // of the string being read
    // Joins the text lines gathered since the last header with '\n' and stores them in the most
    // recent string.
    auto close_string = [&]() {
        if (result.empty()) return;
        std::string joined;
        for (size_t k = 0; k < lines.size(); k++)
            joined += (k ? "\n" : "") + lines[k];
        result.back().text = joined;
        lines.clear();
    };
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        // Accepts CRLF line endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = stop + 1;
        number++;
        if (is_header(line)) {
            close_string();
            ScriptString string = {0, "", "", {}, 0};
            // Checked before parsing, so an explicit end=none, which leaves end_key empty, is told
            // apart from a header with no end= at all.
            const bool has_end = line.find(" end=") != std::string::npos;
            if (!parse_header(line, number, &string, error)) return false;
            if (!has_end) {
                if (table.end_entry < 0) {
                    *error = line_text(number) +
                             "the table has no end token (/HH): write end=none or end=HH";
                    return false;
                }
                string.end_key = table.entries[size_t(table.end_entry)].key;
            }
            result.push_back(string);
            continue;
        }
        if (result.empty()) {
            // Blank lines before the first header are skipped; any other text there is an error.
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            *error = line_text(number) + "text before the first string's header (@OFFSET)";
            return false;
        }
        lines.push_back(line);
    }
    close_string();
    *strings = std::move(result);
    return true;
}

bool encode_script_string(const TextTable& table, const ScriptString& string, std::string* bytes,
                          std::string* error) {
    std::string out;
    // The first text line follows the header, and each '\n' advances the count, so error messages
    // name the right line.
    int line = string.line + 1;
    const std::string& text = string.text;
    for (size_t at = 0; at < text.size();) {
        // Only a complete <$HH> with two hex digits is taken as a raw byte; anything else falls
        // through to the table lookup.
        if (text.compare(at, 2, "<$") == 0 && at + 4 < text.size() && text[at + 4] == '>' &&
            hex_digit(text[at + 2]) >= 0 && hex_digit(text[at + 3]) >= 0) {
            out.push_back(char(hex_digit(text[at + 2]) * 16 + hex_digit(text[at + 3])));
            at += 5;
            continue;
        }
        if (text[at] == '\n') {
            if (table.line_break_entry < 0) {
                *error = line_text(line) + "a new line in the string, but the table has no "
                                           "line break (*HH)";
                return false;
            }
            // Every newline becomes the key of the table's line break entry, which is the one
            // decode_script_string reads as '\n'.
            out += table.entries[size_t(table.line_break_entry)].key;
            line++;
            at++;
            continue;
        }
        const TableEntry* entry = table_value_match(table, text, at);
        if (!entry) {
            *error = line_text(line) + "no table entry for '" +
                     text.substr(at, character_length(text, at)) + "'";
            return false;
        }
        out += entry->key;
        // Advances by the length of the matched value, not by the key.
        at += entry->value.size();
    }
    // Adds the string's own end token, which is empty for end=none.
    out += string.end_key;
    *bytes = std::move(out);
    return true;
}
