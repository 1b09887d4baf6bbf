/*
 * Checks how a patch kind is chosen: from the file name's extension when writing, and from the
 * leading bytes when reading. It also checks the display name of a kind. Each case table pairs an
 * input with the expected PatchKind and prints the input when it fails.
 */
#include "patch/patch_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PatchKind, TheNameSaysWhichKindToWrite) {
    struct Case {
        const char* path;
        PatchKind kind;
    };
    // Case does not matter, and only the last extension counts. A name that is nothing but the
    // extension, even inside a directory, is unknown, and so is a name with another extension
    // after it.
    const Case cases[] = {
        {"game.ips", PATCH_IPS},   {"dir/Game.IPS", PATCH_IPS}, {"a.b.bps", PATCH_BPS},
        {"out/tr.Bps", PATCH_BPS}, {"game.ups", PATCH_UNKNOWN}, {"ips", PATCH_UNKNOWN},
        {".ips", PATCH_UNKNOWN},   {"dir/.bps", PATCH_UNKNOWN}, {"game.ips.txt", PATCH_UNKNOWN},
        {"game", PATCH_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patch_kind_of_name(c.path), c.kind) << c.path;
}

TEST(PatchKind, TheFirstBytesSayWhichKindToRead) {
    struct Case {
        std::string bytes;
        PatchKind kind;
    };
    // As the cases show, "PATCH" alone is enough for IPS. A shorter prefix, lower-case letters,
    // "BPS2" or empty input all give unknown.
    const Case cases[] = {
        {"PATCHEOF", PATCH_IPS},  {"PATCH", PATCH_IPS},    {"BPS1\x80", PATCH_BPS},
        {"PATC", PATCH_UNKNOWN},  {"BPS2", PATCH_UNKNOWN}, {"", PATCH_UNKNOWN},
        {"patch", PATCH_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            patch_kind_of_bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
            c.kind)
            << c.bytes;
    EXPECT_STREQ(patch_kind_name(PATCH_BPS), "BPS");
    EXPECT_STREQ(patch_kind_name(PATCH_UNKNOWN), "");
}

} // namespace
