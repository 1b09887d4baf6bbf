#pragma once
// Scripts: the strings of a ROM as text a translator edits, and back. A script is UTF-8:
//   @001234            a string that starts at file offset 0x001234
//   Hello there,       its text, lines joined by the table's line break
//   how are you?
//   @001250 #0 #3 end=FE
//   ...                a string two pointers (#0 and #3 of the pointer table) point to,
//                      ended by the end token FE instead of the table's first one
// "end=none" marks a string that ran into the end of the image without an end token. Bytes
// without an entry are written <$HH>; the end token itself is not written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_table.h"

struct ScriptString {
    uint32_t offset;           // where it starts in the file
    std::string text;          // UTF-8, '\n' for the table's first line break
    std::string end_key;       // bytes of its end token; "" for none
    std::vector<int> pointers; // indexes in the pointer table of those pointing here
    int line;                  // of its header in the script, from 1; 0 when not read from one
};

// The string at `offset`: entries one after another by longest key, up to and including an
// end token, stopping at `limit` (at most size) without one. *used is the bytes it spans.
ScriptString decode_script_string(const TextTable& table, const uint8_t* bytes, size_t size,
                                  uint32_t offset, size_t limit, size_t* used);

// The strings that start from `from` to `last` (inclusive), one after another; the last runs
// on to its end token.
std::vector<ScriptString> dump_strings(const TextTable& table, const uint8_t* bytes, size_t size,
                                       uint32_t from, uint32_t last);

std::string format_script(const TextTable& table, const std::vector<ScriptString>& strings);

// A string's text as the script writes it: a line that would read as a header ("@12AB")
// starts with the bytes of its '@' as <$HH> instead.
std::string script_text(const TextTable& table, const std::string& text);

// False with "line N: ..." for a header word it does not know, or text before the first
// header. A header without end= takes the table's first end token (an error without one).
bool parse_script(const std::string& bytes, const TextTable& table,
                  std::vector<ScriptString>* strings, std::string* error);

// The bytes of a string with its end token. False with "line N: ..." for a character no
// table value starts with, or a new line where the table has no line break.
bool encode_script_string(const TextTable& table, const ScriptString& string, std::string* bytes,
                          std::string* error);
