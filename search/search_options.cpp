/*
 * Reads and writes the window's search options as "search.*" keys of an options file, and turns
 * the typed text into a search and query pair. search_options_from starts from SearchOptions'
 * defaults and replaces each field only from a value it accepts. store_search_options writes all
 * four keys back. window_search either parses the text as numbers, or loads the class file anew on
 * every call and reads the text as romaji or as raw bytes before building a class search.
 */
#include "search/search_options.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "search/romaji.h"

bool is_default_search(const SearchOptions& options) {
    return options.units == UNITS_8 && options.kana == KANA_NONE && options.classes_path.empty() &&
           !options.numbers;
}

SearchOptions search_options_from(const OptionsFile& file) {
    SearchOptions options;
    UnitWidth units = UNITS_8;
    // Parsing into a local and assigning only on success leaves options.units at UNITS_8 when the
    // stored word is refused; the kana key below works the same way.
    if (parse_unit_width(option_or(file, "search.units", "8"), &units)) options.units = units;
    KanaOrder kana = KANA_NONE;
    if (parse_kana_order(option_or(file, "search.kana", "none"), &kana)) options.kana = kana;
    options.classes_path = option_or(file, "search.classes", "");
    // Only the exact value "1" turns numbers on; "true" or "yes" leave it off.
    options.numbers = option_or(file, "search.numbers", "0") == "1";
    return options;
}

void store_search_options(const SearchOptions& options, OptionsFile* file) {
    set_option(file, "search.units", unit_width_word(options.units));
    set_option(file, "search.kana", kana_order_word(options.kana));
    // A path with a line break cannot be stored; it is then forgotten, not half kept.
    if (options.classes_path.empty() || !set_option(file, "search.classes", options.classes_path))
        remove_option(file, "search.classes");
    set_option(file, "search.numbers", options.numbers ? "1" : "0");
}

static bool holds_kana(const std::vector<SearchClass>& classes) {
    for (const SearchClass& cls : classes)
        for (uint32_t c : cls.chars)
            if (is_romaji_kana(c)) return true;
    return false;
}

// The last part of a path, so that an alert line can hold it.
static std::string shown_path(const std::string& path) {
    constexpr size_t SHOWN = 36;
    // Anything longer than 36 characters keeps its last 33 behind "...", so the result is exactly
    // 36 long; a 50-character path loses its first 17 characters.
    return path.size() <= SHOWN ? path : "..." + path.substr(path.size() - (SHOWN - 3));
}

bool window_search(const SearchOptions& options, const char* typed, ClassSearch* search,
                   ClassQuery* query, std::string* problem_line1, std::string* problem_line2) {
    const std::string text = typed;
    if (options.numbers) {
        std::vector<uint32_t> numbers;
        const char* at = text.c_str();
        while (*at) {
            if (*at == ' ') {
                at++;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            // Base 0 takes hex with 0x and octal with a leading 0, so "0x1F 010" gives 31 and 8.
            unsigned long long value = std::strtoull(at, &end, 0);
            // strtoull would accept a sign and negate the value, so signs are refused explicitly;
            // errno catches overflow, and the end must be a blank or the string's end, so "12a" is
            // refused.
            if (end == at || (*end != ' ' && *end != '\0') || errno || value > 0xFFFFFFFFull ||
                *at == '-' || *at == '+') {
                *problem_line1 = "Numbers: whole numbers";
                *problem_line2 = "separated by blanks";
                return false;
            }
            numbers.push_back(uint32_t(value));
            at = end;
        }
        *search = number_search(numbers.empty() ? 0 : numbers[0], options.units);
        *query = value_query(numbers, options.units);
        return true;
    }
    std::vector<SearchClass> custom;
    std::string error;
    if (!options.classes_path.empty() && !load_class_file(options.classes_path, &custom, &error)) {
        // error is "PATH: reason"; the reason alone fits the alert's second line.
        *problem_line1 = "Class file " + shown_path(options.classes_path);
        *problem_line2 = error.substr(options.classes_path.size() + 2);
        return false;
    }
    std::vector<uint32_t> characters;
    // Kana anywhere in the class file is enough to read the text as romaji, even with KANA_NONE.
    if (options.kana != KANA_NONE || holds_kana(custom)) {
        characters = romaji_to_kana(text);
    } else {
        // Going through unsigned char keeps bytes above 127 as 128..255 rather than as negative
        // values.
        for (unsigned char c : text)
            characters.push_back(c);
    }
    *search = text_search(build_class_set(options.kana, custom), options.units);
    *query = class_query(search->set, characters, options.units);
    return true;
}
