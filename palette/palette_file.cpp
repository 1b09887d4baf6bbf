/*
 * Reads palette files by their contents, not their names. The first 64 bytes are split into lines
 * and checked for a JASC-PAL or GIMP Palette header; only then is the whole text split and passed
 * to that parser. Otherwise a size of exactly 768 or 772 bytes selects the RGB-triple reader. Each
 * parser fills a local Palette and copies it out only on success, so a failure leaves the caller's
 * palette as it was.
 */
#include "palette/palette_file.h"

#include <cstring>
#include <vector>

#include "fileio/file_io.h"

namespace {

constexpr size_t RGB_TRIPLES_BYTES = PALETTE_COLOURS * 3;      // raw, and .act without a count
// The four extra bytes are a big-endian colour count and an index that is never read.
constexpr size_t ACT_WITH_COUNT_BYTES = RGB_TRIPLES_BYTES + 4; // .act with count and index

// The text's lines without their line ends (LF or CR LF); a UTF-8 byte order mark is skipped.
std::vector<std::string> split_lines(const uint8_t* bytes, size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes), size);
    // compare from position 0 is valid even on empty text, so a file shorter than three bytes
    // simply does not match.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // A final newline leaves no empty last line, because start then equals the size: "a\nb\n"
        // gives {"a", "b"}, while "a\n\nb" keeps the empty middle line.
        start = end + 1;
    }
    return lines;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& line) {
    size_t first = 0, last = line.size();
    while (first < last && is_blank(line[first]))
        ++first;
    while (last > first && is_blank(line[last - 1]))
        --last;
    return line.substr(first, last - first);
}

// A decimal number 0..limit at *at, blanks before it skipped; *at moves past it.
bool read_number(const std::string& line, size_t* at, int limit, int* value) {
    size_t i = *at;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    const size_t first = i;
    long number = 0;
    // The loop stops once the number passes limit, so long digit strings cannot overflow: with
    // limit 255, "2560" stops at 256 and is refused.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && number <= limit)
        number = number * 10 + (line[i++] - '0');
    // Leading zeros are accepted, so "007" reads as 7; no digits at all fails.
    if (i == first || number > limit) return false;
    *at = i;
    *value = int(number);
    return true;
}

// "R G B" and, where `rest_allowed`, anything after a blank (a GIMP colour name).
bool read_colour(const std::string& line, bool rest_allowed, uint8_t rgb[3]) {
    size_t at = 0;
    for (int c = 0; c < 3; ++c) {
        int value = 0;
        if (!read_number(line, &at, 255, &value)) return false;
        // Each number must end at a blank or at the line's end, so "12,34,56" and "1a 2 3" are
        // refused.
        if (at < line.size() && !is_blank(line[at])) return false;
        rgb[c] = uint8_t(value);
    }
    // JASC lines may hold only trailing blanks after blue, while GIMP lines may go on with a
    // colour name.
    return rest_allowed || trimmed(line.substr(at)).empty();
}

std::string line_error(size_t index, const std::string& what) {
    // index counts from zero, but the message counts from one.
    return "line " + std::to_string(index + 1) + ": " + what;
}

bool parse_jasc(const std::vector<std::string>& lines, Palette* out, std::string* error) {
    if (lines.size() < 3 || trimmed(lines[1]) != "0100") {
        *error = line_error(1, "JASC-PAL version '0100' expected");
        return false;
    }
    size_t at = 0;
    int count = 0;
    const std::string count_line = trimmed(lines[2]);
    // The at check refuses trailing text such as "16 colours", and the count is capped at
    // PALETTE_COLOURS by read_number.
    if (!read_number(count_line, &at, PALETTE_COLOURS, &count) || at != count_line.size() ||
        count == 0) {
        *error = line_error(2, "a colour count of 1 to 256 expected");
        return false;
    }
    Palette palette = {};
    palette.count = count;
    // Lines after the announced colours are ignored.
    for (int i = 0; i < count; ++i) {
        const size_t index = 3 + size_t(i);
        if (index >= lines.size()) {
            *error = "the file ends after " + std::to_string(i) + " of its " +
                     std::to_string(count) + " colours";
            return false;
        }
        if (!read_colour(lines[index], false, palette.rgb[i])) {
            *error = line_error(index, "three numbers 0..255 expected: '" + lines[index] + "'");
            return false;
        }
    }
    *out = palette;
    return true;
}

bool parse_gimp(const std::vector<std::string>& lines, Palette* out, std::string* error) {
    Palette palette = {};
    palette.count = 0;
    for (size_t index = 1; index < lines.size(); ++index) {
        const std::string line = trimmed(lines[index]);
        if (line.empty() || line[0] == '#' || line.compare(0, 5, "Name:") == 0 ||
            line.compare(0, 8, "Columns:") == 0)
            continue;
        // The check comes before the read, so the colour after the last slot fails instead of
        // writing past rgb.
        if (palette.count == PALETTE_COLOURS) {
            *error = line_error(index, "more than 256 colours");
            return false;
        }
        // The colour is read from the trimmed line, but the message quotes the line as written.
        if (!read_colour(line, true, palette.rgb[palette.count])) {
            *error = line_error(index, "three numbers 0..255 expected: '" + lines[index] + "'");
            return false;
        }
        ++palette.count;
    }
    if (palette.count == 0) {
        *error = "the GIMP palette holds no colour";
        return false;
    }
    *out = palette;
    return true;
}

bool parse_triples(const uint8_t* bytes, size_t size, Palette* out, std::string* error) {
    Palette palette = {};
    // A plain 768-byte file fills every one of the PALETTE_COLOURS entries.
    palette.count = PALETTE_COLOURS;
    if (size == ACT_WITH_COUNT_BYTES) {
        // The count is big-endian in bytes 768 and 769; bytes 770 and 771 are not read.
        palette.count = bytes[RGB_TRIPLES_BYTES] << 8 | bytes[RGB_TRIPLES_BYTES + 1];
        if (palette.count == 0 || palette.count > PALETTE_COLOURS) {
            *error =
                "the .act colour count is " + std::to_string(palette.count) + ": 1 to 256 expected";
            return false;
        }
    }
    for (int i = 0; i < palette.count; ++i)
        std::memcpy(palette.rgb[i], bytes + 3 * i, 3);
    *out = palette;
    return true;
}

bool starts_with(const std::vector<std::string>& lines, const char* header) {
    return !lines.empty() && trimmed(lines[0]) == header;
}

} // namespace

bool parse_palette_file(const uint8_t* bytes, size_t size, Palette* palette, std::string* error) {
    // Text first: a text palette of exactly 768 bytes is still read as text.
    const std::vector<std::string> lines = split_lines(bytes, size < 64 ? size : 64);
    // Sniffing only the first 64 bytes keeps binary files from being split whole, and a text
    // palette is split again in full for its parser.
    if (starts_with(lines, "JASC-PAL")) return parse_jasc(split_lines(bytes, size), palette, error);
    if (starts_with(lines, "GIMP Palette"))
        return parse_gimp(split_lines(bytes, size), palette, error);
    if (size == RGB_TRIPLES_BYTES || size == ACT_WITH_COUNT_BYTES)
        return parse_triples(bytes, size, palette, error);
    *error = "not a palette file (" + std::to_string(size) +
             " bytes): JASC-PAL, GIMP Palette, or 768 or 772 bytes of RGB triples expected";
    return false;
}

bool load_palette_file(const std::string& path, Palette* palette, std::string* error) {
    std::string bytes;
    if (!read_whole_file(path, MAX_PALETTE_FILE_BYTES, &bytes, error)) return false;
    return parse_palette_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), palette,
                              error);
}
