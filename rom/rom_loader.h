#pragma once
// Reading a ROM file whole into a buffer of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/rom_view.h"

constexpr uint32_t ROM_MIN_BUFFER = 65536;
constexpr int ROM_PATH_SIZE = 256;

// A loaded image. The buffer is max(size, ROM_MIN_BUFFER) bytes; behind a shorter file it is 0.
struct RomImage {
    uint8_t* data;        // malloc'ed; null when nothing is loaded
    size_t buffer_length; // bytes in the buffer
    uint32_t size;        // bytes of the image; 0 when nothing is loaded
};

enum LoadStatus {
    LOAD_OK,
    LOAD_EMPTY,       // no such file, or 0 bytes
    LOAD_NOT_A_FILE,  // a directory, a device, a pipe
    LOAD_TOO_LARGE,   // 4 GiB or more: the size does not fit in 32 bits
    LOAD_CANNOT_OPEN, // exists but cannot be opened for reading
    LOAD_NO_MEMORY,   // the buffer cannot be allocated
    LOAD_SHORT_READ,  // the read delivered fewer bytes than the file's size
};

size_t rom_buffer_length(uint32_t size);

// Loads the file whole. On success *image is replaced (the caller frees the old one
// first or afterwards); on failure *image is left exactly as it was.
LoadStatus load_rom_file(const char* path, RomImage* image);

// Loads the file into a buffer the caller keeps from one file to the next, so that reading
// many files takes no fresh memory per file. Same checks and statuses as load_rom_file; on
// success *view shows the image and the zeros behind it up to rom_buffer_length(size).
LoadStatus load_rom_file_reusing(const char* path, std::vector<uint8_t>* buffer, RomView* view);

// The read itself, from an open file whose size was taken before: `size` bytes into a
// new buffer. A file that delivers fewer bytes (it shrank meanwhile) is LOAD_SHORT_READ.
LoadStatus read_rom_bytes(int fd, uint32_t size, RomImage* image);

void free_rom_image(RomImage* image);

inline RomView rom_view(const RomImage& image) {
    return RomView{image.data, image.buffer_length, image.size};
}

// The alert that reports a failed load: three lines, each at most one screen line.
struct LoadMessage {
    const char* line1;
    const char* line2;
    const char* line3;
};
LoadMessage load_failure_message(LoadStatus status, const char* path);
