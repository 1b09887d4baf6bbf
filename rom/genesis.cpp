/*
 * Recognizes an interleaved Genesis image by four letters it scatters, then rewrites it in place,
 * block by block, into plain order 512 bytes lower, dropping the header.
 */
#include "rom/genesis.h"

#include <cstring>

bool genesis_detect(const uint8_t* buffer, size_t buffer_length) {
    return buffer_length > 0x2281 && buffer[0x280] == 'E' && buffer[0x281] == 'A' &&
           buffer[0x2280] == 'S' && buffer[0x2281] == 'G';
}

bool genesis_deinterleave(uint8_t* buffer, size_t buffer_length, uint32_t* rom_size) {
    if (*rom_size <= GENESIS_HEADER || *rom_size > buffer_length) return false;
    const size_t half = GENESIS_BLOCK / 2;
    const size_t data_length = *rom_size - GENESIS_HEADER;
    // The converted block lands 512 bytes below the stored one and overlaps it: work from a copy.
    uint8_t block[GENESIS_BLOCK];
    for (size_t start = 0; start < data_length; start += GENESIS_BLOCK) {
        size_t stored = start + GENESIS_HEADER;
        // stored stays below *rom_size, which is at most buffer_length, so this subtraction cannot
        // wrap.
        size_t available = buffer_length - stored < GENESIS_BLOCK ? buffer_length - stored
                                                                   : GENESIS_BLOCK;
        memcpy(block, buffer + stored, available);
        memset(block + available, 0, GENESIS_BLOCK - available);
        for (size_t k = 0; k < half; k++) {
            size_t even = start + 2 * k;
            // Writes for one block end at start + 16383, below the next block's stored bytes at
            // start + 16896, so no unread block is overwritten. Example, k = 0: buffer[0] takes
            // block[8192] and buffer[1] takes block[0].
            if (even < buffer_length) buffer[even] = block[half + k];
            if (even + 1 < buffer_length) buffer[even + 1] = block[k];
        }
    }
    *rom_size -= GENESIS_HEADER;
    return true;
}
