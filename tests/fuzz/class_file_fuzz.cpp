// Class files of any bytes: a file is either refused with a line and a reason, or gives
// classes in which no character stands twice, which written back as UTF-8 lines read the same.
#include "search/char_classes.h"

#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "search/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CharClass> classes;
    std::string error;
    if (!parse_class_file(bytes, &classes, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(classes.empty());
        return 0;
    }
    FUZZ_CHECK(!classes.empty() && classes.size() <= size_t(MAX_CUSTOM_CLASSES));
    std::set<uint32_t> seen;
    // A byte-order mark of its own, so that a first class starting with U+FEFF keeps it.
    std::string written = "\xEF\xBB\xBF";
    for (const CharClass& cls : classes) {
        FUZZ_CHECK(!cls.chars.empty());
        for (uint32_t c : cls.chars) {
            FUZZ_CHECK(seen.insert(c).second);
            FUZZ_CHECK(c >= 0x20 && c != 0x7F && c <= 0x10FFFF);
        }
        if (cls.chars[0] == '#') continue; // would read as a remark
        written += encode_utf8(cls.chars) + "\n";
    }
    std::vector<CharClass> again;
    if (written.size() == 3) return 0;
    FUZZ_CHECK(parse_class_file(written, &again, &error));
    size_t k = 0;
    for (const CharClass& cls : classes) {
        if (cls.chars[0] == '#') continue;
        FUZZ_CHECK(again[k++].chars == cls.chars);
    }
    return 0;
}
