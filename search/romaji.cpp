/*
 * Converts between typed romaji and kana code points in both directions, using one table of
 * spellings. romaji_to_kana walks the text greedily: it handles ん, doubled consonants and "tc"
 * first, then takes the longest table spelling at the current position, and passes anything else
 * through. kana_to_romaji reads one kana, or a pair in the same script, at a time and looks up its
 * earliest spelling in the same table. It looks one syllable ahead to decide how small tsu and ん
 * are written. Letter case carries the script in both directions.
 */
#include "search/romaji.h"

#include <cctype>
#include <cstring>

#include "search/utf8_text.h"

namespace {

// Hiragana as Unicode offsets from U+3040; katakana lie 0x60 higher.
constexpr uint32_t HIRAGANA_BLOCK = 0x3040;
// Hiragana U+3041..U+3096 and katakana U+30A1..U+30F6 share offsets from the hiragana block: か
// U+304B and カ U+30AB are both offset 0x0B.
constexpr uint32_t KATAKANA_SHIFT = 0x60;
constexpr uint32_t SMALL_TSU = 0x3063;
constexpr uint32_t LETTER_N = 0x3093;
constexpr uint32_t LONG_VOWEL_MARK = 0x30FC;

struct Syllable {
    const char* romaji; // lower case
    uint8_t kana[2];    // offsets from U+3040; 0 where there is no second kana
};

// The first spelling of a kana is the one shown; later rows are other spellings typed.
// romaji   kana
static const Syllable SYLLABLES[] = {
    {"a", {0x02}},
    {"i", {0x04}},
    {"u", {0x06}},
    {"e", {0x08}},
    {"o", {0x0A}},
    {"ka", {0x0B}},
    {"ki", {0x0D}},
    {"ku", {0x0F}},
    {"ke", {0x11}},
    {"ko", {0x13}},
    {"ga", {0x0C}},
    {"gi", {0x0E}},
    {"gu", {0x10}},
    {"ge", {0x12}},
    {"go", {0x14}},
    {"sa", {0x15}},
    {"shi", {0x17}},
    {"su", {0x19}},
    {"se", {0x1B}},
    {"so", {0x1D}},
    {"za", {0x16}},
    {"ji", {0x18}},
    {"zu", {0x1A}},
    {"ze", {0x1C}},
    {"zo", {0x1E}},
    {"ta", {0x1F}},
    {"chi", {0x21}},
    {"tsu", {0x24}},
    {"te", {0x26}},
    {"to", {0x28}},
    {"da", {0x20}},
    {"di", {0x22}},
    {"du", {0x25}},
    {"de", {0x27}},
    {"do", {0x29}},
    {"na", {0x2A}},
    {"ni", {0x2B}},
    {"nu", {0x2C}},
    {"ne", {0x2D}},
    {"no", {0x2E}},
    {"ha", {0x2F}},
    {"hi", {0x32}},
    {"fu", {0x35}},
    {"he", {0x38}},
    {"ho", {0x3B}},
    {"ba", {0x30}},
    {"bi", {0x33}},
    {"bu", {0x36}},
    {"be", {0x39}},
    {"bo", {0x3C}},
    {"pa", {0x31}},
    {"pi", {0x34}},
    {"pu", {0x37}},
    {"pe", {0x3A}},
    {"po", {0x3D}},
    {"ma", {0x3E}},
    {"mi", {0x3F}},
    {"mu", {0x40}},
    {"me", {0x41}},
    {"mo", {0x42}},
    {"ya", {0x44}},
    {"yu", {0x46}},
    {"yo", {0x48}},
    {"ra", {0x49}},
    {"ri", {0x4A}},
    {"ru", {0x4B}},
    {"re", {0x4C}},
    {"ro", {0x4D}},
    {"wa", {0x4F}},
    {"wi", {0x50}},
    {"we", {0x51}},
    {"wo", {0x52}},
    {"n", {0x53}},
    {"vu", {0x54}},
    {"xa", {0x01}},
    {"xi", {0x03}},
    {"xu", {0x05}},
    {"xe", {0x07}},
    {"xo", {0x09}},
    {"xtsu", {0x23}},
    {"xya", {0x43}},
    {"xyu", {0x45}},
    {"xyo", {0x47}},
    {"xwa", {0x4E}},
    {"xka", {0x55}},
    {"xke", {0x56}},
    {"kya", {0x0D, 0x43}},
    {"kyu", {0x0D, 0x45}},
    {"kyo", {0x0D, 0x47}},
    {"gya", {0x0E, 0x43}},
    {"gyu", {0x0E, 0x45}},
    {"gyo", {0x0E, 0x47}},
    {"sha", {0x17, 0x43}},
    {"shu", {0x17, 0x45}},
    {"sho", {0x17, 0x47}},
    {"ja", {0x18, 0x43}},
    {"ju", {0x18, 0x45}},
    {"jo", {0x18, 0x47}},
    {"cha", {0x21, 0x43}},
    {"chu", {0x21, 0x45}},
    {"cho", {0x21, 0x47}},
    {"dya", {0x22, 0x43}},
    {"dyu", {0x22, 0x45}},
    {"dyo", {0x22, 0x47}},
    {"nya", {0x2B, 0x43}},
    {"nyu", {0x2B, 0x45}},
    {"nyo", {0x2B, 0x47}},
    {"hya", {0x32, 0x43}},
    {"hyu", {0x32, 0x45}},
    {"hyo", {0x32, 0x47}},
    {"bya", {0x33, 0x43}},
    {"byu", {0x33, 0x45}},
    {"byo", {0x33, 0x47}},
    {"pya", {0x34, 0x43}},
    {"pyu", {0x34, 0x45}},
    {"pyo", {0x34, 0x47}},
    {"mya", {0x3F, 0x43}},
    {"myu", {0x3F, 0x45}},
    {"myo", {0x3F, 0x47}},
    {"rya", {0x4A, 0x43}},
    {"ryu", {0x4A, 0x45}},
    {"ryo", {0x4A, 0x47}},
    {"she", {0x17, 0x07}},
    {"je", {0x18, 0x07}},
    {"che", {0x21, 0x07}},
    {"fa", {0x35, 0x01}},
    {"fi", {0x35, 0x03}},
    {"fe", {0x35, 0x07}},
    {"fo", {0x35, 0x09}},
    // Other spellings: Kunrei-shiki, and "l" for small kana as many input methods take it.
    {"si", {0x17}},
    {"ti", {0x21}},
    {"tu", {0x24}},
    {"hu", {0x35}},
    {"zi", {0x18}},
    {"sya", {0x17, 0x43}},
    {"syu", {0x17, 0x45}},
    {"syo", {0x17, 0x47}},
    {"zya", {0x18, 0x43}},
    {"zyu", {0x18, 0x45}},
    {"zyo", {0x18, 0x47}},
    {"jya", {0x18, 0x43}},
    {"jyu", {0x18, 0x45}},
    {"jyo", {0x18, 0x47}},
    {"tya", {0x21, 0x43}},
    {"tyu", {0x21, 0x45}},
    {"tyo", {0x21, 0x47}},
    {"la", {0x01}},
    {"li", {0x03}},
    {"lu", {0x05}},
    {"le", {0x07}},
    {"lo", {0x09}},
    {"ltsu", {0x23}},
    {"xtu", {0x23}},
    {"ltu", {0x23}},
    {"lya", {0x43}},
    {"lyu", {0x45}},
    {"lyo", {0x47}},
    {"lwa", {0x4E}},
};

// The "&& c" matters because strchr also finds the string's terminating NUL, so without it the
// '\0' used below for "past the end" would count as a vowel.
bool is_vowel(char c) {
    return std::strchr("aiueo", std::tolower(static_cast<unsigned char>(c))) != nullptr && c;
}

// The longest syllable spelled at text[at..], case-insensitively; its length, or 0.
int match_syllable(const std::string& text, size_t at, const Syllable** found) {
    // On a tie the earlier row wins, because a later row of the same length is skipped by "length
    // <= best". *found is written only on a match, so callers test the returned length.
    int best = 0;
    for (const Syllable& syllable : SYLLABLES) {
        int length = int(std::strlen(syllable.romaji));
        if (length <= best || at + length > text.size()) continue;
        bool same = true;
        for (int k = 0; k < length && same; k++)
            same = std::tolower(static_cast<unsigned char>(text[at + k])) == syllable.romaji[k];
        if (same) {
            best = length;
            *found = &syllable;
        }
    }
    return best;
}

} // namespace

std::vector<uint32_t> romaji_to_kana(const std::string& text) {
    std::vector<uint32_t> kana;
    size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        char lower = char(std::tolower(static_cast<unsigned char>(c)));
        // The script is chosen per syllable from the case of its first letter only, so "Ka" and
        // "KA" both give カ.
        const uint32_t block = std::isupper(static_cast<unsigned char>(c))
                                   ? HIRAGANA_BLOCK + KATAKANA_SHIFT
                                   : HIRAGANA_BLOCK;
        char next = at + 1 < text.size() ? text[at + 1] : '\0';
        char next_lower = char(std::tolower(static_cast<unsigned char>(next)));
        // Every 'n' not followed by a vowel or 'y' becomes ん here, including one before another
        // 'n' and one at the end (next is '\0', which is_vowel rejects). A doubled "nn" therefore
        // never reaches the small-tsu branch below.
        if (lower == 'n' && !is_vowel(next) && next_lower != 'y') {
            // ん; "n'" and "nn" before anything but a vowel or 'y' take both letters.
            char after = at + 2 < text.size() ? text[at + 2] : '\0';
            // An apostrophe is always consumed. A second 'n' is consumed only when no vowel or 'y'
            // follows it: "konnichiwa" takes one 'n' and leaves "ni", while "nn" at the end or
            // before 'k' is a single ん.
            bool pair = next == '\'' || (next_lower == 'n' && !is_vowel(after) &&
                                         std::tolower(static_cast<unsigned char>(after)) != 'y');
            kana.push_back(block + (LETTER_N - HIRAGANA_BLOCK));
            at += pair ? 2 : 1;
            continue;
        }
        // A doubled consonant gives small tsu only when a syllable really starts at the second
        // letter, and only the first letter is consumed. For "kitte", the first 't' emits っ and
        // the loop moves on to "te". The comparison ignores case.
        if (std::isalpha(static_cast<unsigned char>(c)) && !is_vowel(c) && next_lower == lower) {
            const Syllable* syllable = nullptr;
            if (match_syllable(text, at + 1, &syllable) > 0) {
                kana.push_back(block + (SMALL_TSU - HIRAGANA_BLOCK));
                at += 1;
                continue;
            }
        }
        // A 't' before 'c' gives small tsu before "ch", as in "matcha" → まっちゃ; again only the 't'
        // is consumed.
        if (lower == 't' && next_lower == 'c') { // "matcha"
            const Syllable* syllable = nullptr;
            if (match_syllable(text, at + 1, &syllable) > 0) {
                kana.push_back(block + (SMALL_TSU - HIRAGANA_BLOCK));
                at += 1;
                continue;
            }
        }
        const Syllable* syllable = nullptr;
        int length = match_syllable(text, at, &syllable);
        if (length > 0) {
            for (uint8_t k : syllable->kana)
                if (k) kana.push_back(block + k);
            at += length;
            continue;
        }
        if (c == '-') {
            kana.push_back(LONG_VOWEL_MARK);
        } else {
            // Digits, punctuation and other unmatched characters become the code point equal to
            // their byte value. '-' is the one exception and gives the long vowel mark whatever
            // the case.
            kana.push_back(static_cast<unsigned char>(c));
        }
        at++;
    }
    return kana;
}

namespace {

// The kana's offset from U+3040 and whether it is katakana; false for anything else.
bool kana_offset(uint32_t c, uint32_t* offset, bool* katakana) {
    // For example, U+30C3 (ッ) gives offset 0x23 with katakana set.
    if (c >= 0x3041 && c <= 0x3096) {
        *offset = c - HIRAGANA_BLOCK;
        *katakana = false;
        return true;
    }
    if (c >= 0x30A1 && c <= 0x30F6) {
        *offset = c - HIRAGANA_BLOCK - KATAKANA_SHIFT;
        *katakana = true;
        return true;
    }
    return false;
}

// The first row spelling these one or two kana, or null.
const char* spelling(uint32_t first, uint32_t second) {
    // Rows are searched in table order, so the earliest row wins. A single kana must be asked for
    // with second 0, which is what one-kana rows hold.
    for (const Syllable& syllable : SYLLABLES) {
        if (syllable.kana[0] == first && syllable.kana[1] == second) return syllable.romaji;
    }
    return nullptr;
}

// The romaji of the kana starting at text[at], and how many code points it takes.
std::string syllable_at(const std::vector<uint32_t>& text, size_t at, int* taken, bool* katakana) {
    uint32_t first = 0;
    // For a code point that is not kana, *taken is left unwritten; the caller handles the empty
    // result without reading it.
    if (!kana_offset(text[at], &first, katakana)) return "";
    uint32_t second = 0;
    bool second_katakana = false;
    // A pair is tried only within one script, and it wins over the single reading when the table
    // has it: き followed by ゃ gives "kya".
    if (at + 1 < text.size() && kana_offset(text[at + 1], &second, &second_katakana) &&
        second_katakana == *katakana) {
        const char* pair = spelling(first, second);
        if (pair) {
            *taken = 2;
            return pair;
        }
    }
    *taken = 1;
    const char* single = spelling(first, 0);
    return single ? single : "";
}

std::string shown_case(std::string romaji, bool katakana) {
    if (katakana)
        for (char& c : romaji)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return romaji;
}

} // namespace

bool is_romaji_kana(uint32_t c) {
    uint32_t offset = 0;
    bool katakana = false;
    // The long vowel mark counts even though it has no table row, because kana_to_romaji writes it
    // as '-'.
    return c == LONG_VOWEL_MARK || (kana_offset(c, &offset, &katakana) && spelling(offset, 0));
}

std::string kana_to_romaji(const std::vector<uint32_t>& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        int taken = 0;
        bool katakana = false;
        std::string romaji = syllable_at(text, at, &taken, &katakana);
        // An empty result means no romaji: the long vowel mark becomes '-', and any other code
        // point is appended as UTF-8, one code point per step.
        if (romaji.empty()) {
            if (text[at] == LONG_VOWEL_MARK)
                out += '-';
            else
                append_utf8(&out, text[at]);
            at++;
            continue;
        }
        // What follows decides how small tsu and ん are written.
        int next_taken = 0;
        bool next_katakana = false;
        std::string next = at + taken < text.size()
                               ? syllable_at(text, at + taken, &next_taken, &next_katakana)
                               : "";
        // Small tsu is written as a letter only when the next syllable is in the same script and
        // starts with neither a vowel nor 'n'; romaji_to_kana would read "nn" as ん. In every other
        // case it stays "xtsu".
        if (romaji == "xtsu" && !next.empty() && !is_vowel(next[0]) && next[0] != 'n' &&
            next_katakana == katakana) {
            // Before "ch" the letter is 't', so っち gives "tchi"; otherwise it is the next
            // syllable's first letter, so っか gives "kka" once "ka" follows.
            romaji = next.compare(0, 2, "ch") == 0 ? "t" : next.substr(0, 1);
        } else if (romaji == "n" && !next.empty() &&
                   (is_vowel(next[0]) || next[0] == 'y' ||
                    (next[0] == 'n' && (next.size() == 1 || next[1] == '\'')))) {
            // A bare "n" would join the following letters on reading back. That happens before a
            // vowel or 'y' ("kin'en"), and before a ん spelled just "n", since "nn" reads back as
            // one ん; ん followed by ん therefore gives "n'n".
            romaji = "n'";
        }
        // Case is applied after the lookahead, so a doubled letter takes this kana's case: ッカ
        // gives "KKA".
        out += shown_case(romaji, katakana);
        at += taken;
    }
    return out;
}
