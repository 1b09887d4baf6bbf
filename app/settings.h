#pragma once
// The settings file: the ROM path buffer, then the search text buffer, 256 bytes each.
#include <cstddef>
#include <cstdint>
#include <string>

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

// False when the file cannot be read: missing, not a regular file (a named pipe is refused at
// once, never waited on), or unreadable. Both buffers then keep their contents. A file longer
// than 512 bytes gives its first 512.
bool read_settings(const char* file_name, char rom_path[SETTINGS_FIELD_SIZE],
                   char search_text[SETTINGS_FIELD_SIZE]);

// Writes a complete new file under a temporary name of its own beside the old one and renames
// it over it, so a failed write, a second instance or a link planted in the directory cannot
// leave a torn or a wrong file. A settings file that is not a regular file the user may write
// is left as it is. False, with the reason in *error when given, when nothing was stored.
bool write_settings(const char* file_name, const char rom_path[SETTINGS_FIELD_SIZE],
                    const char search_text[SETTINGS_FIELD_SIZE], std::string* error = nullptr);

// What the user is told when the settings could not be written to `path` (the settings file's
// full path) for `reason`: an alert's three lines, each short enough for one line of a box...
struct SettingsNotSaved {
    std::string line1, line2, line3;
};
SettingsNotSaved settings_not_saved_alert(const std::string& path, const std::string& reason);
// ...or, when nobody may be looking at the window (the end came by signal), one line for
// standard error, with control bytes of the path shown escaped.
std::string settings_not_saved_line(const std::string& path, const std::string& reason);
