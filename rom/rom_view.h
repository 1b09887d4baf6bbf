#pragma once
// A read-only look at the loaded image: the buffer and how much of it is the file.
#include <cstddef>
#include <cstdint>

struct RomView {
    const uint8_t* data;   // first byte of the ROM buffer
    size_t buffer_length;  // bytes in the buffer; nothing exists at or past it
    uint32_t size;         // bytes of the image (rom_size); at most buffer_length
};

// A byte of the buffer, or 0 for a position at or past its end.
inline uint8_t rom_byte_or_zero(const RomView& rom, uint64_t position) {
    return position < rom.buffer_length ? rom.data[position] : 0;
}
