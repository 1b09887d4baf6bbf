#include "rom/rom_loader.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

size_t rom_buffer_length(uint32_t size) {
    return size < ROM_MIN_BUFFER ? ROM_MIN_BUFFER : size;
}

// A fresh 4 KiB page costs the kernel a fault and a clearing each, 262144 of them for a
// 1 GiB image, and freeing unmaps them one by one: on 2 MiB pages the same load takes about
// half the time and the free almost none. The advice is all it takes where transparent
// huge pages are on "madvise"; where they are off it changes nothing.
constexpr size_t HUGE_PAGE = size_t(2) << 20;

static uint8_t* allocate_large_buffer(size_t length) {
    if (length < HUGE_PAGE) return static_cast<uint8_t*>(malloc(length));
    void* data = nullptr;
    if (posix_memalign(&data, HUGE_PAGE, length) != 0) return nullptr;
    // The tail past the last whole 2 MiB keeps small pages, so nothing beyond the image
    // becomes resident.
    madvise(data, length & ~(HUGE_PAGE - 1), MADV_HUGEPAGE);
    return static_cast<uint8_t*>(data);
}

// Reads until `length` bytes are in or the file ends; read() moves at most ~2 GiB per call.
static size_t read_fully(int fd, uint8_t* buffer, size_t length, off_t offset) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, buffer + done, length - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

// Most of a large load is the kernel preparing fresh pages and the copy into them; both run
// in the reading thread, so two threads, each reading its own half, take about half the time.
static const size_t SPLIT_READ_MIN = size_t(64) << 20;

static bool read_whole(int fd, uint8_t* buffer, size_t length) {
    if (length < SPLIT_READ_MIN) return read_fully(fd, buffer, length, 0) == length;
    size_t half = length / 2;
    size_t second_done = 0;
    std::thread second(
        [&] { second_done = read_fully(fd, buffer + half, length - half, off_t(half)); });
    size_t first_done = read_fully(fd, buffer, half, 0);
    second.join();
    return first_done == half && second_done == length - half;
}

// Opens a regular file of less than 4 GiB for reading; *fd is open only on LOAD_OK.
static LoadStatus open_rom_file(const char* path, int* fd, uint32_t* size) {
    struct stat info;
    if (stat(path, &info) != 0) return LOAD_EMPTY;
    if (!S_ISREG(info.st_mode)) return LOAD_NOT_A_FILE;
    if (info.st_size == 0) return LOAD_EMPTY;
    if (uint64_t(info.st_size) > UINT32_MAX) return LOAD_TOO_LARGE;

    // O_NONBLOCK: a path swapped for a pipe after the stat must not hang the open.
    *fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (*fd < 0) return LOAD_CANNOT_OPEN;
    struct stat opened;
    if (fstat(*fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(*fd);
        return LOAD_NOT_A_FILE;
    }
    *size = uint32_t(info.st_size);
    return LOAD_OK;
}

LoadStatus load_rom_file(const char* path, RomImage* image) {
    int fd;
    uint32_t size;
    LoadStatus status = open_rom_file(path, &fd, &size);
    if (status != LOAD_OK) return status;
    status = read_rom_bytes(fd, size, image);
    close(fd);
    return status;
}

LoadStatus load_rom_file_reusing(const char* path, std::vector<uint8_t>* buffer, RomView* view) {
    int fd;
    uint32_t size;
    LoadStatus status = open_rom_file(path, &fd, &size);
    if (status != LOAD_OK) return status;
    const size_t length = rom_buffer_length(size);
    if (buffer->size() < length) {
        try {
            buffer->resize(length);
        } catch (const std::bad_alloc&) {
            close(fd);
            return LOAD_NO_MEMORY;
        }
    }
    const bool complete = read_fully(fd, buffer->data(), size, 0) == size;
    close(fd);
    if (!complete) return LOAD_SHORT_READ;
    std::fill(buffer->begin() + size, buffer->begin() + length, 0);
    *view = RomView{buffer->data(), length, size};
    return LOAD_OK;
}

LoadStatus read_rom_bytes(int fd, uint32_t size, RomImage* image) {
    size_t length = rom_buffer_length(size);
    // Only a short file's buffer has a tail to clear; a large one is filled by the read.
    uint8_t* data =
        size < ROM_MIN_BUFFER ? (uint8_t*)calloc(length, 1) : allocate_large_buffer(length);
    if (!data) return LOAD_NO_MEMORY;
    if (!read_whole(fd, data, size)) {
        free(data);
        return LOAD_SHORT_READ;
    }
    *image = RomImage{data, length, size};
    return LOAD_OK;
}

void free_rom_image(RomImage* image) {
    free(image->data);
    *image = RomImage{nullptr, 0, 0};
}

LoadMessage load_failure_message(LoadStatus status, const char* path) {
    switch (status) {
    case LOAD_OK:
        break;
    case LOAD_EMPTY:
        return {"Error filesize", "is 0 bytes", ""};
    case LOAD_NOT_A_FILE:
        return {"Not a file:", path, ""};
    case LOAD_TOO_LARGE:
        return {"File is 4 GB or larger:", path, ""};
    case LOAD_CANNOT_OPEN:
        return {"Unable to open file:", path, ""};
    case LOAD_NO_MEMORY:
        return {"Not enough memory for:", path, ""};
    case LOAD_SHORT_READ:
        return {"Unable to read all of:", path, ""};
    }
    return {"", "", ""};
}
