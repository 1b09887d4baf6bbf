// Loading a ROM file: the fuzz input becomes the file. Inputs starting with 0xF0..0xFF
// stand for a longer file around the 64 KiB buffer boundary instead (see file_from_input).
#include "rom/rom_loader.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_support.h"

namespace {

// 0xF0 + k, then n, then a pattern: a file of 65528 + k + 4096 * n bytes, the pattern
// repeated (zeros without one). Any other input is the file itself.
std::vector<uint8_t> file_from_input(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] < 0xF0) return std::vector<uint8_t>(data, data + size);
    FuzzReader input(data, size);
    size_t length = ROM_MIN_BUFFER - 8 + (input.take_u8() & 15);
    length += 4096 * size_t(input.take_u8());
    std::vector<uint8_t> file(length, 0);
    if (input.rest_size() > 0) {
        for (size_t i = 0; i < length; i++)
            file[i] = input.rest()[i % input.rest_size()];
    }
    return file;
}

// An image that is not one the loader made: a failed load must leave it exactly so.
const RomImage UNTOUCHED = {reinterpret_cast<uint8_t*>(uintptr_t(0x5A5A5A50)), 12345, 678};

bool same_image(const RomImage& a, const RomImage& b) {
    return a.data == b.data && a.buffer_length == b.buffer_length && a.size == b.size;
}

// The image holds the first `size` bytes of the file, then zeros up to 64 KiB.
void check_image(const RomImage& image, const std::vector<uint8_t>& file, uint32_t size) {
    const size_t buffer_length = size < ROM_MIN_BUFFER ? ROM_MIN_BUFFER : size;
    FUZZ_CHECK(image.data != nullptr);
    FUZZ_CHECK(image.size == size);
    FUZZ_CHECK(image.buffer_length == buffer_length);
    FUZZ_CHECK(rom_buffer_length(size) == buffer_length);
    FUZZ_CHECK(memcmp(image.data, file.data(), size) == 0);
    for (size_t i = size; i < buffer_length; i++)
        FUZZ_CHECK(image.data[i] == 0);
    const RomView view = rom_view(image);
    FUZZ_CHECK(view.data == image.data && view.buffer_length == buffer_length && view.size == size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file = file_from_input(data, size);
    const std::string path = scratch_directory() + "/rom.bin";
    put_file(path, file.data(), file.size());

    RomImage image = UNTOUCHED;
    LoadStatus status = load_rom_file(path.c_str(), &image);
    if (file.empty()) {
        FUZZ_CHECK(status == LOAD_EMPTY);
        FUZZ_CHECK(same_image(image, UNTOUCHED));
        return 0;
    }
    FUZZ_CHECK(status == LOAD_OK);
    check_image(image, file, uint32_t(file.size()));
    free_rom_image(&image);
    FUZZ_CHECK(image.data == nullptr && image.buffer_length == 0 && image.size == 0);

    // The read on its own: a file shorter than the size taken before is a short read and
    // changes nothing; a longer one gives just its first `size` bytes.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    image = UNTOUCHED;
    FUZZ_CHECK(read_rom_bytes(fd, uint32_t(file.size() + 1), &image) == LOAD_SHORT_READ);
    FUZZ_CHECK(same_image(image, UNTOUCHED));
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
    const uint32_t part = uint32_t(file.size() - file.size() / 3);
    FUZZ_CHECK(read_rom_bytes(fd, part, &image) == LOAD_OK);
    close(fd);
    check_image(image, file, part);
    free_rom_image(&image);
    return 0;
}
