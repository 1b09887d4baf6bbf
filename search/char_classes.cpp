/*
 * Builds the ordered class sets of a relative search and looks characters up in them.
 * build_class_set puts custom classes ahead of the Latin ranges and the chosen kana, and
 * find_class returns the first class that holds a character, so custom classes take precedence.
 * parse_class_file turns a user's text into custom classes, refusing the whole file on its first
 * bad line.
 */
#include "search/char_classes.h"

#include <cstdio>
#include <map>

#include "search/utf8_text.h"

// Kana in the order of most games' own tables: the 46 plain kana, nothing voiced or small.
static const char GOJUON_HIRAGANA[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
static const char GOJUON_KATAKANA[] =
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";

// The kana blocks of JIS X 0208 and Unicode: small and voiced kana interleaved.
struct CodeRange {
    // Both ends are inclusive.
    uint32_t first, last;
};
// Inclusive ends: 0x3093 - 0x3041 + 1 gives 83 hiragana; the katakana range below also gives 83.
static const CodeRange JIS_HIRAGANA = {0x3041, 0x3093}; // ぁ .. ん
static const CodeRange JIS_KATAKANA = {0x30A1, 0x30F3}; // ァ .. ン

// Pushes every code point from first through last in order, so the class is a consecutive run that
// find_class's direct index can hit.
static CharClass class_from_range(uint32_t first, uint32_t last, const char* tag) {
    CharClass cls;
    for (uint32_t c = first; c <= last; c++)
        cls.chars.push_back(c);
    cls.tag = tag;
    return cls;
}

static CharClass class_from_text(const char* utf8, const char* tag) {
    CharClass cls;
    size_t bad_at = 0;
    // The decode result and bad_at are not looked at.
    decode_utf8(utf8, &cls.chars, &bad_at); // the tables above are well formed
    cls.tag = tag;
    return cls;
}

// Custom classes come first because find_class stops at the first holder. The digit class runs '1'
// to '9', nine characters. KANA_NONE adds no kana classes.
ClassSet build_class_set(KanaOrder kana, const std::vector<CharClass>& custom) {
    ClassSet set;
    set.classes = custom;
    set.classes.push_back(class_from_range('a', 'z', "a"));
    set.classes.push_back(class_from_range('A', 'Z', "A"));
    set.classes.push_back(class_from_range('1', '9', "1"));
    if (kana == KANA_GOJUON) {
        set.classes.push_back(class_from_text(GOJUON_HIRAGANA, "h"));
        set.classes.push_back(class_from_text(GOJUON_KATAKANA, "k"));
    } else if (kana == KANA_JIS) {
        set.classes.push_back(class_from_range(JIS_HIRAGANA.first, JIS_HIRAGANA.last, "h"));
        set.classes.push_back(class_from_range(JIS_KATAKANA.first, JIS_KATAKANA.last, "k"));
    }
    return set;
}

// Custom classes sit before the Latin ones and kana classes after them, so either kind makes the
// count differ from three.
bool is_latin_only(const ClassSet& set) {
    return set.classes.size() == 3 && set.classes[0].tag == "a" && set.classes[1].tag == "A" &&
           set.classes[2].tag == "1";
}

// Example: with 'a'..'z' and c = 'd', 'd' - 'a' is 3, which is below 26 and chars[3] is 'd', so
// the result is 3. A class with gaps can miss the direct index; the scan below still finds c. The
// c >= front test keeps the unsigned subtraction from wrapping.
int find_class(const ClassSet& set, uint32_t c, int* index_in_class) {
    for (size_t k = 0; k < set.classes.size(); k++) {
        const std::vector<uint32_t>& chars = set.classes[k].chars;
        // Built-in classes are runs of consecutive code points; look there first.
        if (!chars.empty() && c >= chars.front() && c - chars.front() < chars.size() &&
            chars[c - chars.front()] == c) {
            *index_in_class = static_cast<int>(c - chars.front());
            return static_cast<int>(k);
        }
        for (size_t i = 0; i < chars.size(); i++) {
            if (chars[i] == c) {
                *index_in_class = static_cast<int>(i);
                return static_cast<int>(k);
            }
        }
    }
    // No class holds c.
    return -1;
}

std::string class_name(const CharClass& cls) {
    std::string name;
    // An empty class gets an empty name.
    if (!cls.chars.empty()) append_utf8(&name, cls.chars.front());
    return name;
}

bool parse_kana_order(const std::string& word, KanaOrder* kana) {
    // Exact, case-sensitive words; on false *kana is not touched.
    if (word == "none")
        *kana = KANA_NONE;
    else if (word == "gojuon")
        *kana = KANA_GOJUON;
    else if (word == "jis")
        *kana = KANA_JIS;
    else
        return false;
    return true;
}

const char* kana_order_word(KanaOrder kana) {
    switch (kana) {
    case KANA_GOJUON:
        return "gojuon";
    case KANA_JIS:
        return "jis";
    // Any other value also gives "none".
    default:
        return "none";
    }
}

static std::string line_problem(int line, const std::string& reason) {
    return "line " + std::to_string(line) + ": " + reason;
}

static std::string shown_char(uint32_t c) {
    std::string text = "'";
    append_utf8(&text, c);
    char code[16];
    // Example: 'A' becomes "'A' (U+0041)"; %04X pads to four hex digits, and code points above
    // 0xFFFF print wider.
    std::snprintf(code, sizeof code, "' (U+%04X)", static_cast<unsigned>(c));
    return text + code;
}

bool parse_class_file(const std::string& bytes, std::vector<CharClass>* classes,
                      std::string* error) {
    // Classes collect here and reach *classes only on success, so a refused file leaves the
    // caller's classes as they were.
    std::vector<CharClass> parsed;
    // Shared by all lines, so a repeat is caught both across lines and within one line.
    std::map<uint32_t, int> line_of; // each character's line, to refuse it a second time
    // The byte-order mark is skipped; a shorter file simply does not compare equal.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line_number = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // After the last line start passes the end and the loop stops; a trailing newline adds no
        // empty line.
        start = end + 1;
        // Skipped lines are counted too, so numbers match the lines of the file.
        line_number++;
        // The CR is dropped before the blank test, so a CRLF blank line is skipped. '#' counts
        // only in the first column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        CharClass cls;
        size_t bad_at = 0;
        if (!decode_utf8(line, &cls.chars, &bad_at)) {
            *error = line_problem(line_number, "not UTF-8 (byte " + std::to_string(bad_at + 1) +
                                                   " of the line)");
            return false;
        }
        for (uint32_t c : cls.chars) {
            // Only codes below 0x20 and DEL are refused; the space passes.
            if (c < 0x20 || c == 0x7F) {
                *error = line_problem(line_number, "control character " + shown_char(c));
                return false;
            }
            auto seen = line_of.find(c);
            if (seen != line_of.end()) {
                *error = line_problem(line_number, shown_char(c) + " already stands in line " +
                                                       std::to_string(seen->second));
                return false;
            }
            line_of[c] = line_number;
        }
        // Checked after the line's characters, so when a 65th class arrives, a character error on
        // that line is reported first.
        if (parsed.size() == MAX_CUSTOM_CLASSES) {
            *error = line_problem(line_number,
                                  "more than " + std::to_string(MAX_CUSTOM_CLASSES) + " classes");
            return false;
        }
        // Tags number the classes from 1 in file order: "c1", "c2" and so on.
        cls.tag = "c" + std::to_string(parsed.size() + 1);
        parsed.push_back(cls);
    }
    // An empty file, a lone byte-order mark, or only blanks and remarks.
    if (parsed.empty()) {
        *error = "no class in the file (one class per line; '#' starts a remark)";
        return false;
    }
    *classes = parsed;
    return true;
}
