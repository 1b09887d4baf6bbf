// Turns a seed written as text into the bytes the fuzzer reads: seed_from_hex in.hex out.
//
// The text holds, separated by blanks or line ends:
//   4A 00 ff        bytes in hex, two digits each (several may stand together: 4A00FF)
//   00*1100         a byte repeated: 1100 zero bytes
//   "Sword"         the characters between the quotes, as they are
//   # a remark      up to the end of the line
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static int fail(const std::string& file, const std::string& why) {
    fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: seed_from_hex in.hex out\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) return fail(argv[1], "cannot be read");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    std::vector<unsigned char> bytes;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isspace(static_cast<unsigned char>(c))) {
            i++;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                i++;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return fail(argv[1], "a quote is not closed");
            bytes.insert(bytes.end(), text.begin() + i + 1, text.begin() + end);
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])))
                end++;
            std::string token = text.substr(i, end - i);
            i = end;
            size_t star = token.find('*');
            std::string digits = token.substr(0, star);
            long repeat =
                star == std::string::npos ? 1 : strtol(token.c_str() + star + 1, nullptr, 10);
            if (digits.empty() || digits.size() % 2 != 0 || repeat < 0)
                return fail(argv[1], "not a byte: " + token);
            std::vector<unsigned char> run;
            for (size_t d = 0; d < digits.size(); d += 2) {
                int high = hex_digit(digits[d]), low = hex_digit(digits[d + 1]);
                if (high < 0 || low < 0) return fail(argv[1], "not a byte: " + token);
                run.push_back(static_cast<unsigned char>(high * 16 + low));
            }
            for (long r = 0; r < repeat; r++)
                bytes.insert(bytes.end(), run.begin(), run.end());
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : fail(argv[2], "cannot be written");
}
