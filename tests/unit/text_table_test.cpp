/*
 * Checks parse_text_table and the two lookups built on the TextTable it fills. The parser reads
 * UTF-8, with or without a BOM, or UTF-16 with a BOM. It takes KEY=value lines with one to four
 * key bytes in hex, /KEY end entries and *KEY line-break entries. It returns false, with a message
 * naming the line, on a bad key, a repeated key or bad encoding; other unreadable lines become
 * warnings. table_match decodes bytes by the longest matching key, and table_value_match encodes
 * text by the longest matching value. read wraps a single parse so a test can inspect the result,
 * the warnings and the error together.
 */
#include "text/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vandrel_tool/table_file.h"

namespace {

struct Read {
    bool ok;
    TextTable table;
    std::vector<TableWarning> warnings;
    std::string error;
};

Read read(const std::string& bytes) {
    Read result;
    result.ok = parse_text_table(bytes, &result.table, &result.warnings, &result.error);
    return result;
}

// Builds a UTF-16 file image: the BOM for the chosen byte order, then the two bytes of each code
// unit in that order. A character above U+FFFF is already two surrogate units in the u16string, so
// it is written as a pair, and a lone surrogate can be written as well.
std::string utf16(const std::u16string& text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(TextTable, ReadsEveryLineForm) {
    struct Case {
        const char* line;
        const char* key; // bytes
        const char* value;
        TableEntryKind kind;
    };
    // Keys accept lower-case hex and two to eight digits. The value starts after the first '=', so
    // "3D==" has the value "=" and "20= " keeps its space. End and line-break entries may have no
    // value at all.
    const Case cases[] = {
        {"41=A", "\x41", "A", TABLE_TEXT},
        {"8140=\xE3\x81\x82", "\x81\x40", "\xE3\x81\x82", TABLE_TEXT}, // あ
        {"a0=the", "\xA0", "the", TABLE_TEXT},
        {"010203=abc", "\x01\x02\x03", "abc", TABLE_TEXT},
        {"F0F1F2F3=four", "\xF0\xF1\xF2\xF3", "four", TABLE_TEXT},
        {"3D==", "\x3D", "=", TABLE_TEXT},
        {"20= ", "\x20", " ", TABLE_TEXT},
        {"/FF=<end>", "\xFF", "<end>", TABLE_END},
        {"/FE", "\xFE", "", TABLE_END},
        {"*FD", "\xFD", "", TABLE_LINE_BREAK},
        {"*FC=<br>", "\xFC", "<br>", TABLE_LINE_BREAK},
    };
    for (const Case& c : cases) {
        Read r = read(std::string("\n") + c.line + "\n");
        ASSERT_TRUE(r.ok) << c.line << ": " << r.error;
        ASSERT_EQ(r.table.entries.size(), 1u) << c.line;
        const TableEntry& entry = r.table.entries[0];
        EXPECT_EQ(entry.key, std::string(c.key)) << c.line;
        EXPECT_EQ(entry.value, c.value) << c.line;
        EXPECT_EQ(entry.kind, c.kind) << c.line;
        EXPECT_EQ(entry.line, 2) << c.line;
        EXPECT_TRUE(r.warnings.empty()) << c.line;
    }
}

TEST(TextTable, RefusesWithTheLineNumber) {
    struct Case {
        const char* text;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {"41=A\n42=B\n41=C\n", "line 3: key 41 is given twice (first on line 1)"},
        {"41=A\n/41\n", "line 2: key 41 is given twice"},
        {"8140=x\r\n*8140\r\n", "line 2: key 8140 is given twice"},
        {"41=A\n4=B\n", "line 2: '4' is not a key"},
        {"4G=B\n", "line 1: '4G' is not a key"},
        {"0102030405=x\n", "line 1: '0102030405' is not a key"},
        {"=x\n", "line 1: '' is not a key"},
        {"/\n", "line 1: '' is not a key"},
        {"*XY\n", "line 1: 'XY' is not a key"},
        {"41 =A\n", "line 1: '41 ' is not a key"},
        {"41=A\r42=\xC3(\n", "line 2: not UTF-8"},
        {"41=\xE3\x81\n", "line 1: not UTF-8"},
        {"41=\xED\xA0\x80\n", "line 1: not UTF-8"}, // an encoded surrogate
    };
    for (const Case& c : cases) {
        Read r = read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " -> " << r.error;
    }
    // A lone high surrogate in UTF-16 has no UTF-8 form, so the whole file is refused.
    EXPECT_FALSE(read(utf16(u"41=A\n42=\xD800\n", false)).ok);
    Read odd = read(utf16(u"41=A\n", false) + "x");
    EXPECT_FALSE(odd.ok);
    EXPECT_NE(odd.error.find("line 2"), std::string::npos) << odd.error;
}

TEST(TextTable, UnknownLinesAreSkippedWithAWarning) {
    // Lines in order: 1 a comment, 2 41=A, 3 empty, 4 spaces only, 5 hello, 6 a text key with an
    // empty value, 7 a key with no '=', 8 a line starting with ';', 9 45=E with no final newline.
    // Blank and space-only lines are skipped silently and the other unreadable ones warn. The last
    // line is read even though no newline ends it.
    Read r = read("# made by hand\n41=A\n\n  \nhello\n42=\n43\n;44=D\n45=E");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.table.entries.size(), 2u);
    EXPECT_EQ(r.table.entries[1].value, "E");
    std::vector<int> lines;
    for (const TableWarning& warning : r.warnings)
        lines.push_back(warning.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 5, 6, 7, 8}));
}

TEST(TextTable, ReadsUtf8WithAndWithoutBomAndUtf16WithBom) {
    const std::string plain = "8140=\xE3\x81\x82\n41=\xF0\x9F\x98\x80\n/FF=<end>\n";
    const std::string files[] = {
        plain,
        "\xEF\xBB\xBF" + plain,
        utf16(u"8140=\u3042\r\n41=\U0001F600\r\n/FF=<end>\r\n", false),
        utf16(u"8140=\u3042\n41=\U0001F600\n/FF=<end>", true),
    };
    for (const std::string& file : files) {
        Read r = read(file);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.table.entries.size(), 3u);
        EXPECT_EQ(r.table.entries[0].key, "\x81\x40");
        EXPECT_EQ(r.table.entries[0].value, "\xE3\x81\x82");
        // U+1F600 arrives in UTF-16 as a surrogate pair and must come out as one four-byte UTF-8
        // sequence, the same bytes as in the UTF-8 files.
        EXPECT_EQ(r.table.entries[1].value, "\xF0\x9F\x98\x80");
        EXPECT_EQ(r.table.entries[2].kind, TABLE_END);
        EXPECT_EQ(r.table.entries[2].line, 3);
        EXPECT_TRUE(r.warnings.empty());
    }
}

TEST(TextTable, DecodingTakesTheLongestKey) {
    // Keys 81, 8140 and 814041 nest, so each case shows which length wins.
    Read r = read("81=x\n8140=\xE3\x81\x82\n814041=long\n41=A\n");
    ASSERT_TRUE(r.ok) << r.error;
    struct Case {
        std::string bytes;
        const char* value; // null: no key matches
    };
    // 8141 is not a key, so 81 41 falls back to the one-byte key 81. An empty run matches nothing.
    const Case cases[] = {
        {"\x81\x40\x41", "long"},
        {"\x81\x40\x42", "\xE3\x81\x82"},
        {"\x81\x40", "\xE3\x81\x82"},
        {"\x81\x41", "x"},
        {"\x81", "x"},
        {"\x42\x41", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const TableEntry* entry =
            table_match(r.table, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        if (!c.value) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.value;
        EXPECT_EQ(entry->value, c.value);
    }
}

TEST(TextTable, EncodingTakesTheLongestValueAndTheFirstKeyOfAValue) {
    // "t" is the value of both 74 and B0; 74 comes first in the file, so it is the one returned.
    Read r = read("74=t\n68=h\n65=e\nA0=the\nA1=th\nB0=t\n/FF=<end>\n");
    ASSERT_TRUE(r.ok) << r.error;
    struct Case {
        const char* text;
        size_t at;
        const char* key; // null: no value matches
    };
    // Traced: "thx" at 0 finds "th" (A1) as the longest value, and "the" at 2 is "e" alone. The
    // end entry's "<end>" is not matched, and "t" at 1 starts at the end of the text, so both give
    // null.
    const Case cases[] = {
        {"the", 0, "\xA0"},    {"thx", 0, "\xA1"}, {"tx", 0, "\x74"}, {"the", 2, "\x65"},
        {"<end>", 0, nullptr}, {"x", 0, nullptr},  {"t", 1, nullptr},
    };
    for (const Case& c : cases) {
        const TableEntry* entry = table_value_match(r.table, c.text, c.at);
        if (!c.key) {
            EXPECT_EQ(entry, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.text;
        EXPECT_EQ(entry->key, std::string(c.key)) << c.text;
    }
    // end_entry is the index in entries of the /FF entry; line_break_entry stays -1 when the table
    // has no * line.
    EXPECT_EQ(r.table.entries[size_t(r.table.end_entry)].key, "\xFF");
    EXPECT_EQ(r.table.line_break_entry, -1);
}

TEST(TextTable, TablesTheToolWritesReadBack) {
    // Bases covering all three ranges, shifted ranges with no digits, and the top lower-case range
    // ending at FF.
    const MatchBases bases[] = {{0x61, 0x41, 0x30}, {0x0A, 0xC0, NO_BASE}, {230, NO_BASE, NO_BASE}};
    for (const MatchBases& base : bases) {
        const std::string file = table_file_text(base);
        Read r = read(file);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.warnings.empty());
        size_t lines = 0;
        for (char c : file)
            lines += c == '\n';
        // Each line the tool writes must become exactly one entry, with no line skipped or warned
        // about.
        ASSERT_EQ(r.table.entries.size(), lines);
        for (const TableEntry& entry : r.table.entries) {
            const uint8_t byte = uint8_t(entry.key[0]);
            // Eight chars hold the line rebuilt here: two hex digits, '=', one character, a
            // newline and the terminator.
            char expected[8];
            std::snprintf(expected, sizeof expected, "%02X=%s\n", byte, entry.value.c_str());
            EXPECT_NE(file.find(expected), std::string::npos) << expected;
            EXPECT_EQ(entry.value.size(), 1u);
        }
    }
}

} // namespace
