// vandrel-tool's pointers, patch and apply run as a user runs them, on files made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patch/bps_patch.h"
#include "tests/cli/tool_run.h"
#include "tests/unit/noise.h"

namespace {

namespace fs = std::filesystem;

// One folder per test process, made on the first call and shared by every test here. Files written
// by one test, such as the pointer image and the patch files, stay in place for the others.
const std::string& tool_dir() {
    static TempFolder made("vandrel-patch");
    return made.dir;
}

// Runs vandrel-tool with these arguments inside the shared folder and returns its exit status with
// what it wrote to stdout and stderr.
ToolRun run_tool(const std::vector<std::string>& args) {
    return run_tool_in(tool_dir(), args);
}

// Creates or truncates the file. The stream's state is not checked, so a failed write shows only
// when the tool later reads the file.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- pointers ----

// A LoROM image behind a copier header, with 3-byte pointers to 0x12345 in both bank mirrors
// and a 2-byte one, at odd places.
struct PointerImage {
    std::string path;
    // Builds 512 header bytes plus 0x40000 image bytes of noise, then plants each pointer at an
    // image offset, which is 512 bytes further into the file. The bytes 45 A3 02 read
    // little-endian as $02:A345, which LoROM maps to image offset 2 * 0x8000 + (0xA345 - 0x8000) =
    // 0x12345. Bank $82 mirrors bank $02.
    PointerImage() {
        path = tool_dir() + "/pointers.smc";
        std::vector<uint8_t> bytes = noise(512 + 0x40000, 41);
        auto plant = [&](size_t at, std::vector<uint8_t> pointer) {
            std::copy(pointer.begin(), pointer.end(), bytes.begin() + 512 + at);
        };
        plant(0x0C11, {0x45, 0xA3, 0x02});
        plant(0x2001, {0x45, 0xA3, 0x82});
        // 0x3FFFD + 3 = 0x40000, so this pointer ends exactly at the end of the file, and the
        // search must reach the last possible place.
        plant(0x3FFFD, {0x45, 0xA3, 0x02}); // the image's last three bytes
        write_file(path, bytes);
    }
};

// Built once on first use, and the file stays in the shared folder for all the pointer tests.
const PointerImage& pointer_image() {
    static PointerImage made;
    return made;
}

TEST(ToolPointers, ListsEachPlaceWithItsBytesAndAddress) {
    // 0x12545 is the file offset of image offset 0x12345 once the 512-byte header is counted.
    // Places are reported as file offsets too, so 0x0C11 is printed as 000E11.
    ToolRun run = run_tool({"pointers", pointer_image().path, "0x12545", "--map", "snes-lorom"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000E11: 45 A3 02  $02:A345\n"
                       "002201: 45 A3 82  $82:A345\n"
                       "0401FD: 45 A3 02  $02:A345\n");
    // With no --header given, the header is detected and skipped, with a notice on stderr while
    // stdout keeps only the list.
    EXPECT_EQ(run.err, "vandrel-tool: " + pointer_image().path +
                           ": skipping a 512-byte copier header (--header 0 reads the file "
                           "from its start)\n");
}

TEST(ToolPointers, WidthEndianHeaderAndBaseOptions) {
    const std::string& rom = pointer_image().path;
    // With 2-byte pointers only the in-bank part A345 is sought, so the noise adds chance matches.
    // substr(6) skips the six-digit offset, so every line must show the same bytes and address.
    ToolRun narrow = run_tool({"pointers", rom, "0x12545", "--map=snes-lorom", "--width", "2"});
    EXPECT_EQ(narrow.status, 0);
    // Two bytes match by chance too: every line holds them, the planted places among them.
    for (const std::string& line : lines_of(narrow.out))
        EXPECT_EQ(line.substr(6), ": 45 A3  $A345") << line;
    // The three planted places must still appear among the chance ones.
    for (const char* place : {"000E11:", "002201:", "0401FD:"})
        EXPECT_NE(narrow.out.find(place), std::string::npos) << place;

    // With --header 0 the file is mapped from its first byte, so the target is given as 0x12345.
    // The places print at the same offsets because they are file offsets in both runs.
    ToolRun unheadered =
        run_tool({"pointers", rom, "0x12345", "--map", "snes-lorom", "--header", "0"});
    EXPECT_EQ(unheadered.status, 0) << unheadered.err;
    EXPECT_EQ(unheadered.out, "000E11: 45 A3 02  $02:A345\n"
                              "002201: 45 A3 82  $82:A345\n"
                              "0401FD: 45 A3 02  $02:A345\n");
    EXPECT_EQ(unheadered.err, "") << "no header is skipped";

    // Linear with a base, big-endian: 0x0E11 + 0x02000000 stored as 02 00 0E 11 somewhere.
    std::vector<uint8_t> bytes(0x100, 0xEE);
    // Offset 0x42 plus the base 0x02000000 gives the address 0x02000042, written here big-endian
    // at the odd offset 0x81. The 0xEE filler cannot match, so this must be the only line.
    const uint8_t big[] = {0x02, 0x00, 0x00, 0x42};
    std::memcpy(bytes.data() + 0x81, big, 4);
    const std::string linear = tool_dir() + "/linear.bin";
    write_file(linear, bytes);
    ToolRun based =
        run_tool({"pointers", linear, "0x42", "--base", "0x02000000", "--endian", "big"});
    EXPECT_EQ(based.status, 0) << based.err;
    EXPECT_EQ(based.out, "000081: 02 00 00 42  $02000042\n");
}

TEST(ToolPointers, NoPlaceOrNoAddressIsAProblemWithTheInput) {
    const std::string& rom = pointer_image().path;
    // Under HiROM, offset 0x30000 is $C3:0000, with the mirror $43:0000. The message lists both
    // forms sought. Finding nothing is exit status 1, an input problem rather than a usage error.
    ToolRun none = run_tool({"pointers", rom, "0x30000", "--map", "snes-hirom", "--header", "0"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "vandrel-tool: " + rom +
                            ": no pointer to offset 0x30000 ($C3:0000, $43:0000) as 3-byte "
                            "little-endian pointers\n");

    // With the header skipped, file offset 0x100 falls inside the 512 header bytes, which no CPU
    // address reaches.
    ToolRun header = run_tool({"pointers", rom, "0x100", "--map", "snes-lorom"});
    EXPECT_EQ(header.status, 1);
    EXPECT_NE(header.err.find("offset 0x100 is not seen by the CPU under snes-lorom (it lies in "
                              "the header)"),
              std::string::npos)
        << header.err;

    // 0x40200 = 512 + 0x40000 is the file's size, one past its last byte.
    ToolRun past = run_tool({"pointers", rom, "0x40200"});
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("past the end"), std::string::npos) << past.err;
}

TEST(ToolPointers, WrongOptionsAreUsageErrors) {
    const std::string& rom = pointer_image().path;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case must exit with status 2, print nothing on stdout and name its problem on stderr.
    // For '0x1g' only the word OFFSET is checked.
    const Case cases[] = {
        {{"pointers", rom, "1", "--map", "psx"},
         "--map must be one of linear|nes|snes-lorom|snes-hirom|gb|gba|genesis, not 'psx'"},
        {{"pointers", rom, "1", "--width", "5"}, "--width must be 2, 3 or 4, not '5'"},
        {{"pointers", rom, "1", "--endian", "middle"},
         "--endian must be little or big, not 'middle'"},
        {{"pointers", rom, "1", "--map", "nes", "--base", "0x8000"}, "--base is for --map linear"},
        {{"pointers", rom, "0x1g"}, "OFFSET"},
        {{"pointers", rom}, "missing OFFSET"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// ---- patch and apply ----

struct PatchFiles {
    std::string original, modified, other;
    // original is 70000 noise bytes. modified zeroes bytes 100 to 299, inserts the 37-byte
    // sentence at 40000 and is cut back to 69000 bytes, so a patch must cover overwritten,
    // inserted, shifted and removed data. other is modified with one bit of byte 5 flipped.
    PatchFiles() {
        original = tool_dir() + "/original.bin";
        modified = tool_dir() + "/modified.bin";
        other = tool_dir() + "/other.bin";
        std::vector<uint8_t> bytes = noise(70000, 51);
        write_file(original, bytes);
        std::fill(bytes.begin() + 100, bytes.begin() + 300, 0);
        const std::string text = "The princess waits in the east tower.";
        bytes.insert(bytes.begin() + 40000, text.begin(), text.end());
        bytes.resize(69000);
        write_file(modified, bytes);
        bytes[5] ^= 1;
        write_file(other, bytes);
    }
};

const PatchFiles& patch_files() {
    static PatchFiles made;
    return made;
}

TEST(ToolPatch, BothKindsGiveTheModifiedFileBack) {
    const PatchFiles& f = patch_files();
    // The upper-case .BPS name must still yield a BPS patch. kind comes from the lower-case "ips"
    // only to build the expected message.
    for (const char* name : {"/made.ips", "/made.BPS"}) {
        const std::string patch = tool_dir() + name, out = tool_dir() + "/applied.bin";
        ToolRun made = run_tool({"patch", f.original, f.modified, "-o", patch});
        EXPECT_EQ(made.status, 0) << made.err;
        const size_t size = read_file(patch).size();
        const std::string kind = std::string(name).find("ips") != std::string::npos ? "IPS" : "BPS";
        // The size reported must match the patch file as written.
        EXPECT_EQ(made.out, patch + ": " + kind + " patch, " + std::to_string(size) + " bytes\n");
        ToolRun applied = run_tool({"apply", f.original, patch, "-o", out});
        EXPECT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(applied.out, out + ": 69000 bytes\n");
        // The applied result must equal modified byte for byte, for IPS and BPS alike.
        EXPECT_EQ(read_file(out), read_file(f.modified)) << name;
    }
}

TEST(ToolPatch, ABpsPatchForAnotherFileIsRefusedAndOutKeepsItsContents) {
    const PatchFiles& f = patch_files();
    const std::string patch = tool_dir() + "/refuse.bps", out = tool_dir() + "/kept.bin";
    // The BPS patch records the size and CRC32 of original, so applying it to other, which has
    // 69000 bytes, must be refused.
    ASSERT_EQ(run_tool({"patch", f.original, f.modified, "-o", patch}).status, 0);
    // out is given known contents first, so the last check shows that a refused apply leaves an
    // existing output alone.
    write_file(out, {'o', 'l', 'd'});
    ToolRun run = run_tool({"apply", f.other, patch, "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    char expected[16], actual[16];
    const std::vector<uint8_t> a = read_file(f.original), b = read_file(f.other);
    // %08X gives eight upper-case hex digits, the form the expected message uses. bps_crc32
    // supplies the checksums the tool reports.
    std::snprintf(expected, sizeof expected, "%08X", bps_crc32(a.data(), a.size()));
    std::snprintf(actual, sizeof actual, "%08X", bps_crc32(b.data(), b.size()));
    EXPECT_EQ(run.err, "vandrel-tool: " + patch +
                           ": the patch was made for another file: it expects 70000 bytes with "
                           "CRC32 " +
                           expected + ", the file given has 69000 bytes with CRC32 " + actual +
                           "\n");
    EXPECT_EQ(read_file(out), std::vector<uint8_t>({'o', 'l', 'd'}));
}

TEST(ToolPatch, ProblemsAreReportedAndNothingIsWritten) {
    const PatchFiles& f = patch_files();
    const std::string junk = tool_dir() + "/junk.ips", out = tool_dir() + "/never.bin";
    // "PATCH" is followed by a record for offset 00 00 01 with size 00 09, but only one data byte
    // follows. The record starting at byte 5 is therefore cut short.
    write_file(junk, {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 9, 'x'});
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 1 marks a problem with the files and status 2 a usage error. In no case may never.bin
    // appear.
    const Case cases[] = {
        {{"apply", f.original, junk, "-o", out}, 1, "ends inside the record at byte 0x5"},
        {{"apply", f.original, f.modified, "-o", out}, 1, "neither an IPS patch"},
        {{"apply", f.original, tool_dir() + "/missing.bps", "-o", out}, 1, "missing.bps"},
        {{"apply", f.original, junk}, 2, "missing -o OUT"},
        {{"patch", f.original, f.modified, "-o", tool_dir() + "/made.ups"},
         2,
         "must end in .ips or .bps"},
        {{"patch", f.original, f.modified}, 2, "missing -o FILE"},
        {{"patch", f.original, f.modified, "-o", f.original + ".ips", "--deinterleave"},
         2,
         "unknown option '--deinterleave'"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.says << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.says;
    }
}

TEST(ToolPatch, TheInputsAreNeverTheOutput) {
    const PatchFiles& f = patch_files();
    const std::string copy = tool_dir() + "/copy.ips";
    write_file(copy, read_file(f.original));
    const std::vector<uint8_t> before = read_file(copy);
    // Naming the same file as input and output is a usage error for both patch and apply. It is
    // refused before anything is written, as the unchanged bytes show.
    ToolRun patch = run_tool({"patch", copy, f.modified, "-o", copy});
    EXPECT_EQ(patch.status, 2);
    ToolRun apply = run_tool({"apply", f.original, copy, "-o", copy});
    EXPECT_EQ(apply.status, 2);
    EXPECT_EQ(read_file(copy), before);
}

TEST(ToolPatch, IpsStopsAt16MiB) {
    const std::string big = tool_dir() + "/big.bin", bigger = tool_dir() + "/bigger.bin";
    // IPS record offsets take three bytes, so the last reachable offset is 0xFFFFFF. The one byte
    // changed, at 0x1000002, lies beyond it.
    std::vector<uint8_t> bytes((16 << 20) + 8, 0);
    write_file(big, bytes);
    bytes[(16 << 20) + 2] = 1;
    write_file(bigger, bytes);
    const std::string patch = tool_dir() + "/big.ips";
    ToolRun run = run_tool({"patch", big, bigger, "-o", patch});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("past the 16 MiB an IPS patch reaches: write a .bps patch"),
              std::string::npos)
        << run.err;
    // The failed run must leave no partial patch behind, while a BPS patch of the same pair
    // succeeds.
    EXPECT_FALSE(fs::exists(patch));
    EXPECT_EQ(run_tool({"patch", big, bigger, "-o", tool_dir() + "/big.bps"}).status, 0);
}

} // namespace
