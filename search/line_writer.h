#pragma once
// Appends text to a caller's fixed buffer; whatever does not fit is dropped and the
// buffer always ends with a NUL.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class LineWriter {
  public:
    LineWriter(char* out, size_t out_size) : out_(out), size_(out_size), used_(0) {
        if (size_ > 0) out_[0] = '\0';
    }

    void put(char c) {
        if (used_ + 1 < size_) {
            out_[used_++] = c;
            out_[used_] = '\0';
        }
    }

    void put(const char* text) {
        while (*text)
            put(*text++);
    }

    void put_blanks(int count) {
        for (int i = 0; i < count; i++)
            put(' ');
    }

    // Two upper-case digits.
    void hex_byte(uint8_t byte) {
        static const char DIGITS[] = "0123456789ABCDEF";
        put(DIGITS[byte >> 4]);
        put(DIGITS[byte & 15]);
    }

    __attribute__((format(printf, 2, 3))) void format(const char* pattern, ...) {
        if (used_ + 1 >= size_) return;
        va_list args;
        va_start(args, pattern);
        int written = vsnprintf(out_ + used_, size_ - used_, pattern, args);
        va_end(args);
        if (written > 0)
            used_ += static_cast<size_t>(written) < size_ - used_ ? written : size_ - used_ - 1;
    }

  private:
    char* out_;
    size_t size_;
    size_t used_;
};
