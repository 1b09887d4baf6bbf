#pragma once
// A run of bytes shown through a table one cell per byte, in the window font's code page 437,
// so that a decoded column stays under its bytes.
//   a byte no key starts with            '.'
//   a value as long as its key or less   its characters, then CELL_KEY_REST for each byte left
//   a value longer than its key          its first characters, CELL_CUT in its last cell (one
//                                        byte shows the value's first character alone)
//   an end token / a line break          CELL_END / CELL_LINE_BREAK in its first cell
//   a character code page 437 lacks      CELL_MISSING
// Decoding starts at the first byte. A key that runs past the last cell is laid out as if
// the cells went on, and only its cells here are written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/text_table.h"

constexpr uint8_t CELL_NO_ENTRY = '.';
constexpr uint8_t CELL_KEY_REST = 0xC4;   // ─ the rest of a key of several bytes
constexpr uint8_t CELL_CUT = 0xAF;        // » more of the value than there is room for
constexpr uint8_t CELL_END = 0xFE;        // ■ an end token
constexpr uint8_t CELL_LINE_BREAK = 0xAA; // ¬ a line break
constexpr uint8_t CELL_MISSING = 0xB1;    // ▒ a character the font does not have

// Fills cells[0..length) for bytes[0..length); `available` bytes from bytes[0] may be read
// (at least length), so a key may end past the cells but not past the data.
void table_cells(const TextTable& table, const uint8_t* bytes, size_t length, size_t available,
                 uint8_t* cells);

// The code page 437 code (32..255) of a Unicode character; CELL_MISSING when it has none.
uint8_t cp437_from_unicode(uint32_t code);
// The Unicode character of a code page 437 code 32..255, as the window's font draws it.
uint32_t unicode_from_cp437(uint8_t code);
// Cells as UTF-8, for a terminal.
std::string cells_utf8(const uint8_t* cells, size_t length);
