/*
 * Moves the settings between a file and the two 256-byte buffers. read_settings reads at most 512
 * bytes and hands them to settings_from_bytes, and write_settings packs both buffers with
 * settings_to_bytes for write_file_atomically. The last two functions word a failed write for an
 * alert box or for standard error.
 */
#include "app/settings.h"

#include <cstring>
#include <string>

#include "ui/text_fit.h"
#include "fileio/file_io.h"
#include "fileio/terminal_text.h"

void settings_from_bytes(const uint8_t* bytes, size_t length, char rom_path[SETTINGS_FIELD_SIZE],
                         char search_text[SETTINGS_FIELD_SIZE]) {
    // One loop fills both fields in file order, rom_path first.
    char* fields[2] = {rom_path, search_text};
    for (int f = 0; f < 2; f++) {
        for (int i = 0; i < SETTINGS_FIELD_SIZE; i++) {
            // For example, a 300-byte file gives search_text its bytes 256 to 299, then 0xFF from
            // its index 44 on.
            size_t position = size_t(f) * SETTINGS_FIELD_SIZE + i;
            // A byte the file does not have reads as end-of-file did: 0xFF.
            fields[f][i] = char(position < length ? bytes[position] : 0xFF);
        }
        // A 10-byte file with no NUL leaves rom_path as 10 bytes and then 0xFF; the cut makes it a
        // string of 255 characters.
        if (!memchr(fields[f], 0, SETTINGS_FIELD_SIZE)) fields[f][SETTINGS_FIELD_SIZE - 1] = 0;
    }
}

void settings_to_bytes(const char rom_path[SETTINGS_FIELD_SIZE],
                       const char search_text[SETTINGS_FIELD_SIZE],
                       uint8_t bytes[SETTINGS_FILE_SIZE]) {
    memcpy(bytes, rom_path, SETTINGS_FIELD_SIZE);
    memcpy(bytes + SETTINGS_FIELD_SIZE, search_text, SETTINGS_FIELD_SIZE);
}

bool read_settings(const char* file_name, char rom_path[SETTINGS_FIELD_SIZE],
                   char search_text[SETTINGS_FIELD_SIZE]) {
    std::string bytes, error;
    // Returning here leaves both buffers as they were.
    if (!read_file_start(file_name, SETTINGS_FILE_SIZE, &bytes, &error)) return false;
    settings_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rom_path,
                        search_text);
    return true;
}

bool write_settings(const char* file_name, const char rom_path[SETTINGS_FIELD_SIZE],
                    const char search_text[SETTINGS_FIELD_SIZE], std::string* error) {
    uint8_t bytes[SETTINGS_FILE_SIZE];
    settings_to_bytes(rom_path, search_text, bytes);
    std::string reason;
    if (write_file_atomically(file_name, bytes, sizeof bytes, &reason)) return true;
    // The caller may pass no error pointer; the reason is then dropped.
    if (error) *error = reason;
    return false;
}

SettingsNotSaved settings_not_saved_alert(const std::string& path, const std::string& reason) {
    return {"Settings not saved:", fit_to_width(path, ALERT_LINE_MAX),
            fit_to_width(reason, ALERT_LINE_MAX)};
}

std::string settings_not_saved_line(const std::string& path, const std::string& reason) {
    return "vandrel: settings not saved to " + escape_for_terminal(path) + ": " +
           escape_for_terminal(reason) + "\n";
}
