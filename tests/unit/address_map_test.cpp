/*
 * Tests the mapping between file offsets in a ROM image and the CPU addresses at which each kind
 * of address map shows them. Each test builds an AddressMap with make_address_map, either from a
 * synthetic iNES image or from a file size alone, and checks it against tables of cases. The
 * round-trip test ties the two directions together: every address cpu_addresses gives for an
 * offset must lead back to that offset through file_offset_of. A header of -1 lets
 * make_address_map choose the header size, and a nonnegative header is taken as given.
 */
#include "pointers/address_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An iNES file: 16-byte header naming prg_banks of 16 KiB, then the PRG ROM and 8 KiB of CHR.
std::vector<uint8_t> ines_file(int prg_banks) {
    // For 4 banks this is 16 + 0x10000 + 0x2000 = 0x12010 bytes, all zero until the header bytes
    // are set below.
    std::vector<uint8_t> file(16 + prg_banks * 0x4000 + 0x2000, 0);
    std::memcpy(file.data(), "NES\x1A", 4);
    // Byte 4 holds the PRG bank count, and byte 5 the count of 8 KiB CHR banks; here that is one,
    // matching the 0x2000 bytes appended.
    file[4] = uint8_t(prg_banks);
    file[5] = 1;
    return file;
}

// Builds a map for a file of file_size bytes from a buffer of only 16 zero bytes, so only the
// size, header and base shape the map; NES maps are built from ines_file instead.
AddressMap map_of(AddressMapKind kind, size_t file_size, long header = -1, uint32_t base = 0) {
    std::vector<uint8_t> file(16, 0);
    return make_address_map(kind, file.data(), file_size, header, base);
}

std::vector<uint32_t> addresses_of(const AddressMap& map, uint32_t offset) {
    // cpu_addresses fills at most MAX_MIRRORS slots and returns how many it filled; a count of 0
    // means the offset is seen at no address.
    uint32_t out[MAX_MIRRORS];
    int count = cpu_addresses(map, offset, out);
    return std::vector<uint32_t>(out, out + count);
}

TEST(AddressMap, NamesParseBackAndUnknownNamesAreRefused) {
    for (int k = 0; k < MAP_KIND_COUNT; ++k) {
        // Starting from MAP_KIND_COUNT, which no name parses to, makes a parse that reports
        // success without writing the kind fail the EXPECT_EQ below.
        AddressMapKind parsed = MAP_KIND_COUNT;
        ASSERT_TRUE(parse_address_map_kind(address_map_name(AddressMapKind(k)), &parsed));
        EXPECT_EQ(parsed, k);
    }
    // A refused name must leave the output as it was, so it starts at a kind other than the
    // default and is checked after both failures.
    AddressMapKind untouched = MAP_GBA;
    // Only the full names are accepted, so the short form of "snes-lorom" is refused.
    EXPECT_FALSE(parse_address_map_kind("lorom", &untouched));
    EXPECT_FALSE(parse_address_map_kind("", &untouched));
    EXPECT_EQ(untouched, MAP_GBA);
    EXPECT_EQ(address_map_names(), "linear|nes|snes-lorom|snes-hirom|gb|gba|genesis");
}

TEST(AddressMap, HeadersAreChosenPerMapAndFile) {
    std::vector<uint8_t> nes = ines_file(4);
    AddressMap m = make_address_map(MAP_NES, nes.data(), nes.size(), -1, 0);
    EXPECT_EQ(m.header_size, 16u);
    // 4 PRG banks of 0x4000 give 0x10000; the 0x2000 CHR bytes after them are not counted.
    EXPECT_EQ(m.rom_size, 0x10000u) << "the CHR ROM behind the PRG banks is not on the CPU's bus";

    // No iNES magic here, so the explicit header of 0 is given and the whole 0x8000 bytes become
    // ROM.
    std::vector<uint8_t> headerless(0x8000, 0);
    m = make_address_map(MAP_NES, headerless.data(), headerless.size(), 0, 0);
    EXPECT_EQ(m.header_size, 0u);
    EXPECT_EQ(m.rom_size, 0x8000u);

    // 0x100200 is 1 MiB plus 0x200 bytes, and a chosen header takes those 512 extra bytes; a HiROM
    // file of exactly 1 MiB gets none.
    EXPECT_EQ(map_of(MAP_SNES_LOROM, 0x100200).header_size, 512u);
    EXPECT_EQ(map_of(MAP_SNES_LOROM, 0x100200).rom_size, 0x100000u);
    EXPECT_EQ(map_of(MAP_SNES_HIROM, 0x100000).header_size, 0u);
    EXPECT_EQ(map_of(MAP_SNES_LOROM, 0x100200, 0).header_size, 0u) << "an explicit 0 holds";
    EXPECT_EQ(map_of(MAP_GBA, 0x100200).header_size, 0u) << "copier headers are a SNES matter";
    EXPECT_EQ(map_of(MAP_GENESIS, 0x1000, 512).header_size, 512u);
    // A 512-byte header on a 100-byte file leaves a ROM size of 0 rather than a wrapped-around
    // size.
    EXPECT_EQ(map_of(MAP_GENESIS, 100, 512).rom_size, 0u) << "a header longer than the file";
}

// Expected lists give the usual address first, then its mirrors. Example, LoROM offset 0x12345:
// bank 0x12345 / 0x8000 = 2, and 0x2345 + 0x8000 = 0xA345, giving $02:A345 and its mirror
// $82:A345. HiROM shows an offset in banks $C0+ and $40+, and in $00+ and $80+ only when its low
// 16 bits are at or above 0x8000; offsets that land in bank $7E appear only through $FE.
TEST(AddressMap, EachOffsetIsSeenAtItsAddressesUsualOneFirst) {
    std::vector<uint8_t> nes = ines_file(4);
    const AddressMap nes_map = make_address_map(MAP_NES, nes.data(), nes.size(), -1, 0);
    std::vector<uint8_t> one_bank = ines_file(1);
    const AddressMap nrom128 = make_address_map(MAP_NES, one_bank.data(), one_bank.size(), -1, 0);
    struct Case {
        const char* what;
        AddressMap map;
        uint32_t offset;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"linear with a base", map_of(MAP_LINEAR, 0x1000, -1, 0x02000000), 0x123, {0x02000123}},
        {"linear after a header", map_of(MAP_LINEAR, 0x1000, 0x10, 0x8000), 0x123, {0x8113}},
        {"linear inside the header", map_of(MAP_LINEAR, 0x1000, 0x10, 0x8000), 0x0F, {}},
        {"nes, a switchable bank", nes_map, 16 + 0x4000 + 0x123, {0x8123}},
        {"nes, the last bank", nes_map, 16 + 0xC000 + 0x5, {0xC005}},
        {"nes, a single bank", nrom128, 16 + 0x5, {0xC005, 0x8005}},
        {"nes, the iNES header", nes_map, 5, {}},
        {"nes, the CHR ROM", nes_map, 16 + 0x10000 + 3, {}},
        {"lorom, bank 2", map_of(MAP_SNES_LOROM, 0x100000), 0x12345, {0x02A345, 0x82A345}},
        {"lorom, copier header",
         map_of(MAP_SNES_LOROM, 0x100200),
         0x200 + 0x12345,
         {0x02A345, 0x82A345}},
        {"lorom, bank 0 start", map_of(MAP_SNES_LOROM, 0x100000), 0, {0x008000, 0x808000}},
        {"lorom, bank $7E only at $FE", map_of(MAP_SNES_LOROM, 0x400000), 0x3F0001, {0xFE8001}},
        {"lorom, past 4 MiB", map_of(MAP_SNES_LOROM, 0x500000), 0x400000, {}},
        {"hirom, lower half", map_of(MAP_SNES_HIROM, 0x400000), 0x12345, {0xC12345, 0x412345}},
        {"hirom, upper half",
         map_of(MAP_SNES_HIROM, 0x400000),
         0x19ABC,
         {0xC19ABC, 0x419ABC, 0x019ABC, 0x819ABC}},
        {"hirom, bank $3E",
         map_of(MAP_SNES_HIROM, 0x400000),
         0x3E9ABC,
         {0xFE9ABC, 0x3E9ABC, 0xBE9ABC}},
        {"gb, bank 0", map_of(MAP_GB, 0x80000), 0x1234, {0x1234}},
        {"gb, bank 11", map_of(MAP_GB, 0x80000), 0x2C123, {0x4123}},
        {"gba", map_of(MAP_GBA, 0x200000), 0x123456, {0x08123456}},
        {"gba, past 32 MiB", map_of(MAP_GBA, 0x2000010), 0x2000000, {}},
        {"genesis", map_of(MAP_GENESIS, 0x200000), 0x1234, {0x1234}},
        {"past the file", map_of(MAP_GENESIS, 0x2000), 0x2000, {}},
    };
    // The case's label is printed on a mismatch, so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(addresses_of(c.map, c.offset), c.expected) << c.what;
}

TEST(AddressMap, AddressesReadTheirFileOffsets) {
    std::vector<uint8_t> nes = ines_file(4);
    const AddressMap nes_map = make_address_map(MAP_NES, nes.data(), nes.size(), -1, 0);
    std::vector<uint8_t> one_bank = ines_file(1);
    const AddressMap nrom128 = make_address_map(MAP_NES, one_bank.data(), one_bank.size(), -1, 0);
    // File offsets of bank 2 and of bank 3 of a 4-bank iNES image; bank 3 is the last one, the
    // fixed bank at $C000.
    const uint32_t NES_BANK2 = 16 + 0x8000, NES_LAST = 16 + 0xC000;
    struct Case {
        const char* what;
        AddressMap map;
        uint32_t address;
        uint32_t bank_offset;
        bool ok;
        uint32_t expected;
    };
    // bank_offset is the file offset of the pointer being read and resolves windows that show
    // switchable banks. In these cases, an NES $8000 address read from bank 2 or from the fixed
    // bank gives bank 2, and a GB $4000 address read from bank 0 gives bank 1, while read from
    // bank 11 it gives bank 11.
    const Case cases[] = {
        {"linear", map_of(MAP_LINEAR, 0x1000, 0x10, 0x8000), 0x8113, 0, true, 0x123},
        {"linear below the base", map_of(MAP_LINEAR, 0x1000, 0, 0x8000), 0x7FFF, 0, false, 0},
        {"linear past the file", map_of(MAP_LINEAR, 0x1000, 0, 0x8000), 0x9000, 0, false, 0},
        {"nes window: the pointer's bank", nes_map, 0x8123, NES_BANK2 + 7, true, NES_BANK2 + 0x123},
        {"nes window from the fixed bank", nes_map, 0x8123, NES_LAST, true, NES_BANK2 + 0x123},
        {"nes fixed bank", nes_map, 0xC123, NES_BANK2, true, NES_LAST + 0x123},
        {"nes one bank seen twice", nrom128, 0x8123, 16, true, 16 + 0x123},
        {"nes below $8000", nes_map, 0x7FFF, NES_BANK2, false, 0},
        {"nes 17 bits", nes_map, 0x18000, NES_BANK2, false, 0},
        {"lorom", map_of(MAP_SNES_LOROM, 0x100000), 0x02A345, 0, true, 0x12345},
        {"lorom mirror", map_of(MAP_SNES_LOROM, 0x100000), 0x82A345, 0, true, 0x12345},
        {"lorom header", map_of(MAP_SNES_LOROM, 0x100200), 0x82A345, 0, true, 0x12545},
        {"lorom lower half", map_of(MAP_SNES_LOROM, 0x100000), 0x027FFF, 0, false, 0},
        {"lorom work RAM", map_of(MAP_SNES_LOROM, 0x400000), 0x7E8000, 0, false, 0},
        {"lorom $FE", map_of(MAP_SNES_LOROM, 0x400000), 0xFE8000, 0, true, 0x3F0000},
        {"lorom past the file", map_of(MAP_SNES_LOROM, 0x100000), 0x208000, 0, false, 0},
        {"hirom $C1", map_of(MAP_SNES_HIROM, 0x400000), 0xC12345, 0, true, 0x12345},
        {"hirom $41", map_of(MAP_SNES_HIROM, 0x400000), 0x412345, 0, true, 0x12345},
        {"hirom $01 upper", map_of(MAP_SNES_HIROM, 0x400000), 0x019ABC, 0, true, 0x19ABC},
        {"hirom $81 upper", map_of(MAP_SNES_HIROM, 0x400000), 0x819ABC, 0, true, 0x19ABC},
        {"hirom $01 lower", map_of(MAP_SNES_HIROM, 0x400000), 0x011234, 0, false, 0},
        {"hirom $7E", map_of(MAP_SNES_HIROM, 0x400000), 0x7E1234, 0, false, 0},
        {"gb bank 0", map_of(MAP_GB, 0x80000), 0x1234, 0x2C000, true, 0x1234},
        {"gb window: the pointer's bank", map_of(MAP_GB, 0x80000), 0x4123, 0x2C010, true, 0x2C123},
        {"gb window from bank 0", map_of(MAP_GB, 0x80000), 0x4123, 0x10, true, 0x4123},
        {"gb video RAM", map_of(MAP_GB, 0x80000), 0x8000, 0x10, false, 0},
        {"gba", map_of(MAP_GBA, 0x200000), 0x08123456, 0, true, 0x123456},
        {"gba below its ROM", map_of(MAP_GBA, 0x200000), 0x07FFFFFF, 0, false, 0},
        {"gba past the file", map_of(MAP_GBA, 0x200000), 0x08200000, 0, false, 0},
        {"genesis", map_of(MAP_GENESIS, 0x200000), 0x1234, 0, true, 0x1234},
        {"genesis past 4 MiB", map_of(MAP_GENESIS, 0x800000), 0x400000, 0, false, 0},
    };
    for (const Case& c : cases) {
        // A sentinel value, so the check below can prove that a refused address leaves the output
        // untouched.
        uint32_t offset = 0xDEADBEEF;
        EXPECT_EQ(file_offset_of(c.map, c.address, c.bank_offset, &offset), c.ok) << c.what;
        EXPECT_EQ(offset, c.ok ? c.expected : 0xDEADBEEF) << c.what;
    }
}

// Every mirror of every offset reads back the offset (the pointer's own bank as context).
TEST(AddressMap, EveryAddressOfAnOffsetLeadsBackToIt) {
    // Eight banks give the NES map six switchable banks as well as the fixed one, so the round
    // trip covers several bank contexts.
    std::vector<uint8_t> nes = ines_file(8);
    const AddressMap maps[] = {
        map_of(MAP_LINEAR, 0x30000, 0x10, 0x1000),
        make_address_map(MAP_NES, nes.data(), nes.size(), -1, 0),
        map_of(MAP_SNES_LOROM, 0x400200),
        map_of(MAP_SNES_HIROM, 0x400000),
        map_of(MAP_GB, 0x40000),
        map_of(MAP_GBA, 0x40000),
        map_of(MAP_GENESIS, 0x40000),
    };
    for (const AddressMap& map : maps) {
        uint32_t size = map.header_size + map.rom_size;
        // A step of 0x3FFF is one less than a 16 KiB bank, so the samples fall at a different
        // place in each bank and reach both bank edges and the middle.
        for (uint32_t offset = map.header_size; offset < size; offset += 0x3FFF) {
            for (uint32_t address : addresses_of(map, offset)) {
                uint32_t back = 0;
                // Passing the offset itself as the pointer's position makes banked windows resolve
                // to the offset's own bank, which is the bank that address was produced from.
                EXPECT_TRUE(file_offset_of(map, address, offset, &back))
                    << address_map_name(map.kind) << " " << std::hex << address;
                EXPECT_EQ(back, offset) << address_map_name(map.kind) << " " << std::hex << address;
            }
        }
    }
}

TEST(AddressMap, NarrowPointersTakeTheirBankFromTheGivenOffset) {
    const AddressMap lorom = map_of(MAP_SNES_LOROM, 0x100000);
    uint32_t target = 0;
    // A 2-byte value 0xA345 at offset 0x10000 (bank 2) gives 2 * 0x8000 + (0xA345 - 0x8000) =
    // 0x12345; at 0x18000, bank 3 gives 0x1A345.
    EXPECT_TRUE(pointer_target(lorom, 0xA345, 2, 0x10000, &target)); // a pointer in bank 2
    EXPECT_EQ(target, 0x12345u);
    EXPECT_TRUE(pointer_target(lorom, 0xA345, 2, 0x18000, &target)); // one in bank 3
    EXPECT_EQ(target, 0x1A345u);
    EXPECT_FALSE(pointer_target(lorom, 0x2345, 2, 0x10000, &target)) << "the lower half is RAM";
    EXPECT_FALSE(pointer_target(lorom, 0x1A345, 2, 0x10000, &target)) << "wider than 2 bytes";
    EXPECT_TRUE(pointer_target(lorom, 0x82A345, 3, 0x50000, &target));
    EXPECT_EQ(target, 0x12345u) << "a full pointer needs no bank";

    const AddressMap gba = map_of(MAP_GBA, 0x200000);
    // A 3-byte GBA value carries the low bits of the address, so 0x123456 lands at file offset
    // 0x123456 wherever the pointer sits.
    EXPECT_TRUE(pointer_target(gba, 0x123456, 3, 0x40, &target));
    EXPECT_EQ(target, 0x123456u);

    uint32_t value = 0;
    // The reverse of pointer_target: the offset 0x12345 in bank 2, written by a pointer that is
    // also in bank 2, needs only its in-bank address, 0xA345.
    EXPECT_TRUE(pointer_value_for(lorom, 0x12345, 2, 0x10000, 0, &value));
    EXPECT_EQ(value, 0xA345u);
    EXPECT_FALSE(pointer_value_for(lorom, 0x12345, 2, 0x18000, 0, &value))
        << "a 2-byte pointer in bank 3 cannot reach bank 2";
    // 0x123456 needs more than 16 bits, so no 2-byte value can hold it.
    EXPECT_FALSE(pointer_value_for(gba, 0x123456, 2, 0x40, 0, &value));
}

// True when a pointer of that width holds the whole CPU address, and false when a bank must come
// from where the pointer sits (LoROM at 2 bytes, linear) or when the value is not the full address
// (GBA at 3 bytes).
TEST(AddressMap, OnlyNarrowPointersLeaveTheirBankOut) {
    EXPECT_FALSE(pointer_holds_full_address(MAP_SNES_LOROM, 2));
    EXPECT_TRUE(pointer_holds_full_address(MAP_SNES_LOROM, 3));
    EXPECT_TRUE(pointer_holds_full_address(MAP_NES, 2));
    EXPECT_TRUE(pointer_holds_full_address(MAP_GB, 2));
    EXPECT_FALSE(pointer_holds_full_address(MAP_GBA, 3));
    EXPECT_TRUE(pointer_holds_full_address(MAP_GENESIS, 3));
    EXPECT_FALSE(pointer_holds_full_address(MAP_LINEAR, 2));
}

TEST(AddressMap, NewValuesKeepTheMirrorOfTheOldOne) {
    const AddressMap lorom = map_of(MAP_SNES_LOROM, 0x100000);
    uint32_t value = 0;
    // The old value's bank picks the mirror: an old value in $82 keeps $82, and an old value in
    // $02 keeps $02, for the same target offset.
    ASSERT_TRUE(pointer_value_for(lorom, 0x12345, 3, 0, 0x82A000, &value));
    EXPECT_EQ(value, 0x82A345u);
    ASSERT_TRUE(pointer_value_for(lorom, 0x12345, 3, 0, 0x02A000, &value));
    EXPECT_EQ(value, 0x02A345u);

    std::vector<uint8_t> nes = ines_file(4);
    const AddressMap nes_map = make_address_map(MAP_NES, nes.data(), nes.size(), -1, 0);
    // The target is in bank 1, which is seen only through the $8000 window, so the old $C000 value
    // cannot be kept and the new value moves to $8123.
    ASSERT_TRUE(pointer_value_for(nes_map, 16 + 0x4123, 2, 16 + 0x4000, 0xC000, &value));
    EXPECT_EQ(value, 0x8123u) << "the $C000 window shows the last bank, not bank 1";
    EXPECT_FALSE(pointer_value_for(nes_map, 3, 2, 16, 0, &value)) << "the header is not mapped";
}

TEST(AddressMap, PointersAreReadAndWrittenInBothByteOrders) {
    struct Case {
        PointerFormat format;
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{2, POINTER_LITTLE}, 0xA345, {0x45, 0xA3}},
        {{2, POINTER_BIG}, 0xA345, {0xA3, 0x45}},
        {{3, POINTER_LITTLE}, 0x82A345, {0x45, 0xA3, 0x82}},
        {{3, POINTER_BIG}, 0x82A345, {0x82, 0xA3, 0x45}},
        {{4, POINTER_LITTLE}, 0x08123456, {0x56, 0x34, 0x12, 0x08}},
        {{4, POINTER_BIG}, 0x00123456, {0x00, 0x12, 0x34, 0x56}},
    };
    for (const Case& c : cases) {
        // Guard bytes around the pointer, which is written at position 1, so a write that spills
        // either way shows up as a changed 0xEE.
        std::vector<uint8_t> image = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        ASSERT_TRUE(write_pointer(image.data(), image.size(), 1, c.format, c.value));
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 1, image.begin() + 1 + c.format.width),
                  c.bytes);
        EXPECT_EQ(image[0], 0xEE);
        EXPECT_EQ(image[1 + c.format.width], 0xEE);
        uint32_t read = 0;
        ASSERT_TRUE(read_pointer(image.data(), image.size(), 1, c.format, &read));
        EXPECT_EQ(read, c.value);
    }
}

TEST(AddressMap, PointersOutsideTheBufferOrTooWideAreRefused) {
    std::vector<uint8_t> image(5, 0x11);
    const std::vector<uint8_t> before = image;
    uint32_t value = 7;
    // Offset 3 with width 2 reads bytes 3 and 4 of 5, which fits exactly; offset 4 would need a
    // sixth byte.
    EXPECT_TRUE(read_pointer(image.data(), 5, 3, {2, POINTER_LITTLE}, &value)) << "the last two";
    EXPECT_FALSE(read_pointer(image.data(), 5, 4, {2, POINTER_LITTLE}, &value));
    // An offset of size_t(-1) would wrap if added to the width, and must still be refused.
    EXPECT_FALSE(read_pointer(image.data(), 5, size_t(-1), {2, POINTER_LITTLE}, &value));
    // Widths above 4 are refused, as the value is a uint32_t.
    EXPECT_FALSE(read_pointer(image.data(), 5, 0, {5, POINTER_LITTLE}, &value));
    EXPECT_FALSE(write_pointer(image.data(), 5, 3, {3, POINTER_BIG}, 1));
    // A value that does not fit the width is refused rather than cut down to its low bytes.
    EXPECT_FALSE(write_pointer(image.data(), 5, 0, {2, POINTER_BIG}, 0x10000)) << "17 bits";
    EXPECT_FALSE(write_pointer(image.data(), 5, 0, {3, POINTER_BIG}, 0x1000000)) << "25 bits";
    // None of the refused writes may have touched the buffer.
    EXPECT_EQ(image, before);
}

TEST(AddressMap, AddressesAreWrittenAsEachConsoleWritesThem) {
    // SNES addresses are shown as bank:address; NES and GB use 4 hex digits, Genesis 6, and GBA
    // and linear maps 8.
    EXPECT_EQ(format_cpu_address(MAP_SNES_LOROM, 0x82A345), "$82:A345");
    EXPECT_EQ(format_cpu_address(MAP_SNES_HIROM, 0xC00005), "$C0:0005");
    EXPECT_EQ(format_cpu_address(MAP_NES, 0x8123), "$8123");
    EXPECT_EQ(format_cpu_address(MAP_GB, 0x0040), "$0040");
    EXPECT_EQ(format_cpu_address(MAP_GBA, 0x08000010), "$08000010");
    EXPECT_EQ(format_cpu_address(MAP_GENESIS, 0x1234), "$001234");
    EXPECT_EQ(format_cpu_address(MAP_LINEAR, 0x1234), "$00001234");
    // A pointer's value: the address when it holds one whole, else its own bytes.
    EXPECT_EQ(format_pointer_value(MAP_SNES_LOROM, 3, 0x82A345), "$82:A345");
    // A 2-byte LoROM value lacks its bank, so only its own 4 digits are shown.
    EXPECT_EQ(format_pointer_value(MAP_SNES_LOROM, 2, 0xA345), "$A345");
    EXPECT_EQ(format_pointer_value(MAP_NES, 2, 0x9068), "$9068");
    EXPECT_EQ(format_pointer_value(MAP_GBA, 4, 0x08000010), "$08000010");
    EXPECT_EQ(format_pointer_value(MAP_LINEAR, 2, 0x1234), "$1234");
}

} // namespace
