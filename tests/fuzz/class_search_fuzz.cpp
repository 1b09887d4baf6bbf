// The widened search (kana orders, 16-bit units, number runs) with any text over any image,
// held against a plain reading of the rule. The image lives in a heap block of exactly its
// length, so a vector load one byte too far is reported.
//
// Input: a flag byte, the text's length n (0..255), n text bytes, then the image (or, with
// STRETCHED, two bytes of length and the pattern the image repeats).
#include "search/class_search.h"

#include <algorithm>
#include <vector>

#include "fuzz_support.h"

namespace {

enum Flags {
    UNITS = 0x3,      // 0 8-bit, 1 16-bit LE, 2 or 3 16-bit BE
    KANA = 0xC,       // 0 none, 4 gojuon, 8 or 12 jis
    NUMBERS = 0x10,   // the text bytes are numbers, two each
    STRETCHED = 0x20, // the image repeats its pattern to 4096 + n % 8192 bytes
};

// Text bytes become characters that land in the classes: Latin, kana of both blocks, and
// a few free ones.
uint32_t text_char(uint8_t b) {
    static const char LATIN[] = "abcxyzABCXYZ1589 0.";
    if (b < sizeof LATIN - 1) return uint8_t(LATIN[b]);
    return 0x3041 + (b - (sizeof LATIN - 1)) * 0xBB / 236; // U+3041 .. U+30FB
}

struct Found {
    uint32_t offset;
    std::vector<int32_t> bases;
    bool operator==(const Found& o) const { return offset == o.offset && bases == o.bases; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const uint8_t flags = in.take_u8();
    const UnitWidth units = UnitWidth(std::min(flags & UNITS, 2));
    const KanaOrder kana = KanaOrder(std::min((flags & KANA) >> 2, 2));
    const int length = in.take_u8();
    std::vector<uint32_t> text;
    for (int i = 0; i < length; i++)
        text.push_back((flags & NUMBERS) ? in.take_u16() : text_char(in.take_u8()));
    const ClassSet set = build_class_set(kana, {});
    const ClassQuery query =
        (flags & NUMBERS) ? value_query(text, units) : class_query(set, text, units);

    std::vector<uint8_t> image(in.rest(), in.rest() + in.rest_size());
    if (flags & STRETCHED) {
        size_t stretched = 4096 + in.take_u16() % 8192;
        std::vector<uint8_t> pattern(in.rest(), in.rest() + in.rest_size());
        image.assign(stretched, 0);
        for (size_t i = 0; !pattern.empty() && i < stretched; i++)
            image[i] = pattern[i % pattern.size()];
    }
    ExactBuffer buffer(image.data(), image.size());
    const RomView rom = {buffer.data(), buffer.length(), uint32_t(buffer.length())};

    // The plain reading: every offset whose text fits, each class's base from its first
    // member, every member the same base, the class's whole range within the unit's.
    const size_t classes = query.anchor.size();
    const size_t width = unit_bytes(units);
    const int32_t top = unit_max(units);
    std::vector<Found> expected;
    for (size_t s = 0; s + std::max(text.size(), size_t(1)) * width <= image.size(); s++) {
        std::vector<int32_t> bases(classes, ABSENT_BASE);
        bool ok = true;
        for (size_t i = 0; i < text.size() && ok; i++) {
            int k = query.class_at[i];
            if (k < 0) continue;
            size_t at = s + i * width;
            int32_t unit = width == 1            ? image[at]
                           : units == UNITS_16LE ? image[at] | image[at + 1] << 8
                                                 : image[at] << 8 | image[at + 1];
            int32_t base = unit - query.index_at[i];
            if (bases[k] == ABSENT_BASE) {
                bases[k] = base;
                ok = base + query.lowest[k] >= 0 && base + query.highest[k] <= top;
            } else {
                ok = bases[k] == base;
            }
        }
        if (ok) expected.push_back({uint32_t(s), bases});
    }

    struct Sink {
        size_t classes;
        std::vector<Found> found;
    } sink = {classes, {}};
    class_scan(
        rom, query,
        [](void* context, uint32_t offset, const int32_t* bases) {
            Sink* s = static_cast<Sink*>(context);
            s->found.push_back({offset, std::vector<int32_t>(bases, bases + s->classes)});
            return true;
        },
        &sink);
    FUZZ_CHECK(sink.found == expected);
    return 0;
}
