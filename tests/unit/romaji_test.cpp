/*
 * Tests romaji-to-kana and kana-to-romaji conversion and the UTF-8 codec beneath them. The
 * converters work on code point vectors, so encode_utf8 and utf8 bridge them to each case's UTF-8
 * literals. The round-trip test requires that the display romaji for any kana sequence reads back
 * as that same sequence.
 */
#include "search/romaji.h"

#include <gtest/gtest.h>

#include "search/utf8_text.h"
#include "tests/unit/code_points.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Case picks the script: lower-case gives hiragana and upper-case gives katakana, decided per
// syllable as "Sakura" shows. Text that is not romaji passes through unchanged.
TEST(Romaji, HepburnToKana) {
    struct Case {
        const char* romaji;
        const char* kana;
    } cases[] = {
        {"sakura", "さくら"},
        {"toukyou", "とうきょう"},
        {"kitte", "きって"},
        {"matcha", "まっちゃ"},
        {"kin'en", "きんえん"},
        {"kinen", "きねん"},
        {"konnichiwa", "こんにちわ"},
        {"shinbun", "しんぶん"},
        {"hon'ya", "ほんや"},
        {"onna", "おんな"},
        {"ninja", "にんじゃ"},
        {"fujisan", "ふじさん"},
        {"tsuduku", "つづく"},
        {"SUPA-", "スパー"},
        {"RAMEN", "ラメン"},
        {"gakkou", "がっこう"},
        {"shi si chi ti tsu tu fu hu", "し し ち ち つ つ ふ ふ"},
        {"HP 99", "HP 99"},
        {"xtsu ltu xya", "っ っ ゃ"},
        {"n", "ん"},
        {"nn", "ん"},
        {"FAITO", "ファイト"},
        {"tsuzuku", "つずく"},
        {"Sakura", "サくら"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode_utf8(romaji_to_kana(c.romaji)), c.kana) << c.romaji;
}

// Katakana comes out upper-case and small kana take an x prefix. An apostrophe keeps ん apart from
// a following vowel, y or n, as in "kin'en" and "n'n".
TEST(Romaji, KanaToRomajiForDisplay) {
    struct Case {
        const char* kana;
        const char* romaji;
    } cases[] = {
        {"さくら", "sakura"},   {"とうきょう", "toukyou"},
        {"きって", "kitte"},    {"まっちゃ", "matcha"},
        {"きんえん", "kin'en"}, {"ほんや", "hon'ya"},
        {"おんな", "onna"},     {"んん", "n'n"},
        {"スーパー", "SU-PA-"}, {"ぢづ", "didu"},
        {"っ", "xtsu"},         {"っあ", "xtsua"},
        {"ぁ", "xa"},           {"きャ", "kiXYA"},
        {"HPは99", "HPha99"},   {"漢字", "漢字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kana_to_romaji(utf8(c.kana)), c.romaji) << c.kana;
}

TEST(Romaji, EveryKanaSequenceComesBackFromItsRomaji) {
    std::vector<uint32_t> kana;
    // Each hiragana from 0x3041 to 0x3096 and its katakana 0x60 higher, plus the long mark 0x30FC,
    // give 173 candidates.
    for (uint32_t c = 0x3041; c <= 0x3096; c++) {
        kana.push_back(c);
        kana.push_back(c + 0x60);
    }
    kana.push_back(0x30FC);
    // The fixed seed makes the 3000 sequences of 1 to 6 kana the same on every run.
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; round++) {
        std::vector<uint32_t> text;
        int length = 1 + int(rng() % 6);
        for (int i = 0; i < length; i++)
            text.push_back(kana[rng() % kana.size()]);
        std::string romaji = kana_to_romaji(text);
        EXPECT_EQ(encode_utf8(romaji_to_kana(romaji)), encode_utf8(text)) << romaji;
    }
}

TEST(Utf8Text, DecodesAndRefusesMalformedSequences) {
    std::vector<uint32_t> code_points;
    size_t bad_at = 99;
    EXPECT_TRUE(decode_utf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", &code_points, &bad_at));
    EXPECT_EQ(code_points, (std::vector<uint32_t>{'a', 0xE9, 0x3042, 0x1F600}));
    EXPECT_EQ(encode_utf8(code_points), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    // Each malformed input starts with two valid bytes, so the first bad byte is reported at index
    // 2.
    for (const char* bad :
         {"ab\x80", "ab\xE3\x81", "ab\xED\xA0\x80", "ab\xF4\x90\x80\x80", "ab\xE0\x80\xAF"}) {
        EXPECT_FALSE(decode_utf8(bad, &code_points, &bad_at)) << bad;
        EXPECT_EQ(bad_at, 2u);
    }
}

} // namespace
