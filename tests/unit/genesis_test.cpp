#include "rom/genesis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A plain cartridge image whose every byte tells where it came from.
std::vector<uint8_t> cartridge(size_t length) {
    std::vector<uint8_t> plain(length);
    for (size_t i = 0; i < length; i++) plain[i] = uint8_t(i * 13 + (i >> 8) * 5);
    if (length > 0x103) memcpy(plain.data() + 0x100, "SEGA", 4);
    return plain;
}

// How an interleaving copier stores it: header, then per 16 KiB block odd bytes, even bytes.
std::vector<uint8_t> interleave(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> stored(GENESIS_HEADER, 0x77);
    for (size_t block = 0; block < plain.size(); block += GENESIS_BLOCK) {
        for (size_t k = 0; k < GENESIS_BLOCK / 2; k++) stored.push_back(plain[block + 2 * k + 1]);
        for (size_t k = 0; k < GENESIS_BLOCK / 2; k++) stored.push_back(plain[block + 2 * k]);
    }
    return stored;
}

TEST(GenesisDetect, LooksAtTheFourLettersOnly) {
    std::vector<uint8_t> buffer(65536, 0);
    EXPECT_FALSE(genesis_detect(buffer.data(), buffer.size()));
    buffer[0x280] = 'E';
    buffer[0x281] = 'A';
    buffer[0x2280] = 'S';
    buffer[0x2281] = 'G';
    EXPECT_TRUE(genesis_detect(buffer.data(), buffer.size()));
    for (size_t at : {0x280, 0x281, 0x2280, 0x2281}) {
        std::vector<uint8_t> other = buffer;
        other[at] ^= 0x20; // lower case is not the mark
        EXPECT_FALSE(genesis_detect(other.data(), other.size())) << at;
    }
    // A plain image with SEGA at 0x100 is not interleaved.
    std::vector<uint8_t> plain = cartridge(65536);
    EXPECT_FALSE(genesis_detect(plain.data(), plain.size()));
    // Too short to hold the marks: never read past the buffer.
    EXPECT_FALSE(genesis_detect(buffer.data(), 0x2281));
}

TEST(GenesisDeinterleave, WholeBlocksGiveThePlainImageWithoutTheHeader) {
    std::vector<uint8_t> plain = cartridge(2 * GENESIS_BLOCK);
    std::vector<uint8_t> file = interleave(plain);
    ASSERT_EQ(file.size(), 33280u);
    std::vector<uint8_t> buffer(65536, 0);
    memcpy(buffer.data(), file.data(), file.size());
    ASSERT_TRUE(genesis_detect(buffer.data(), buffer.size()));

    uint32_t rom_size = uint32_t(file.size());
    ASSERT_TRUE(genesis_deinterleave(buffer.data(), buffer.size(), &rom_size));
    EXPECT_EQ(rom_size, 32768u);
    EXPECT_EQ(0, memcmp(buffer.data(), plain.data(), plain.size()));
    EXPECT_EQ(0, memcmp(buffer.data() + 0x100, "SEGA", 4));
    // The 512 bytes behind the new end still hold the file's last 512 bytes.
    EXPECT_EQ(0, memcmp(buffer.data() + 32768, file.data() + file.size() - 512, 512));
    EXPECT_EQ(buffer[33280], 0);
}

TEST(GenesisDeinterleave, BufferOfExactlyTheFileLength) {
    std::vector<uint8_t> plain = cartridge(5 * GENESIS_BLOCK);
    std::vector<uint8_t> buffer = interleave(plain);
    uint32_t rom_size = uint32_t(buffer.size());
    ASSERT_TRUE(genesis_deinterleave(buffer.data(), buffer.size(), &rom_size));
    EXPECT_EQ(rom_size, plain.size());
    EXPECT_EQ(0, memcmp(buffer.data(), plain.data(), plain.size()));
}

// A last block cut short by the end of the file: its missing bytes are 0 and nothing
// outside the buffer is touched (the buffer is a heap block of the exact length).
TEST(GenesisDeinterleave, PartialLastBlockStaysInsideTheBuffer) {
    for (size_t tail : {1u, 100u, 8191u, 8192u, 8193u, 16383u}) {
        std::vector<uint8_t> plain = cartridge(4 * GENESIS_BLOCK);
        std::vector<uint8_t> file = interleave(plain);
        file.resize(GENESIS_HEADER + 3 * GENESIS_BLOCK + tail);
        std::vector<uint8_t> buffer = file; // exactly the file's length, above 64 KiB
        uint32_t rom_size = uint32_t(buffer.size());
        ASSERT_TRUE(genesis_deinterleave(buffer.data(), buffer.size(), &rom_size));
        EXPECT_EQ(rom_size, file.size() - 512);
        EXPECT_EQ(0, memcmp(buffer.data(), plain.data(), 3 * GENESIS_BLOCK)) << tail;
        // In the cut block, byte k of either stored half is there only when k (odd bytes)
        // or 8192 + k (even bytes) lies below the tail; the rest reads as 0.
        size_t block = 3 * GENESIS_BLOCK;
        for (size_t p = block; p < buffer.size() && p < block + GENESIS_BLOCK; p++) {
            size_t k = (p - block) / 2;
            size_t stored_at = (p - block) % 2 ? k : GENESIS_BLOCK / 2 + k;
            uint8_t expected = stored_at < tail ? plain[p] : 0;
            ASSERT_EQ(buffer[p], expected) << "tail " << tail << " at " << p;
        }
    }
}

TEST(GenesisDeinterleave, ImageNoLongerThanItsHeaderIsLeftAlone) {
    std::vector<uint8_t> buffer(65536, 9);
    uint32_t rom_size = 512;
    EXPECT_FALSE(genesis_deinterleave(buffer.data(), buffer.size(), &rom_size));
    EXPECT_EQ(rom_size, 512u);
    EXPECT_EQ(buffer[0], 9);
}

} // namespace
