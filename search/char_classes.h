#pragma once
// Character classes of the relative search beyond today's three Latin ones: kana in two
// orders, classes a user lists in a file, and the runs of numbers of a value scan.
// Within a class, characters stand in code order: the class's base is the unit that
// stands for its first character, and character i is base + i.
#include <cstdint>
#include <string>
#include <vector>

enum KanaOrder { KANA_NONE, KANA_GOJUON, KANA_JIS };

struct CharClass {
    std::vector<uint32_t> chars; // code points in code order, each at most once
    std::string tag;             // short ASCII name for the window: "a", "h", "c1" ...
};

// The classes of one search in the order in which they claim characters and decode units:
// custom classes first (a character of a custom class leaves the built-in one it also
// belongs to), then 'a'..'z', 'A'..'Z', '1'..'9', then hiragana and katakana of the order.
struct ClassSet {
    std::vector<CharClass> classes;
};

ClassSet build_class_set(KanaOrder kana, const std::vector<CharClass>& custom);

// The Latin classes alone: what the default search knows.
bool is_latin_only(const ClassSet& set);

// First class that holds c, with c's place in it; -1 when c is a free position.
int find_class(const ClassSet& set, uint32_t c, int* index_in_class);

// The name of a class in the tool's output: its first character, as UTF-8.
std::string class_name(const CharClass& cls);

// "gojuon" / "jis" / "none"; false for anything else.
bool parse_kana_order(const std::string& word, KanaOrder* kana);
const char* kana_order_word(KanaOrder kana);

constexpr int MAX_CUSTOM_CLASSES = 64;

// A class file: UTF-8 text (a byte-order mark is allowed), one class per line, its
// characters in code order; blank lines and lines starting with '#' are skipped; CR before
// LF is dropped. Refused, with "line N: reason" (or the reason alone) in *error, for text
// that is not UTF-8, a character on two lines or twice on one, a control character, more
// than MAX_CUSTOM_CLASSES classes, or no class at all.
bool parse_class_file(const std::string& bytes, std::vector<CharClass>* classes,
                      std::string* error);

// Reads the file through read_whole_file (regular files of at most 1 MiB) and parses it;
// *error then starts with the path.
bool load_class_file(const std::string& path, std::vector<CharClass>* classes, std::string* error);
