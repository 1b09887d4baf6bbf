#pragma once
// What every fuzz target shares: a property check that aborts, a reader that takes
// fields off the front of the fuzz input, and heap blocks of an exact length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <unistd.h>

// A violated property is a finding like a crash: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) fuzz_fail(#condition, __FILE__, __LINE__);                               \
    } while (0)

[[noreturn]] inline void fuzz_fail(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: property violated: %s\n", file, line, condition);
    abort();
}

// Fields are taken from the front; a field the input no longer reaches reads as 0, so every
// input, however short, is a valid one.
class FuzzReader {
  public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size), used_(0) {}

    uint8_t take_u8() { return used_ < size_ ? data_[used_++] : 0; }

    // Little-endian: the first byte is the lowest.
    uint32_t take_bytes(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; i++)
            value |= uint32_t(take_u8()) << (8 * i);
        return value;
    }
    uint16_t take_u16() { return uint16_t(take_bytes(2)); }
    uint32_t take_u24() { return take_bytes(3); }
    uint32_t take_u32() { return take_bytes(4); }

    const uint8_t* rest() const { return data_ + used_; }
    size_t rest_size() const { return size_ - used_; }
    void skip(size_t count) { used_ += count < rest_size() ? count : rest_size(); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t used_;
};

// A heap block of exactly `length` bytes, so ASan reports a read or write one byte past it.
// A length of 0 still gets a block of its own, which no access may touch.
class ExactBuffer {
  public:
    explicit ExactBuffer(size_t length) : bytes_(new uint8_t[length]), length_(length) {}
    ExactBuffer(const uint8_t* content, size_t length) : ExactBuffer(length) {
        if (length > 0) memcpy(bytes_.get(), content, length);
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t length() const { return length_; }

  private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t length_;
};

// A directory of this process's own for the files a target reads and writes, emptied and
// removed when the fuzzer ends normally.
inline const std::string& scratch_directory() {
    static std::string path;
    if (path.empty()) {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vandrel-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) fuzz_fail("mkdtemp succeeds", __FILE__, __LINE__);
        path = pattern;
        atexit([] {
            if (DIR* directory = opendir(path.c_str())) {
                while (dirent* entry = readdir(directory)) {
                    std::string name = entry->d_name;
                    if (name != "." && name != "..") unlink((path + "/" + name).c_str());
                }
                closedir(directory);
            }
            rmdir(path.c_str());
        });
    }
    return path;
}

// Replaces the file's contents whole.
inline void put_file(const std::string& path, const uint8_t* bytes, size_t length) {
    FILE* file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(length == 0 || fwrite(bytes, 1, length, file) == length);
    FUZZ_CHECK(fclose(file) == 0);
}
