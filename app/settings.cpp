#include "app/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

void settings_from_bytes(const uint8_t* bytes, size_t length, char rom_path[SETTINGS_FIELD_SIZE],
                         char search_text[SETTINGS_FIELD_SIZE]) {
    char* fields[2] = {rom_path, search_text};
    for (int f = 0; f < 2; f++) {
        for (int i = 0; i < SETTINGS_FIELD_SIZE; i++) {
            size_t position = size_t(f) * SETTINGS_FIELD_SIZE + i;
            // A byte the file does not have reads as end-of-file did: 0xFF.
            fields[f][i] = char(position < length ? bytes[position] : 0xFF);
        }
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
    FILE* file = fopen(file_name, "rb");
    if (!file) return false;
    uint8_t bytes[SETTINGS_FILE_SIZE];
    size_t length = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    settings_from_bytes(bytes, length, rom_path, search_text);
    return true;
}

bool write_settings(const char* file_name, const char rom_path[SETTINGS_FIELD_SIZE],
                    const char search_text[SETTINGS_FIELD_SIZE]) {
    uint8_t bytes[SETTINGS_FILE_SIZE];
    settings_to_bytes(rom_path, search_text, bytes);
    std::string temporary = std::string(file_name) + ".new";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    written = (fclose(file) == 0) && written;
    if (!written || rename(temporary.c_str(), file_name) != 0) {
        remove(temporary.c_str());
        return false;
    }
    return true;
}
