#pragma once
// Interleaved Genesis images: a 512-byte header, then 16 KiB blocks that hold the odd
// bytes of their 16 KiB of cartridge data in the first half and the even bytes in the second.
#include <cstddef>
#include <cstdint>

constexpr uint32_t GENESIS_HEADER = 512;
constexpr uint32_t GENESIS_BLOCK = 16384;

// True when the buffer holds 'E' 'A' at 0x280 and 'S' 'G' at 0x2280: the cartridge's own
// "SEGA" at 0x100 as the interleaving scatters it.
bool genesis_detect(const uint8_t* buffer, size_t buffer_length);

// Converts in place to plain cartridge order without the header and lowers *rom_size by
// 512. A last block cut short by the end of the file takes its missing bytes as 0;
// nothing outside the buffer is read or written. False (and nothing changed) for an
// image not longer than its header.
bool genesis_deinterleave(uint8_t* buffer, size_t buffer_length, uint32_t* rom_size);
