/*
 * Keeps the window's key=value options in an ordered list with at most one entry per key.
 * parse_options reads bytes line by line and hands every pair to set_option, so the key and value
 * rules apply to files too. format_options writes the entries back in list order. find_option,
 * option_or and remove_option search the list linearly, and read_options_file and
 * write_options_file connect it to disk through the file_io helpers.
 */
#include "options/options_file.h"

#include "fileio/file_io.h"

namespace {

// An options file is a few hundred bytes; anything far larger is not one.
constexpr size_t MAX_OPTIONS_FILE_SIZE = 1 << 20;

bool is_key(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key) {
        // Upper-case letters are refused, so "Search.units" is not a valid key.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                       c == '-';
        if (!allowed) return false;
    }
    return true;
}

bool is_value(const std::string& value) {
    // The explicit length 3 is needed: built from the literal alone, the string would stop at its
    // first NUL and be empty.
    return value.find_first_of(std::string("\0\r\n", 3)) == std::string::npos;
}

} // namespace

OptionsFile parse_options(const std::string& bytes) {
    OptionsFile options;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // start moves past the '\n'; after a last line without one, start exceeds bytes.size() and
        // ends the loop.
        start = end + 1;
        // Files with CRLF line ends read the same as files with LF ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Splitting at the first '=' lets values hold '=': "a=b=c" stores "b=c" under "a". A pair
        // that set_option refuses is dropped.
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        set_option(&options, line.substr(0, equals), line.substr(equals + 1));
    }
    return options;
}

std::string format_options(const OptionsFile& options) {
    std::string text = "# Vandrel's window options: key=value, one a line\n";
    for (const auto& entry : options.entries)
        text += entry.first + "=" + entry.second + "\n";
    return text;
}

const std::string* find_option(const OptionsFile& options, const std::string& key) {
    for (const auto& entry : options.entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

std::string option_or(const OptionsFile& options, const std::string& key,
                      const std::string& fallback) {
    const std::string* value = find_option(options, key);
    return value ? *value : fallback;
}

bool set_option(OptionsFile* options, const std::string& key, const std::string& value) {
    // A repeated key overwrites its value in place, so the entry keeps its first position and keys
    // stay unique.
    if (!is_key(key) || !is_value(value)) return false;
    for (auto& entry : options->entries) {
        if (entry.first == key) {
            entry.second = value;
            return true;
        }
    }
    options->entries.emplace_back(key, value);
    return true;
}

void remove_option(OptionsFile* options, const std::string& key) {
    auto& entries = options->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            // The function returns right after erasing because the erased iterator must not be
            // advanced; with unique keys, one match is all there is.
            entries.erase(it);
            return;
        }
    }
}

OptionsFile read_options_file(const std::string& path) {
    std::string bytes, error;
    // The error text goes unused: any read failure gives an empty set, so every option takes its
    // default.
    if (!read_whole_file(path, MAX_OPTIONS_FILE_SIZE, &bytes, &error)) return OptionsFile{};
    return parse_options(bytes);
}

bool write_options_file(const std::string& path, const OptionsFile& options, std::string* error) {
    std::string text = format_options(options);
    return write_file_atomically(path, text.data(), text.size(), error);
}
