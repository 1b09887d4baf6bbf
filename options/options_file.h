#pragma once
// The window's choices beyond the 512-byte settings file (search width, kana order, the hex
// view's table, palettes, ...): a small text file of `key=value` lines beside the settings
// file. Each subsystem owns the keys it names ("search.units", "hexview.table"). A damaged,
// missing or unreadable file reads as empty, so every choice falls back to its default and
// the program always starts. Its path is options_file_path() (options/config_dir.h), which
// puts it beside the settings file wherever that lies.
#include <string>
#include <utility>
#include <vector>

constexpr const char* OPTIONS_FILE_NAME = "Vandrel2.opt";

struct OptionsFile {
    // In file order; a key stands at most once. Keys: [a-z0-9._-]+; values: any bytes but
    // NUL, CR and LF.
    std::vector<std::pair<std::string, std::string>> entries;
};

// Lines "key=value"; blank lines, lines starting with '#', lines without '=' or with a bad
// key are skipped; a key seen again replaces the earlier value. Never fails.
OptionsFile parse_options(const std::string& bytes);
// One "key=value\n" line per entry, in order, after a remark line naming the file.
std::string format_options(const OptionsFile& options);

// The value stored under key, or null.
const std::string* find_option(const OptionsFile& options, const std::string& key);
// `fallback` when the key is missing.
std::string option_or(const OptionsFile& options, const std::string& key,
                      const std::string& fallback);
// Adds or replaces; a value with NUL, CR or LF, or a bad key, is refused (false).
bool set_option(OptionsFile* options, const std::string& key, const std::string& value);
void remove_option(OptionsFile* options, const std::string& key);

// The file at the edge: reading never blocks and never fails (anything wrong reads as
// empty); writing goes through a temporary file and a rename.
OptionsFile read_options_file(const std::string& path);
bool write_options_file(const std::string& path, const OptionsFile& options, std::string* error);
