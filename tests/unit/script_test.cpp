/*
 * Checks the script round trip of the text tools. dump_strings cuts ROM bytes into strings at a
 * text table's end tokens, and format_script writes them as blocks, each under a header.
 * parse_script reads such text back, and encode_script_string turns a parsed string into bytes
 * again. Each encoding is compared with the ROM span that decode_script_string reports as used.
 * Parse and encode errors must name the script line.
 */
#include "text/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/text_table_fixture.h"

namespace {

const char TABLE[] = "41=A\n42=B\n43=C\n20= \n40=@\n31=1\nA0=the\n/FF=<end>\n/FE\n*FD\n*FC\n";

// The bytes of a literal, NULs included.
template <size_t N> std::vector<uint8_t> bytes_of(const char (&text)[N]) {
    // N counts the literal's closing NUL, so N - 1 drops only that one byte; NULs written inside
    // the literal stay.
    return std::vector<uint8_t>(text, text + N - 1);
}

TEST(Script, DumpsOneStringPerEndTokenWithRawBytesAndLineBreaks) {
    const TextTable table = table_of(TABLE);
    // "AB" end; "C the" break "A" 07 end-FE; "B" break-FC end; "A" running into the end.
    const std::vector<uint8_t> rom =
        bytes_of("\x00\x41\x42\xFF\x43\x20\xA0\xFD\x41\x07\xFE\x42\xFC\xFF\x41");
    // Start offsets 1 through 11 give three strings, at 1, 4 and 11 (0x0B); byte 0 lies before the
    // range. The second string ends on FE rather than FF, so its header carries end=FE. Byte 07
    // has no table entry and is written as <$07>. The FC just before the last end token comes out
    // as <$FC>.
    const std::vector<ScriptString> strings = dump_strings(table, rom.data(), rom.size(), 1, 11);
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(format_script(table, strings), "@000001\nAB\n"
                                             "@000004 end=FE\nC the\nA<$07>\n"
                                             "@00000B\nB<$FC>\n");
    // Offset 14 holds 'A' and then the data runs out with no end token, which the header shows as
    // end=none.
    const std::vector<ScriptString> last = dump_strings(table, rom.data(), rom.size(), 14, 14);
    EXPECT_EQ(format_script(table, last), "@00000E end=none\nA\n");
}

TEST(Script, ReadsBackWhatItWrites) {
    const TextTable table = table_of(TABLE);
    const std::vector<uint8_t> rom =
        bytes_of("\x41\xFD\xFD\xFF\xFF\x40\x31\x41\xFF\x40\x20\x41\xFF");
    const std::vector<ScriptString> dumped = dump_strings(table, rom.data(), rom.size(), 0, 9);
    const std::string script = format_script(table, dumped);
    // The empty string, and a line "@1A" that would read as a header, survive.
    EXPECT_EQ(script, "@000000\nA\n\n\n@000004\n\n@000005\n<$40>1A\n@000009\n@ A\n");
    std::vector<ScriptString> read;
    std::string error;
    ASSERT_TRUE(parse_script(script, table, &read, &error)) << error;
    ASSERT_EQ(read.size(), dumped.size());
    for (size_t k = 0; k < read.size(); k++) {
        EXPECT_EQ(read[k].offset, dumped[k].offset);
        // The third string reads back as its escaped text rather than the dumped "@1A", yet it
        // must still encode to the same bytes.
        EXPECT_EQ(read[k].text, k == 2 ? "<$40>1A" : dumped[k].text) << k;
        EXPECT_EQ(read[k].end_key, dumped[k].end_key) << k;
        std::string encoded;
        ASSERT_TRUE(encode_script_string(table, read[k], &encoded, &error)) << error;
        size_t used = 0;
        // used is how many ROM bytes the string spans from its offset, end token included, so the
        // encoding must equal exactly that span.
        decode_script_string(table, rom.data(), rom.size(), dumped[k].offset, rom.size(), &used);
        EXPECT_EQ(encoded, std::string(rom.begin() + dumped[k].offset,
                                       rom.begin() + dumped[k].offset + used))
            << k;
    }
    // line is the string's header line: the fourth header, @000009, is the ninth line of the
    // script above.
    EXPECT_EQ(read[0].line, 1);
    EXPECT_EQ(read[3].line, 9);
}

TEST(Script, EncodesTheLongestValueAndNamesTheLineOfAMissingCharacter) {
    const TextTable table = table_of(TABLE);
    std::vector<ScriptString> strings;
    std::string error, bytes;
    // A leading UTF-8 byte-order mark and CRLF line ends are accepted. The offset is read in hex,
    // so @10 is 0x10, and each #n adds a pointer in the order written.
    ASSERT_TRUE(parse_script("\xEF\xBB\xBF@10 #2 #0 end=FE\r\nthe A\r\nC<$0a>\r\n", table, &strings,
                             &error))
        << error;
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].offset, 0x10u);
    EXPECT_EQ(strings[0].pointers, (std::vector<int>{2, 0}));
    ASSERT_TRUE(encode_script_string(table, strings[0], &bytes, &error)) << error;
    // 'the' becomes the single byte A0, the break between the two text lines becomes FD, <$0a>
    // becomes raw 0A, and end=FE closes the string with FE.
    EXPECT_EQ(bytes, "\xA0\x20\x41\xFD\x43\x0A\xFE");

    ASSERT_TRUE(parse_script("@0\nAB\nC\xC3\xA9\n", table, &strings, &error));
    EXPECT_FALSE(encode_script_string(table, strings[0], &bytes, &error));
    EXPECT_EQ(error, "line 3: no table entry for '\xC3\xA9'");
}

TEST(Script, RefusesWithTheLine) {
    const TextTable table = table_of(TABLE);
    const TextTable no_end = table_of("41=A\n");
    struct Case {
        const TextTable* table;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {&table, "AB\n@0\n", "line 1: text before the first string's header"},
        {&table, "@0\nA\n@10 #x\n", "line 3: '#x' is not part of a string's header"},
        {&table, "@0 end=F\n", "line 1: 'end=F' is not part"},
        {&no_end, "\n@0\nA\n", "line 2: the table has no end token"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptString> strings;
        std::string error;
        EXPECT_FALSE(parse_script(c.script, *c.table, &strings, &error)) << c.script;
        // rfind with position 0 only tests whether the error starts with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::vector<ScriptString> strings;
    std::string error, bytes;
    ASSERT_TRUE(parse_script("@0 end=none\nA\nA\n", no_end, &strings, &error)) << error;
    EXPECT_FALSE(encode_script_string(no_end, strings[0], &bytes, &error));
    // With end=none the header parses even against no_end, but two text lines need a line-break
    // entry, which that table lacks.
    EXPECT_EQ(error.rfind("line 2: a new line", 0), 0u) << error;
}

} // namespace
