/*
 * Checks the BPS patch routines from both sides. The CRC32 and the seven-bit number coding are
 * tested against known values, and apply_bps_patch is run on patches assembled byte by byte in
 * hand_patch. create_bps_patch is tested by applying what it makes and comparing the result with
 * the intended target. The hand-built patches come from the layout alone, so a fault shared by the
 * creator and the applier cannot hide in a round trip. Size tests bound how many bytes a patch may
 * take, and refusal tests check the reason in the error text and that the output vector keeps its
 * earlier contents.
 */
#include "patch/bps_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noise.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters without a terminating zero, so "BPS1" gives exactly the four magic bytes.
Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// This is 2^30 = 1073741824 bytes, a target size cap that none of these targets reaches; the last
// refusal case claims NO_LIMIT + 1 in its header to cross it.
constexpr size_t NO_LIMIT = size_t(1) << 30;

// EXPECT_TRUE records a failure with the error text but does not stop the test, so the target is
// still returned and the caller's comparison shows what was produced.
Bytes apply_ok(const Bytes& source, const Bytes& patch) {
    Bytes target;
    std::string error;
    EXPECT_TRUE(apply_bps_patch(source.data(), source.size(), patch.data(), patch.size(), NO_LIMIT,
                                &target, &error))
        << error;
    return target;
}

// A patch written by hand: header, the given action bytes, and the three CRC32s.
Bytes hand_patch(const Bytes& source, const Bytes& target, const Bytes& actions,
                 uint64_t target_size_said) {
    // The header holds the magic, the source size, the target size the patch claims and a metadata
    // length of zero. The claimed size is a parameter so that cases can claim more or less than
    // they write.
    Bytes patch = bytes_of("BPS1");
    put_bps_number(&patch, source.size());
    put_bps_number(&patch, target_size_said);
    put_bps_number(&patch, 0);
    patch.insert(patch.end(), actions.begin(), actions.end());
    // The source CRC comes first, then the target CRC, each as four bytes with the low byte first.
    for (uint32_t crc :
         {bps_crc32(source.data(), source.size()), bps_crc32(target.data(), target.size())})
        for (int i = 0; i < 4; ++i)
            patch.push_back(uint8_t(crc >> (8 * i)));
    // The patch's own CRC is taken over every byte before it, the other two CRCs included, so
    // changing any earlier byte makes it disagree.
    uint32_t own = bps_crc32(patch.data(), patch.size());
    for (int i = 0; i < 4; ++i)
        patch.push_back(uint8_t(own >> (8 * i)));
    return patch;
}

// An action's number: (length - 1) << 2 | kind, as one byte for the short lengths used here.
uint8_t action(BpsAction kind, int length) {
    // Example: length 3 puts 2 << 2 = 8 above the kind, plus 0x80, the end mark of a one-byte
    // number. Lengths up to 32 keep (length - 1) << 2 below 0x80.
    return uint8_t(0x80 | (length - 1) << 2 | kind);
}
// A relative offset of one byte: the distance << 1, bit 0 the sign.
uint8_t relative(int delta) {
    // Example: -8 gives 8 << 1 = 16 with bit 0 set, which is 0x91. Magnitudes up to 63 fit below
    // the end mark.
    return uint8_t(0x80 | (delta < 0 ? -delta : delta) << 1 | (delta < 0));
}

// 0xCBF43926 is the well-known check value of the common CRC-32 for these nine digits, and an
// empty input gives 0.
TEST(BpsPatch, ChecksumIsTheCrc32OfZip) {
    EXPECT_EQ(bps_crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(bps_crc32(nullptr, 0), 0u);
}

TEST(BpsPatch, NumbersUseSevenBitsAByteWithTheEndMarked) {
    struct Case {
        uint64_t value;
        Bytes bytes;
    };
    // The last byte carries 0x80, and each byte before it adds one to what follows, so every value
    // has one spelling. For 255, 0x7F gives 127, then 0x80 adds (0 + 1) << 7 = 128, making 255.
    // 16511 = 127 + (127 + 1) << 7 is the largest two-byte value, so 16512 needs three bytes.
    const Case cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {127, {0xFF}},
        {128, {0x00, 0x80}},
        {255, {0x7F, 0x80}},
        {16511, {0x7F, 0xFF}},
        {16512, {0x00, 0x00, 0x80}},
    };
    // Each value is written and read back, and the read must stop exactly after the last byte.
    for (const Case& c : cases) {
        Bytes written;
        put_bps_number(&written, c.value);
        EXPECT_EQ(written, c.bytes) << c.value;
        size_t at = 0;
        uint64_t read = 0;
        ASSERT_TRUE(get_bps_number(c.bytes.data(), c.bytes.size(), &at, &read)) << c.value;
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(at, c.bytes.size());
    }
    // The top of the 64-bit range must survive the round trip without the reader reporting an
    // overflow.
    Bytes largest;
    put_bps_number(&largest, UINT64_MAX);
    size_t at = 0;
    uint64_t read = 0;
    ASSERT_TRUE(get_bps_number(largest.data(), largest.size(), &at, &read));
    EXPECT_EQ(read, UINT64_MAX);

    // There are two refusals: no byte ever carries the end mark, and eleven seven-bit groups carry
    // more than 64 bits. The position is still 0 after both refusals.
    const Bytes unterminated = {0x00, 0x7F};
    const Bytes too_large(11, 0x7F);
    at = 0;
    EXPECT_FALSE(get_bps_number(unterminated.data(), unterminated.size(), &at, &read));
    EXPECT_FALSE(get_bps_number(too_large.data(), too_large.size(), &at, &read));
    EXPECT_EQ(at, 0u);
}

// Every action once, written by hand from the layout; the TargetCopy overlaps what it writes.
TEST(BpsPatch, HandWrittenPatchesApplyByTheLayout) {
    const Bytes source = bytes_of("ABCDEFGH");
    const Bytes target = bytes_of("ABCxyzxyzxyzFGHAB");
    // SourceRead 3 copies the source bytes at the output position, giving ABC, and TargetRead 3
    // takes the literals xyz. TargetCopy moves the target cursor from 0 by 3 and copies 6 bytes
    // while writing them, so xyz repeats. SourceCopy moves the source cursor from 0 to 5 for FGH,
    // leaving it at 8, and -8 brings it back to 0 for AB. 3 + 3 + 6 + 3 + 2 = 17 bytes, the
    // target's size.
    const Bytes actions = {
        action(BPS_SOURCE_READ, 3),                         // ABC
        action(BPS_TARGET_READ, 3), 'x',          'y', 'z', // xyz
        action(BPS_TARGET_COPY, 6), relative(3),            // xyzxyz from target 3, a run
        action(BPS_SOURCE_COPY, 3), relative(5),            // FGH from source 5
        action(BPS_SOURCE_COPY, 2), relative(-8),           // AB: the cursor was at 8
    };
    EXPECT_EQ(apply_ok(source, hand_patch(source, target, actions, target.size())), target);
}

TEST(BpsPatch, CreatedPatchesGiveTheModifiedFile) {
    // One source serves all cases, and each target below is a different kind of edit of it.
    const Bytes source = noise(100000, 11);
    struct Case {
        const char* what;
        Bytes target;
    };
    std::vector<Case> cases;
    cases.push_back({"unchanged", source});
    Bytes edited = source;
    // This makes 99 changes, at every 1013th byte from 5 to 99279, with 1012 unchanged bytes
    // between them.
    for (size_t i = 5; i < edited.size(); i += 1013)
        edited[i] ^= 0xA5;
    cases.push_back({"scattered bytes", edited});
    Bytes shifted = source;
    const std::string line = "An inserted line of English, longer than the Japanese.";
    // The insertion shifts everything after 50000, and the 100 bytes erased at 70000 are counted
    // in the already shifted vector.
    shifted.insert(shifted.begin() + 50000, line.begin(), line.end());
    shifted.erase(shifted.begin() + 70000, shifted.begin() + 70100);
    cases.push_back({"inserted and removed", shifted});
    // This is a rotation: the last 40000 source bytes come first, so each half is a copy from a
    // different place.
    Bytes moved(source.begin() + 60000, source.end());
    moved.insert(moved.end(), source.begin(), source.begin() + 60000);
    cases.push_back({"halves swapped", moved});
    Bytes runs = source;
    // This writes 29000 equal bytes, from 1000 up to 30000.
    std::fill(runs.begin() + 1000, runs.begin() + 30000, 0xFF);
    cases.push_back({"a long run", runs});
    Bytes longer = source;
    // Four copies of the same 20000 bytes are appended, giving 180000 bytes in all.
    for (int i = 0; i < 4; ++i)
        longer.insert(longer.end(), source.begin() + 1000, source.begin() + 21000);
    cases.push_back({"longer, repeating itself", longer});
    cases.push_back({"shorter", Bytes(source.begin(), source.begin() + 77)});
    cases.push_back({"empty", Bytes()});
    cases.push_back({"unrelated", noise(3000, 12)});
    for (const Case& c : cases) {
        Bytes patch =
            create_bps_patch(source.data(), source.size(), c.target.data(), c.target.size());
        EXPECT_EQ(apply_ok(source, patch), c.target) << c.what;
    }
    // With a null, empty source, the target can be rebuilt only from literals and copies of its
    // own earlier bytes, since any source read would pass the source's end.
    Bytes from_nothing = create_bps_patch(nullptr, 0, longer.data(), longer.size());
    EXPECT_EQ(apply_ok(Bytes(), from_nothing), longer);
}

// A delta encoder carries only what is new: moved and repeated bytes are copies.
TEST(BpsPatch, CopiesKeepPatchesSmall) {
    const Bytes source = noise(100000, 21);
    Bytes shifted = source;
    shifted.insert(shifted.begin() + 40000, 10, 'x');
    Bytes moved(source.begin() + 60000, source.end());
    moved.insert(moved.end(), source.begin(), source.begin() + 60000);
    // This makes eleven copies of the first 5000 bytes, 55000 bytes in all.
    Bytes repeated(source.begin(), source.begin() + 5000);
    for (int i = 0; i < 10; ++i)
        repeated.insert(repeated.end(), source.begin(), source.begin() + 5000);
    struct Case {
        const char* what;
        const Bytes* target;
        size_t most;
    };
    // A patch between files of about 100000 bytes has a fixed cost of 23 bytes. That is 4 magic
    // bytes, 3 bytes for each size (16512 <= 100000 < 16512 + 2^21), 1 for the metadata length and
    // 12 for the CRCs. So the unchanged case leaves at most 17 bytes for actions.
    const Case cases[] = {
        {"unchanged", &source, 40},
        {"ten bytes inserted", &shifted, 60},
        {"halves swapped", &moved, 60},
        {"a block repeated", &repeated, 60},
    };
    for (const Case& c : cases) {
        Bytes patch =
            create_bps_patch(source.data(), source.size(), c.target->data(), c.target->size());
        EXPECT_LE(patch.size(), c.most) << c.what;
        EXPECT_EQ(apply_ok(source, patch), *c.target) << c.what;
    }
}

// Past 8 MiB the source index keeps every second position or fewer: copies are still found,
// a byte or more late, and take back the bytes they missed.
TEST(BpsPatch, LargeFilesStillGetSmallPatches) {
    // The source is 9437184 bytes. 79 bytes are inverted, every 120001st from 777, and 1000 'x'
    // bytes go in at 5 MiB.
    const Bytes source = noise(size_t(9) << 20, 31);
    Bytes target = source;
    for (size_t i = 777; i < target.size(); i += 120001)
        target[i] ^= 0xFF;
    target.insert(target.begin() + (5 << 20), 1000, 'x');
    Bytes patch = create_bps_patch(source.data(), source.size(), target.data(), target.size());
    // The bound is about 0.02% of the source.
    EXPECT_LE(patch.size(), 2000u);
    EXPECT_EQ(apply_ok(source, patch), target);
}

// The wrong source has the same length, so only the source CRC can tell the two apart.
TEST(BpsPatch, AnotherSourceIsRefusedWithBothChecksums) {
    const Bytes source = bytes_of("the right source");
    const Bytes wrong = bytes_of("the wrong source");
    const Bytes target = bytes_of("the right target");
    Bytes patch = create_bps_patch(source.data(), source.size(), target.data(), target.size());
    Bytes out = bytes_of("kept");
    std::string error;
    EXPECT_FALSE(apply_bps_patch(wrong.data(), wrong.size(), patch.data(), patch.size(), NO_LIMIT,
                                 &out, &error));
    // Each buffer holds eight upper-case hex digits and the terminator. The error must name both
    // the CRC the patch expects and the one the given source has.
    char expected_crc[9], actual_crc[9];
    snprintf(expected_crc, sizeof expected_crc, "%08X", bps_crc32(source.data(), source.size()));
    snprintf(actual_crc, sizeof actual_crc, "%08X", bps_crc32(wrong.data(), wrong.size()));
    EXPECT_NE(error.find(expected_crc), std::string::npos) << error;
    EXPECT_NE(error.find(actual_crc), std::string::npos) << error;
    // A refused apply leaves the output vector as it was.
    EXPECT_EQ(out, bytes_of("kept"));
}

TEST(BpsPatch, DamagedPatchesAreRefusedAndNothingIsWritten) {
    const Bytes source = bytes_of("ABCDEFGH");
    const Bytes target = bytes_of("ABCxyz");
    // The good patch is SourceRead 3 and TargetRead xyz: 7 header bytes + 5 action bytes + 12 CRC
    // bytes = 24 bytes.
    const Bytes good = hand_patch(
        source, target, {action(BPS_SOURCE_READ, 3), action(BPS_TARGET_READ, 3), 'x', 'y', 'z'}, 6);
    Bytes flipped = good;
    // Index 9 is 'x'. The 4 magic bytes come first, then one byte each for 8, 6 and 0 at 4 to 6,
    // and the two action numbers at 7 and 8. The flip changes a literal, which the patch's own CRC
    // reveals.
    flipped[9] ^= 1;
    struct Case {
        const char* what;
        Bytes patch;
        const char* says;
    };
    // Each case breaks one rule. Ten bytes cannot hold the header and the 12 CRC bytes. Reads and
    // copies are checked against both sizes: SourceRead 10 on an 8-byte source, and SourceCopy 4
    // from 6 ending at 10. A TargetCopy from 0 at output 0 would read a byte not yet written.
    // TargetRead 6 has one literal before the CRCs. A lone 0x00 has no end mark and runs into the
    // footer. The ABCxyZ case claims a CRC that the real output ABCxyz lacks.
    const Case cases[] = {
        {"empty", {}, "\"BPS1\""},
        {"wrong magic", bytes_of("BPS2xxxxxxxxxxxxxxxx"), "\"BPS1\""},
        {"cut short", Bytes(good.begin(), good.begin() + 10), "cut short"},
        {"cut inside", Bytes(good.begin(), good.end() - 1), "damaged"},
        {"a byte changed", flipped, "damaged"},
        {"writes past the target", hand_patch(source, target, {action(BPS_SOURCE_READ, 7)}, 6),
         "writes past"},
        {"reads past the source",
         hand_patch(source, Bytes(10, 0), {action(BPS_SOURCE_READ, 10)}, 10), "past the source"},
        {"copies before the source's start",
         hand_patch(source, target, {action(BPS_SOURCE_COPY, 2), relative(-1)}, 6),
         "before the start"},
        {"copies past the source's end",
         hand_patch(source, target, {action(BPS_SOURCE_COPY, 4), relative(6)}, 6),
         "past the source"},
        {"copies target bytes not yet written",
         hand_patch(source, target, {action(BPS_TARGET_COPY, 2), relative(0)}, 6), "not yet"},
        {"carries more than it holds",
         hand_patch(source, target, {action(BPS_TARGET_READ, 6), 'x'}, 6), "more bytes"},
        {"ends before the target does", hand_patch(source, target, {action(BPS_SOURCE_READ, 3)}, 6),
         "ends after 3"},
        {"a number cut at the footer", hand_patch(source, target, {0x00}, 6), "damaged"},
        {"the wrong target checksum",
         hand_patch(source, bytes_of("ABCxyZ"),
                    {action(BPS_SOURCE_READ, 3), action(BPS_TARGET_READ, 3), 'x', 'y', 'z'}, 6),
         "the patch expects"},
        {"larger than allowed", hand_patch(source, target, {}, NO_LIMIT + 1), "allowed"},
    };
    // Every case must fail, give its reason in the text and leave "kept" untouched.
    for (const Case& c : cases) {
        Bytes out = bytes_of("kept");
        std::string error;
        EXPECT_FALSE(apply_bps_patch(source.data(), source.size(), c.patch.data(), c.patch.size(),
                                     NO_LIMIT, &out, &error))
            << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out, bytes_of("kept")) << c.what;
    }
    // The unbroken patch applies, so each refusal comes from its damage alone.
    EXPECT_EQ(apply_ok(source, good), target) << "the patch the damaged ones come from";
}

} // namespace
