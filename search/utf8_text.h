#pragma once
// UTF-8 text as a list of code points, and back.
#include <cstdint>
#include <string>
#include <vector>

// The length (1..4) of the well-formed UTF-8 character at bytes[at], its code point in
// *code_point; 0 when the bytes there are not one (overlong, a surrogate, above U+10FFFF, cut
// short or a stray continuation byte).
size_t utf8_character_at(const std::string& bytes, size_t at, uint32_t* code_point);

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// On a bad sequence returns false with *bad_at the byte offset where it starts;
// *code_points then holds what came before it.
bool decode_utf8(const std::string& bytes, std::vector<uint32_t>* code_points, size_t* bad_at);

// Appends one code point (below U+110000, not a surrogate) as UTF-8.
void append_utf8(std::string* out, uint32_t code_point);

std::string encode_utf8(const std::vector<uint32_t>& code_points);
