#pragma once
// The settings file: the ROM path buffer, then the search text buffer, 256 bytes each.
#include <cstddef>
#include <cstdint>

constexpr const char* SETTINGS_FILE_NAME = "Vandrel2.ini";
constexpr int SETTINGS_FIELD_SIZE = 256;
constexpr int SETTINGS_FILE_SIZE = 2 * SETTINGS_FIELD_SIZE;

// Fills both fields from the first bytes of a file of `length` bytes. Positions the file
// does not reach read as 0xFF. A field with no NUL is cut at its last byte.
void settings_from_bytes(const uint8_t* bytes, size_t length, char rom_path[SETTINGS_FIELD_SIZE],
                         char search_text[SETTINGS_FIELD_SIZE]);

// The 512 bytes of the file: both buffers whole, bytes behind each NUL included.
void settings_to_bytes(const char rom_path[SETTINGS_FIELD_SIZE],
                       const char search_text[SETTINGS_FIELD_SIZE],
                       uint8_t bytes[SETTINGS_FILE_SIZE]);

// False when the file cannot be opened; both buffers then keep their contents.
bool read_settings(const char* file_name, char rom_path[SETTINGS_FIELD_SIZE],
                   char search_text[SETTINGS_FIELD_SIZE]);

// Writes a complete new file beside the old one and renames it over it, so a failed write
// leaves the previous file as it was. False when nothing could be stored.
bool write_settings(const char* file_name, const char rom_path[SETTINGS_FIELD_SIZE],
                    const char search_text[SETTINGS_FIELD_SIZE]);
