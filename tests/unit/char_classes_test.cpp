/*
 * Checks how character classes are built and read. This covers the built-in Latin, digit and kana
 * classes under each kana order, and find_class giving a class number and a place inside it. It
 * also covers parsing custom class files, their refusals, and the words naming each kana order.
 * Custom classes come before the built-in ones in a set, which shifts the built-in class numbers.
 */
#include "search/char_classes.h"

#include <gtest/gtest.h>

#include "search/utf8_text.h"
#include "tests/unit/code_points.h"

#include <string>
#include <vector>

namespace {

TEST(CharClasses, KanaOrdersKeepHiraganaAndKatakanaApart) {
    struct Case {
        KanaOrder kana;
        const char* character;
        int expected_class; // a, A, 1, then hiragana 3 and katakana 4
        int expected_index;
    } cases[] = {
        {KANA_GOJUON, "あ", 3, 0},  {KANA_GOJUON, "さ", 3, 10}, {KANA_GOJUON, "ん", 3, 45},
        {KANA_GOJUON, "ヲ", 4, 44}, {KANA_GOJUON, "が", -1, 0}, {KANA_GOJUON, "ゃ", -1, 0},
        {KANA_JIS, "ぁ", 3, 0},     {KANA_JIS, "が", 3, 11},    {KANA_JIS, "ん", 3, 82},
        {KANA_JIS, "ン", 4, 82},    {KANA_JIS, "ー", -1, 0},    {KANA_JIS, "。", -1, 0},
        {KANA_NONE, "あ", -1, 0},   {KANA_NONE, "z", 0, 25},    {KANA_JIS, "9", 2, 8},
        {KANA_JIS, "0", -1, 0},
    };
    // Gojuon has 46 hiragana, so ん is 45 and voiced or small kana belong to no class, while JIS
    // order keeps them, from ぁ at 0 to ん at 82. Digits start at '1', so '9' is 8 and '0' is in no
    // class. KANA_NONE has no kana class, so あ finds none.
    for (const Case& c : cases) {
        ClassSet set = build_class_set(c.kana, {});
        int index = 0;
        int found = find_class(set, utf8(c.character)[0], &index);
        EXPECT_EQ(found, c.expected_class) << c.character;
        if (found >= 0) {
            EXPECT_EQ(index, c.expected_index) << c.character;
        }
    }
    EXPECT_EQ(build_class_set(KANA_GOJUON, {}).classes[3].chars.size(), 46u);
    EXPECT_EQ(build_class_set(KANA_JIS, {}).classes[4].chars.size(), 83u);
    EXPECT_TRUE(is_latin_only(build_class_set(KANA_NONE, {})));
    EXPECT_FALSE(is_latin_only(build_class_set(KANA_GOJUON, {})));
}

TEST(CharClasses, ClassFileReadsOneClassPerLine) {
    std::vector<CharClass> classes;
    std::string error;
    // A byte-order mark, CR LF line ends, a '#' remark and a blank line are all skipped, and the
    // first class is tagged c1.
    ASSERT_TRUE(
        parse_class_file("\xEF\xBB\xBF# a game's own order\r\nアイウ\r\n\nxyz\n", &classes, &error))
        << error;
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].chars, utf8("アイウ"));
    EXPECT_EQ(classes[0].tag, "c1");
    EXPECT_EQ(classes[1].chars, utf8("xyz"));
    // A class is named by its first character.
    EXPECT_EQ(class_name(classes[0]), "ア");
    // Custom classes come first and take their characters from the built-in ones.
    ClassSet set = build_class_set(KANA_JIS, classes);
    int index = 0;
    // 'y' is place 1 in custom class 1, "xyz". 'w', outside both custom classes, lands in the
    // built-in lower-case class, numbered 2 after the two custom ones.
    EXPECT_EQ(find_class(set, 'y', &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(find_class(set, 'w', &index), 2);
}

TEST(CharClasses, BadClassFilesAreRefusedWithLineAndReason) {
    struct Case {
        const char* bytes;
        const char* error;
    } cases[] = {
        {"abc\n# note\ndea\n", "line 3: 'a' (U+0061) already stands in line 1"},
        {"abca\n", "line 1: 'a' (U+0061) already stands in line 1"},
        {"ok\n\xE3\x81\n", "line 2: not UTF-8 (byte 1 of the line)"},
        {"ab\xC0\xAF\n", "line 1: not UTF-8 (byte 3 of the line)"},
        {"a\tb\n", "line 1: control character '\t' (U+0009)"},
        {"", "no class in the file (one class per line; '#' starts a remark)"},
        {"# only remarks\n\n", "no class in the file (one class per line; '#' starts a remark)"},
    };
    // Errors give the line counted from 1, and for bad UTF-8 also the byte counted from 1 within
    // the line. A character repeated inside one line is refused like one repeated across lines.
    for (const Case& c : cases) {
        // A class placed beforehand shows that a refused file changes nothing.
        std::vector<CharClass> classes = {CharClass{{'q'}, "kept"}};
        std::string error;
        EXPECT_FALSE(parse_class_file(c.bytes, &classes, &error)) << c.bytes;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(classes.size(), 1u) << "left unchanged";
    }
    std::string many;
    // This writes one line per ideograph from U+4E00, MAX_CUSTOM_CLASSES + 1 lines, so the last
    // line passes the limit the message names.
    for (int i = 0; i <= MAX_CUSTOM_CLASSES; i++) {
        append_utf8(&many, 0x4E00 + i);
        many += "\n";
    }
    std::vector<CharClass> classes;
    std::string error;
    EXPECT_FALSE(parse_class_file(many, &classes, &error));
    EXPECT_EQ(error, "line 65: more than 64 classes");
}

TEST(CharClasses, KanaOrderWords) {
    // Each order's word must parse back to the same order, and "Gojuon" is not accepted as a word.
    for (KanaOrder kana : {KANA_NONE, KANA_GOJUON, KANA_JIS}) {
        KanaOrder parsed = KANA_NONE;
        ASSERT_TRUE(parse_kana_order(kana_order_word(kana), &parsed));
        EXPECT_EQ(parsed, kana);
    }
    KanaOrder unused = KANA_NONE;
    EXPECT_FALSE(parse_kana_order("Gojuon", &unused));
}

} // namespace
