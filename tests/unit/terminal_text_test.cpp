/*
 * Checks escape_for_terminal, which rewrites control bytes and bytes outside well-formed UTF-8 as
 * four-character \xHH escapes with upper-case hex. Printable ASCII, backslashes and well-formed
 * UTF-8 pass unchanged. Truncated, overlong, surrogate and above-U+10FFFF sequences are escaped
 * byte by byte, and so are lone high bytes such as code page 437 letters. C1 controls are escaped
 * even when correctly encoded in UTF-8.
 */
#include "fileio/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeForTerminal, ControlBytesAreShownAndTextPasses) {
    struct Case {
        const char* name;
        std::string text, shown;
    };
    const Case cases[] = {
        // name                      text                                 shown
        {"plain", "roms/Zelda (J).smc", "roms/Zelda (J).smc"},
        {"empty", "", ""},
        {"escape sequence", "\x1B]0;owned\x07.bin", "\\x1B]0;owned\\x07.bin"},
        {"clear screen", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"newline and tab", "two\nlines\t", "two\\x0Alines\\x09"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"backslash stays", "C:\\roms\\x41", "C:\\roms\\x41"},
        {"UTF-8 letters", "caf\xC3\xA9 \xE3\x83\x89\xE3\x83\xA9 \xF0\x9F\x8E\xAE",
         "caf\xC3\xA9 \xE3\x83\x89\xE3\x83\xA9 \xF0\x9F\x8E\xAE"},
        {"first character past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
        {"C1 CSI spelt in UTF-8", "a\xC2\x9B[2J", "a\\xC2\\x9B[2J"},
        {"lone 8-bit CSI", "a\x9B[2J", "a\\x9B[2J"},
        {"code page 437 letters", "\x8E\x99\x9A.bin", "\\x8E\\x99\\x9A.bin"},
        {"cut-off character at the end", "ab\xE3\x83", "ab\\xE3\\x83"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escape_for_terminal(c.text), c.shown) << c.name;
}

// Whatever goes in, nothing that a terminal obeys comes out.
TEST(EscapeForTerminal, NoControlByteSurvivesAnyByte) {
    // Each first byte is paired with second bytes chosen to start, continue or break a UTF-8
    // sequence, along with NUL, ESC and the 8-bit CSI. The trailing '!' follows any sequence left
    // open.
    for (int first = 0; first < 256; first++) {
        for (int second : {0x00, 0x1B, 0x41, 0x80, 0x9B, 0xBF, 0xC2}) {
            const std::string text = {char(first), char(second), '!'};
            const std::string shown = escape_for_terminal(text);
            for (size_t i = 0; i < shown.size(); i++) {
                const unsigned char byte = shown[i];
                ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << first << " " << second;
                // A raw 0xC2 in the output may only start a character from U+00A0 up, never a
                // UTF-8-encoded C1 control.
                if (byte == 0xC2 && i + 1 < shown.size()) {
                    ASSERT_GE((unsigned char)shown[i + 1], 0xA0) << first << " " << second;
                }
            }
        }
    }
}

} // namespace
