// The match lines and hex lines at every offset of a fuzzed image, up to and past its
// end, and at offsets of seven to nine hex digits; into lines of full and of cut size.
//
// Input: three bases (two bytes each), a flag byte, the size of the cut line, the image.
#include "hexview/hex_lines.h"
#include "search/match_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_lines.h"

namespace {

enum Flags {
    NO_FILE = 1, // rom.size 0: the hex view shows its placeholder row
};

// 0..255, or one of the values above 255 that all mean no base.
int base_from(uint16_t bits) {
    return bits % 272;
}

size_t offset_digits(uint64_t offset) {
    size_t digits = 0;
    for (; offset > 0; offset >>= 4)
        digits++;
    return digits < 6 ? 6 : digits;
}

// Formats into a heap block of exactly `out_size` bytes; what fits of the full line and a
// NUL must be all that lands there.
template <typename Format> void check_cut(Format format, size_t out_size, const std::string& full) {
    ExactBuffer out(out_size);
    format(reinterpret_cast<char*>(out.data()), out_size);
    if (out_size == 0) return;
    const size_t kept = std::min(full.size(), out_size - 1);
    FUZZ_CHECK(memcmp(out.data(), full.data(), kept) == 0);
    FUZZ_CHECK(out.data()[kept] == 0);
}

// Columns of a match line whose offset has six digits; `shift` more for a longer offset.
void check_match_columns(const std::string& line, size_t shift) {
    FUZZ_CHECK(line.size() == 68 + shift);
    FUZZ_CHECK(line.compare(6 + shift, 2, ": ") == 0);
    for (size_t k = 0; k < 8; k++)
        FUZZ_CHECK(line[8 + shift + 3 * k + 2] == ' ');
    FUZZ_CHECK(line[32 + shift] == '[' && line[41 + shift] == ']' && line[42 + shift] == ' ');
    FUZZ_CHECK(line.compare(43 + shift, 2, "a=") == 0 && line.compare(48 + shift, 2, "A=") == 0 &&
               line.compare(53 + shift, 2, "1=") == 0);
    FUZZ_CHECK(line[58 + shift] == '[' && line[67 + shift] == ']');
}

void check_match_line(const RomView& rom, uint32_t offset, int lower, int upper, int digit,
                      size_t cut_size) {
    auto format = [&](char* out, size_t out_size) {
        format_match_line(out, out_size, rom, offset, lower, upper, digit);
    };
    const std::string expected = reference_match_line(rom, offset, lower, upper, digit);
    ExactBuffer out(MATCH_LINE_SIZE);
    char* line = reinterpret_cast<char*>(out.data());
    format(line, MATCH_LINE_SIZE);
    FUZZ_CHECK(memchr(line, 0, MATCH_LINE_SIZE) != nullptr);
    FUZZ_CHECK(line == expected);
    check_match_columns(line, offset_digits(offset) - 6);
    check_cut(format, cut_size, expected);
}

// Columns of a hex line whose first offset has six digits; `shift` more for a longer one.
void check_hex_columns(const std::string& line, size_t shift) {
    FUZZ_CHECK(line.size() == 75 + shift);
    FUZZ_CHECK(line.compare(6 + shift, 2, ": ") == 0);
    for (size_t k = 0; k < 16; k++)
        FUZZ_CHECK(line[8 + shift + 3 * k + 2] == ' ');
    FUZZ_CHECK(line[56 + shift] == '[' && line[73 + shift] == ']' && line[74 + shift] == ' ');
}

void check_hex_line(const RomView& rom, uint32_t line_index, const HexBases& bases,
                    size_t cut_size) {
    auto format = [&](char* out, size_t out_size) {
        format_hex_line(out, out_size, rom, line_index, bases);
    };
    const std::string expected =
        reference_hex_line(rom, line_index, bases.lower_base, bases.upper_base, bases.digit_base);
    ExactBuffer out(HEX_LINE_SIZE);
    char* line = reinterpret_cast<char*>(out.data());
    format(line, HEX_LINE_SIZE);
    FUZZ_CHECK(memchr(line, 0, HEX_LINE_SIZE) != nullptr);
    FUZZ_CHECK(line == expected);
    if (rom.size == 0) {
        FUZZ_CHECK(std::string(line) == std::string(24, ' ') + "<No File Loaded>");
    } else {
        check_hex_columns(line, offset_digits(uint64_t(line_index) * 16) - 6);
    }
    check_cut(format, cut_size, expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader input(data, size);
    const int lower = base_from(input.take_u16());
    const int upper = base_from(input.take_u16());
    const int digit = base_from(input.take_u16());
    const uint8_t flags = input.take_u8();
    const size_t cut_size = input.take_u8();
    ExactBuffer image(input.rest(), input.rest_size());
    const RomView rom = {image.data(), image.length(),
                         (flags & NO_FILE) ? 0 : uint32_t(image.length())};

    std::vector<uint32_t> offsets;
    for (uint32_t offset = 0; offset <= image.length() + 9; offset++)
        offsets.push_back(offset);
    for (uint32_t far : {0xFFFFF8u, 0xFFFFFFu, 0x1000000u, 0x7FFFFFFFu, 0xFFFFFFF8u, 0xFFFFFFFFu})
        offsets.push_back(far);
    for (uint32_t offset : offsets)
        check_match_line(rom, offset, lower, upper, digit, cut_size);

    const HexBases bases = {lower, upper, digit};
    std::vector<uint32_t> line_indexes;
    for (uint32_t line_index = 0; line_index <= image.length() / 16 + 2; line_index++)
        line_indexes.push_back(line_index);
    for (uint32_t far : {0xFFFFFu, 0x100000u, 0xFFFFFFFu, 0x10000000u, 0xFFFFFFFFu})
        line_indexes.push_back(far);
    for (uint32_t line_index : line_indexes)
        check_hex_line(rom, line_index, bases, cut_size);
    return 0;
}
