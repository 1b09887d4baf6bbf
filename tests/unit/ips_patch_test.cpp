/*
 * Checks IPS patch creation and application. A patch is "PATCH", then records, then "EOF" with an
 * optional three-byte size to cut the result to. A record is a three-byte big-endian offset and a
 * two-byte length followed by that many bytes; length 0 instead marks a run, made of a two-byte
 * count and one byte to repeat. The tests run round trips over many kinds of edit, compare created
 * patches byte for byte with that layout, probe the 16 MiB reach and the offset that spells EOF,
 * and feed in damaged patches.
 */
#include "patch/ips_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noise.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies only the characters; no terminating null is added.
Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Uses EXPECT rather than ASSERT. On failure the error text is reported and whatever patch was
// produced is still returned, so the caller's comparison also runs.
Bytes create_ok(const Bytes& original, const Bytes& modified) {
    Bytes patch;
    std::string error;
    EXPECT_TRUE(create_ips_patch(original.data(), original.size(), modified.data(), modified.size(),
                                 &patch, &error))
        << error;
    return patch;
}

Bytes apply_ok(const Bytes& source, const Bytes& patch) {
    Bytes target;
    std::string error;
    EXPECT_TRUE(
        apply_ips_patch(source.data(), source.size(), patch.data(), patch.size(), &target, &error))
        << error;
    return target;
}

// The offsets of a patch's records, read by the published layout up to "EOF".
std::vector<uint32_t> record_offsets(const Bytes& patch) {
    std::vector<uint32_t> offsets;
    // Skips the five-byte "PATCH" header.
    size_t at = 5;
    // Stops at "EOF", or when fewer than five bytes remain for a record header.
    while (at + 5 <= patch.size() &&
           !(patch[at] == 'E' && patch[at + 1] == 'O' && patch[at + 2] == 'F')) {
        offsets.push_back(uint32_t(patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2]));
        size_t length = patch[at + 3] << 8 | patch[at + 4];
        // A run record's body is always three bytes, the count and the value. For example, run
        // header 00 00 0A 00 00 followed by 00 1E 55 advances by 8.
        at += 5 + (length ? length : 3);
    }
    return offsets;
}

// Changes of every kind: scattered bytes, a run, text, growth and shrinking.
TEST(IpsPatch, CreatedPatchesGiveTheModifiedFile) {
    const Bytes original = noise(70000, 1);
    struct Case {
        const char* what;
        Bytes modified;
    };
    std::vector<Case> cases;
    cases.push_back({"unchanged", original});
    Bytes scattered = original;
    for (size_t i = 7; i < scattered.size(); i += 997)
        scattered[i] ^= 0x5A;
    cases.push_back({"scattered bytes", scattered});
    Bytes runs = original;
    // 0x10032 bytes exceed 0xFFFF, the most that one record length or run count can hold, so the
    // writer must split the run.
    std::fill(runs.begin() + 100, runs.begin() + 100 + 0x10032, 0); // longer than one record
    std::fill(runs.begin() + 66000, runs.begin() + 66016, 'x');
    cases.push_back({"long runs", runs});
    Bytes text = original;
    const std::string line = "The princess waits in the east tower.";
    for (size_t at = 3000; at < 60000; at += 5000)
        std::copy(line.begin(), line.end(), text.begin() + at);
    cases.push_back({"text", text});
    Bytes longer = scattered;
    Bytes tail = noise(5000, 2);
    longer.insert(longer.end(), tail.begin(), tail.end());
    longer.insert(longer.end(), 300, 0); // zeros past the end are written too
    cases.push_back({"longer", longer});
    // Shorter and empty targets both need the cut size after "EOF".
    cases.push_back({"shorter", Bytes(scattered.begin(), scattered.begin() + 1234)});
    cases.push_back({"empty", Bytes()});
    cases.push_back({"completely different", noise(70000, 3)});
    for (const Case& c : cases)
        EXPECT_EQ(apply_ok(original, create_ok(original, c.modified)), c.modified) << c.what;
    // With an empty original, every byte of the target has to be written.
    EXPECT_EQ(apply_ok(Bytes(), create_ok(Bytes(), text)), text) << "from an empty file";
}

// The published layout, record by record, checks each choice the writer makes.
TEST(IpsPatch, RunsAreWrittenWhereTheySaveBytes) {
    const Bytes original(200, 0);
    Bytes modified = original;
    modified[3] = 'A';
    // Thirty equal bytes cost 8 bytes as a run against 35 as plain bytes.
    std::fill(modified.begin() + 10, modified.begin() + 40, 0x55);  // a stretch that is one run
    std::fill(modified.begin() + 50, modified.begin() + 55, 0x66);  // too short for a run
    // As one record, "abcd", twenty 'x' and "efgh" take 33 bytes; split, they take 9 + 8 + 9 = 26.
    // Kept in one record, a run of n between text costs n bytes, while splitting costs 13 extra,
    // so splitting saves from n = 14.
    std::copy_n("abcd", 4, modified.begin() + 100);                 // a run between text:
    std::fill(modified.begin() + 104, modified.begin() + 124, 'x'); //   pays from 14 bytes
    std::copy_n("efgh", 4, modified.begin() + 124);
    // "ij", ten 'y' and "kl" take 19 bytes as one record but 7 + 8 + 7 = 22 when split.
    std::copy_n("ij", 2, modified.begin() + 140);                   // a run of 10 between
    std::fill(modified.begin() + 142, modified.begin() + 152, 'y'); //   text does not
    std::copy_n("kl", 2, modified.begin() + 152);
    // 1, four zeros and 2 make one 11-byte record, against 6 + 6 = 12 as two records.
    modified[160] = 1, modified[165] = 2; // four equal bytes between: one record
    // With five zeros between, one record and two records both take 12 bytes, and the writer keeps
    // two.
    modified[180] = 3, modified[186] = 4; // five: two records
    Bytes expected = bytes_of("PATCH");
    auto record = [&](int offset, const std::string& data) {
        Bytes head = {uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset),
                      uint8_t(data.size() >> 8), uint8_t(data.size())};
        expected.insert(expected.end(), head.begin(), head.end());
        expected.insert(expected.end(), data.begin(), data.end());
    };
    // A run record is the offset, a zero length, a two-byte big-endian count, then the byte.
    auto run = [&](int offset, int count, uint8_t byte) {
        Bytes head = {uint8_t(offset >> 16),
                      uint8_t(offset >> 8),
                      uint8_t(offset),
                      0,
                      0,
                      uint8_t(count >> 8),
                      uint8_t(count),
                      byte};
        expected.insert(expected.end(), head.begin(), head.end());
    };
    record(3, "A");
    run(10, 30, 0x55);
    run(50, 5, 0x66);
    record(100, "abcd");
    run(104, 20, 'x');
    record(124, "efgh");
    record(140, "ijyyyyyyyyyykl");
    record(160, std::string("\x01\0\0\0\0\x02", 6));
    record(180, "\x03");
    record(186, "\x04");
    Bytes eof = bytes_of("EOF");
    expected.insert(expected.end(), eof.begin(), eof.end());
    EXPECT_EQ(create_ok(original, modified), expected);
}

TEST(IpsPatch, AShorterFileEndsThePatchWithItsSize) {
    const Bytes original = bytes_of("0123456789");
    // Going from "0123456789" to "0x23", only byte 1 differs, so one record writes 'x' at offset
    // 1. The size 4 after "EOF" cuts the rest.
    const Bytes expected = {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 'x', 'E', 'O', 'F', 0, 0, 4};
    EXPECT_EQ(create_ok(original, bytes_of("0x23")), expected);
}

// A record at 0x454F46 would read as the end: the writer starts one byte earlier, for plain
// bytes and for a run alike.
TEST(IpsPatch, NoRecordStartsWhereItsOffsetReadsAsEof) {
    const Bytes original(IPS_EOF_OFFSET + 100, 0x20);
    Bytes single = original, run = original;
    single[IPS_EOF_OFFSET] = 'Q';
    std::fill(run.begin() + IPS_EOF_OFFSET, run.begin() + IPS_EOF_OFFSET + 40, 'R');
    for (const Bytes* modified : {&single, &run}) {
        Bytes patch = create_ok(original, *modified);
        std::vector<uint32_t> offsets = record_offsets(patch);
        // A record starting at IPS_EOF_OFFSET would make record_offsets stop early. The empty
        // check and the first-offset check catch that, which the loop below alone would not.
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets[0], IPS_EOF_OFFSET - 1);
        for (uint32_t offset : offsets)
            EXPECT_NE(offset, IPS_EOF_OFFSET);
        EXPECT_EQ(apply_ok(original, patch), *modified);
    }
}

TEST(IpsPatch, ChangesAt16MiBAndPastAreRefused) {
    // IPS_REACH is 0x1000000, as the offset named in the error below shows. Offsets up to
    // IPS_REACH - 1 fit the three offset bytes.
    Bytes original(IPS_REACH + 16, 0);
    Bytes modified = original;
    modified[IPS_REACH - 1] = 1; // the last byte an IPS record reaches
    EXPECT_EQ(apply_ok(original, create_ok(original, modified)), modified);

    std::string error;
    // Preset contents show that a refused patch leaves the output untouched.
    Bytes patch = {'k', 'e', 'p', 't'};
    modified[IPS_REACH + 3] = 2;
    EXPECT_FALSE(create_ips_patch(original.data(), original.size(), modified.data(),
                                  modified.size(), &patch, &error));
    EXPECT_NE(error.find("0x1000003"), std::string::npos) << error;
    EXPECT_NE(error.find(".bps"), std::string::npos) << error;
    EXPECT_EQ(patch, bytes_of("kept"));

    // Both images are all zeros, so the only change is the cut to IPS_REACH bytes. That size is
    // one above the largest value three bytes can hold.
    Bytes longer(IPS_REACH + 100, 0), cut(IPS_REACH, 0);
    error.clear();
    EXPECT_FALSE(
        create_ips_patch(longer.data(), longer.size(), cut.data(), cut.size(), &patch, &error))
        << "a cut size of 16 MiB takes four bytes";
    EXPECT_FALSE(error.empty());
}

// Written by hand from the layout: a record, a run, a record past the end, then a cut.
TEST(IpsPatch, HandWrittenPatchesApplyByTheLayout) {
    const Bytes source = bytes_of("0123456789");
    // "abc" replaces "234". The run of four 'Z' at 8 extends the ten bytes to 12, and 'q' at 14
    // leaves bytes 12 and 13 as zero, 15 bytes in all.
    const Bytes grow = {'P', 'A', 'T', 'C', 'H', 0,   0, 2,   0, 3, 'a', 'b', 'c', // 3 bytes at 2
                        0,   0,   8,   0,   0,   0,   4, 'Z',                      // 4 x 'Z' at 8
                        0,   0,   14,  0,   1,   'q',                              // 'q' at 14
                        'E', 'O', 'F'};
    EXPECT_EQ(apply_ok(source, grow), bytes_of(std::string("01abc567ZZZZ\0\0q", 15)));
    const Bytes cut = {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, '!', 'E', 'O', 'F', 0, 0, 4};
    EXPECT_EQ(apply_ok(source, cut), bytes_of("0!23"));
}

TEST(IpsPatch, DamagedPatchesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        Bytes patch;
        const char* says;
    };
    // Each case must fail, say in the error text what is wrong, and leave the target as it was.
    // "0x5" is the offset where the cut record header begins, and a size of 11 would lengthen the
    // ten-byte source.
    const Case cases[] = {
        {"empty", {}, "\"PATCH\""},
        {"wrong header",
         bytes_of("PATCX"
                  "EOF"),
         "\"PATCH\""},
        {"no EOF", bytes_of("PATCH"), "without \"EOF\""},
        {"record header cut", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0}, "0x5"},
        {"record data cut",
         {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 5, 'a', 'b'},
         "5 bytes announced"},
        {"run cut", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 0, 0, 4}, "run record"},
        {"records then no EOF", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 'a'}, "without \"EOF\""},
        {"bytes after EOF", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0, 0}, "2 bytes after"},
        {"cut past the end", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0, 0, 11}, "cuts"},
    };
    const Bytes source = bytes_of("0123456789");
    for (const Case& c : cases) {
        Bytes target = bytes_of("kept");
        std::string error;
        EXPECT_FALSE(apply_ips_patch(source.data(), source.size(), c.patch.data(), c.patch.size(),
                                     &target, &error))
            << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(target, bytes_of("kept")) << c.what;
    }
}

} // namespace
