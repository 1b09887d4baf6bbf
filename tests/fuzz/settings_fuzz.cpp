// The settings file: the fuzz input is the file, any length, any bytes.
#include "app/settings.h"

#include "rom/rom_loader.h"
#include "ui/text_fit.h"

#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// What the file's byte at `position` must come back as: the byte itself, 0xFF where the
// file is too short, and 0 in place of the last byte of a field that holds no NUL.
std::vector<uint8_t> expected_fields(const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> expected(SETTINGS_FILE_SIZE);
    for (int field = 0; field < 2; field++) {
        bool has_nul = false;
        for (int i = 0; i < SETTINGS_FIELD_SIZE; i++) {
            size_t position = size_t(field) * SETTINGS_FIELD_SIZE + i;
            expected[position] = position < length ? bytes[position] : 0xFF;
            has_nul = has_nul || expected[position] == 0;
        }
        if (!has_nul) expected[size_t(field + 1) * SETTINGS_FIELD_SIZE - 1] = 0;
    }
    return expected;
}

bool terminated(const char* field) {
    return memchr(field, 0, SETTINGS_FIELD_SIZE) != nullptr;
}

std::vector<uint8_t> file_contents(const std::string& path) {
    std::vector<uint8_t> contents;
    FILE* file = fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    int c;
    while ((c = fgetc(file)) != EOF)
        contents.push_back(uint8_t(c));
    fclose(file);
    return contents;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExactBuffer file(data, size);
    const std::vector<uint8_t> expected = expected_fields(file.data(), file.length());

    // Exact-size fields: a write past either one is caught.
    ExactBuffer rom_path(SETTINGS_FIELD_SIZE), search_text(SETTINGS_FIELD_SIZE);
    char* path_field = reinterpret_cast<char*>(rom_path.data());
    char* text_field = reinterpret_cast<char*>(search_text.data());
    settings_from_bytes(file.data(), file.length(), path_field, text_field);
    FUZZ_CHECK(terminated(path_field));
    FUZZ_CHECK(terminated(text_field));

    ExactBuffer stored(SETTINGS_FILE_SIZE);
    settings_to_bytes(path_field, text_field, stored.data());
    FUZZ_CHECK(memcmp(stored.data(), expected.data(), SETTINGS_FILE_SIZE) == 0);

    // What was read once is read again the same: a second run through the file loses nothing.
    char path_again[SETTINGS_FIELD_SIZE], text_again[SETTINGS_FIELD_SIZE];
    settings_from_bytes(stored.data(), SETTINGS_FILE_SIZE, path_again, text_again);
    FUZZ_CHECK(memcmp(path_again, path_field, SETTINGS_FIELD_SIZE) == 0);
    FUZZ_CHECK(memcmp(text_again, text_field, SETTINGS_FIELD_SIZE) == 0);

    // The same through real files: reading the input as a file, then writing it back.
    const std::string path = scratch_directory() + "/" + SETTINGS_FILE_NAME;
    put_file(path, file.data(), file.length());
    char path_read[SETTINGS_FIELD_SIZE], text_read[SETTINGS_FIELD_SIZE];
    FUZZ_CHECK(read_settings(path.c_str(), path_read, text_read));
    FUZZ_CHECK(memcmp(path_read, path_field, SETTINGS_FIELD_SIZE) == 0);
    FUZZ_CHECK(memcmp(text_read, text_field, SETTINGS_FIELD_SIZE) == 0);
    FUZZ_CHECK(write_settings(path.c_str(), path_read, text_read));
    const std::vector<uint8_t> written = file_contents(path);
    FUZZ_CHECK(written == expected);

    // The path read back names the file in a failed load's alert: one line, ending as it does.
    const std::string alert_path = load_failure_message(LOAD_CANNOT_OPEN, path_field).line2;
    FUZZ_CHECK(alert_path == path_field);
    const std::string line = fit_to_width(alert_path, ALERT_LINE_MAX);
    FUZZ_CHECK(line.size() <= ALERT_LINE_MAX);
    if (alert_path.size() <= ALERT_LINE_MAX) {
        FUZZ_CHECK(line == alert_path);
    } else {
        FUZZ_CHECK(line.compare(0, 3, "...") == 0);
        FUZZ_CHECK(alert_path.compare(alert_path.size() - (line.size() - 3), std::string::npos,
                                      line, 3, std::string::npos) == 0);
    }
    return 0;
}
