// Genesis detection and conversion over images of every size from 0 to four blocks past
// 64 KiB, in buffers of exactly the image's length and in buffers as the loader makes them.
//
// Input: three bytes choosing the size, a flag byte, then a pattern the image is made of.
#include "rom/genesis.h"

#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "rom/rom_loader.h"

namespace {

constexpr size_t LARGEST_IMAGE = ROM_MIN_BUFFER + 4 * GENESIS_BLOCK;

enum Flags {
    PLANT_LETTERS = 1, // the four letters detection looks for, where the image reaches them
};

// The pattern, with every byte mixed with its position, so a byte moved to a wrong place
// shows.
std::vector<uint8_t> image_from(const uint8_t* pattern, size_t pattern_length, size_t length) {
    std::vector<uint8_t> image(length);
    for (size_t i = 0; i < length; i++) {
        uint8_t mixed = uint8_t((uint32_t(i) * 0x9E3779B1u) >> 24);
        image[i] = uint8_t((pattern_length ? pattern[i % pattern_length] : 0) ^ mixed);
    }
    return image;
}

void plant(std::vector<uint8_t>& image, size_t position, char letter) {
    if (position < image.size()) image[position] = uint8_t(letter);
}

// The buffer a test runs on: exactly the image, or the image and zeros up to 64 KiB.
ExactBuffer buffer_for(const std::vector<uint8_t>& image, bool as_loaded) {
    size_t length = as_loaded ? rom_buffer_length(uint32_t(image.size())) : image.size();
    ExactBuffer buffer(length);
    memset(buffer.data(), 0, length);
    if (!image.empty()) memcpy(buffer.data(), image.data(), image.size());
    return buffer;
}

// Each block of 16384 cartridge bytes is stored as its odd bytes, then its even bytes.
std::vector<uint8_t> interleave(const std::vector<uint8_t>& header,
                                const std::vector<uint8_t>& cartridge) {
    std::vector<uint8_t> file = header;
    const size_t half = GENESIS_BLOCK / 2;
    for (size_t block = 0; block < cartridge.size(); block += GENESIS_BLOCK) {
        std::vector<uint8_t> stored(GENESIS_BLOCK);
        for (size_t k = 0; k < half; k++) {
            stored[k] = cartridge[block + 2 * k + 1];
            stored[half + k] = cartridge[block + 2 * k];
        }
        file.insert(file.end(), stored.begin(), stored.end());
    }
    return file;
}

void check_detection(const std::vector<uint8_t>& image, bool as_loaded) {
    ExactBuffer buffer = buffer_for(image, as_loaded);
    const uint8_t* b = buffer.data();
    const bool expected = buffer.length() > 0x2281 && b[0x280] == 'E' && b[0x281] == 'A' &&
                          b[0x2280] == 'S' && b[0x2281] == 'G';
    FUZZ_CHECK(genesis_detect(buffer.data(), buffer.length()) == expected);
}

// Any size: each converted byte comes from where the layout says, a byte the file does not
// have reads as 0, and the buffer behind the last converted block keeps what it held.
void check_conversion(const std::vector<uint8_t>& image, bool as_loaded) {
    ExactBuffer buffer = buffer_for(image, as_loaded);
    const std::vector<uint8_t> before(buffer.data(), buffer.data() + buffer.length());
    const uint32_t size = uint32_t(image.size());
    uint32_t rom_size = size;
    const bool converted = genesis_deinterleave(buffer.data(), buffer.length(), &rom_size);
    if (size <= GENESIS_HEADER) {
        FUZZ_CHECK(!converted);
        FUZZ_CHECK(rom_size == size);
        FUZZ_CHECK(std::equal(before.begin(), before.end(), buffer.data()));
        return;
    }
    FUZZ_CHECK(converted);
    FUZZ_CHECK(rom_size == size - GENESIS_HEADER);
    const size_t data_length = size - GENESIS_HEADER;
    const size_t blocks = (data_length + GENESIS_BLOCK - 1) / GENESIS_BLOCK;
    const size_t half = GENESIS_BLOCK / 2;
    for (size_t p = 0; p < buffer.length(); p++) {
        uint8_t expected = before[p];
        if (p < blocks * GENESIS_BLOCK) {
            size_t block = p / GENESIS_BLOCK * GENESIS_BLOCK;
            size_t k = p % GENESIS_BLOCK / 2;
            size_t source = GENESIS_HEADER + block + (p % 2 ? k : half + k);
            expected = source < size ? before[source] : 0;
        }
        FUZZ_CHECK(buffer.data()[p] == expected);
    }
}

// Whole blocks: a cartridge interleaved here and converted back is the cartridge again, and
// the 512 bytes behind it still hold the file's last 512 bytes.
void check_round_trip(const std::vector<uint8_t>& image, size_t blocks, bool letters,
                      bool as_loaded) {
    std::vector<uint8_t> header(image.begin(), image.begin() + GENESIS_HEADER);
    std::vector<uint8_t> cartridge(image.begin() + GENESIS_HEADER,
                                   image.begin() + GENESIS_HEADER + blocks * GENESIS_BLOCK);
    if (letters && blocks > 0) memcpy(&cartridge[0x100], "SEGA", 4);
    const std::vector<uint8_t> file = interleave(header, cartridge);
    ExactBuffer buffer = buffer_for(file, as_loaded);

    if (letters && blocks > 0) FUZZ_CHECK(genesis_detect(buffer.data(), buffer.length()));
    uint32_t rom_size = uint32_t(file.size());
    const bool converted = genesis_deinterleave(buffer.data(), buffer.length(), &rom_size);
    FUZZ_CHECK(converted == (blocks > 0));
    if (!converted) return;
    FUZZ_CHECK(rom_size == cartridge.size());
    FUZZ_CHECK(memcmp(buffer.data(), cartridge.data(), cartridge.size()) == 0);
    FUZZ_CHECK(memcmp(buffer.data() + cartridge.size(), &file[file.size() - GENESIS_HEADER],
                      GENESIS_HEADER) == 0);
    for (size_t p = file.size(); p < buffer.length(); p++)
        FUZZ_CHECK(buffer.data()[p] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader input(data, size);
    const uint32_t choice = input.take_u24();
    const size_t length = choice % (LARGEST_IMAGE + 1);
    const uint8_t flags = input.take_u8();
    std::vector<uint8_t> image = image_from(input.rest(), input.rest_size(), length);
    if (flags & PLANT_LETTERS) {
        plant(image, 0x280, 'E');
        plant(image, 0x281, 'A');
        plant(image, 0x2280, 'S');
        plant(image, 0x2281, 'G');
    }
    for (bool as_loaded : {false, true}) {
        check_detection(image, as_loaded);
        check_conversion(image, as_loaded);
    }
    // The largest whole number of blocks the same image offers.
    if (length >= GENESIS_HEADER) {
        const size_t blocks = (length - GENESIS_HEADER) / GENESIS_BLOCK;
        for (bool as_loaded : {false, true})
            check_round_trip(image, blocks, flags & PLANT_LETTERS, as_loaded);
    }
    return 0;
}
