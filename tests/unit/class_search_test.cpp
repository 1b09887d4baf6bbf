/*
 * Checks class_scan, which finds every offset where a text could be stored under one assumption.
 * Each class of characters, or a run of numbers, sits at consecutive units from some unknown base,
 * and the scan reports that base for each class. Texts are planted into byte images through encode
 * functions that stand for a game's encoding. The results, gathered by the collect sink, are
 * compared with expected offsets and bases. plain_scan restates the rule with no filtering and is
 * the reference for random and long images.
 */
#include "search/class_search.h"

#include <gtest/gtest.h>

#include "search/utf8_text.h"
#include "tests/unit/code_points.h"
#include "tests/unit/exact_buffer.h"
#include "tests/unit/noise.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// One reported match holds its offset and one base per class, with ABSENT_BASE for classes the
// text does not use.
struct Found {
    uint32_t offset;
    std::vector<int32_t> bases;
    bool operator==(const Found& o) const { return offset == o.offset && bases == o.bases; }
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    out << "{offset " << f.offset << ", bases";
    for (int32_t b : f.bases)
        out << " " << b;
    return out << "}";
}

struct Collector {
    size_t class_count;
    std::vector<Found> found;
};

// The scan hands over a bare pointer, so the count of bases comes from the Collector, and
// returning true lets the scan go on.
bool collect(void* context, uint32_t offset, const int32_t* bases) {
    Collector* c = static_cast<Collector*>(context);
    c->found.push_back({offset, std::vector<int32_t>(bases, bases + c->class_count)});
    return true;
}

std::vector<Found> scan(const RomView& rom, const ClassQuery& query) {
    // The number of bases per match is taken from the size of the query's anchor.
    Collector c = {query.anchor.size(), {}};
    class_scan(rom, query, collect, &c);
    return c.found;
}

void put_unit(std::vector<uint8_t>* image, size_t at, int unit, UnitWidth units) {
    // Little endian puts the low byte first, and any width other than these two is written big
    // endian. The caller must keep both bytes inside the image.
    if (units == UNITS_8) {
        (*image)[at] = uint8_t(unit);
    } else if (units == UNITS_16LE) {
        (*image)[at] = uint8_t(unit);
        (*image)[at + 1] = uint8_t(unit >> 8);
    } else {
        (*image)[at] = uint8_t(unit >> 8);
        (*image)[at + 1] = uint8_t(unit);
    }
}

// A game's encoding: the unit for each character, or -1 for characters it lacks.
using Encoding = int (*)(uint32_t c);

void plant(std::vector<uint8_t>* image, size_t at, const std::string& text, Encoding encode,
           UnitWidth units) {
    // Units go one after another from at, so the text must fit in the image.
    for (uint32_t c : utf8(text)) {
        put_unit(image, at, encode(c), units);
        at += unit_bytes(units);
    }
}

// Hiragana in gojuon order from 0x10, punctuation and voiced kana elsewhere.
int gojuon_game(uint32_t c) {
    // Example: さ is tenth after あ, so its unit is 0x1A. Voiced kana and 。 get units away from the
    // run, and anything else gets 0x00.
    static const std::vector<uint32_t> order =
        utf8("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれ"
             "ろわをん");
    for (size_t i = 0; i < order.size(); i++)
        if (order[i] == c) return 0x10 + int(i);
    if (c == 0x3002) return 0xFE; // 。
    if (c == 0x304C) return 0xB0; // が
    if (c == 0x3060) return 0xB7; // だ
    return 0x00;
}

// Shift-JIS: hiragana from 0x829F, katakana from 0x8340 (without the gap at 0x837F,
// which this text does not reach), Latin in the full-width block from 0x8281.
int shift_jis(uint32_t c) {
    // Example: か, 0x304B, gives 0x829F + 10 = 0x82A9, and characters not covered give 0x8140.
    if (c >= 0x3041 && c <= 0x3093) return 0x829F + int(c - 0x3041);
    if (c >= 0x30A1 && c <= 0x30DE) return 0x8340 + int(c - 0x30A1);
    if (c >= 'a' && c <= 'z') return 0x8281 + int(c - 'a');
    if (c >= 'A' && c <= 'Z') return 0x8260 + int(c - 'A');
    if (c == 0x3002) return 0x8142; // 。
    if (c == 0x30FC) return 0x815B; // ー
    return 0x8140;
}

struct Case {
    const char* name;
    KanaOrder kana;
    UnitWidth units;
    size_t at;           // where the text is planted in a 64-byte image of 0xEE
    const char* planted; // planted through `encoding`
    Encoding encoding;
    const char* searched; // the search text
    std::vector<Found> expected;
};

// Class order: a, A, 1, hiragana, katakana.
constexpr int32_t X = ABSENT_BASE;

TEST(ClassSearch, FindsJapaneseTextInEachEncodingAndAlignment) {
    // In the first case, が and 。 are in no gojuon class, so their units 0xB0 and 0xFE constrain
    // nothing. The second case fails because the orders disagree: planted in JIS order, さ is 0x14
    // and く is 0x0E, six apart, while gojuon puts く three below さ. The odd offsets show that every
    // byte offset is tried with 16-bit units. In the mixed case, H gives the upper-case base and ー
    // belongs to no class. The last case's 8 bytes end at byte 63.
    const Case cases[] = {
        {"gojuon order, voiced kana and full stop free",
         KANA_GOJUON,
         UNITS_8,
         5,
         "さくらがさいた。",
         gojuon_game,
         "さくらがさいた。",
         {{5, {X, X, X, 0x10, X}}}},
        {"gojuon search misses a jis-order text",
         KANA_GOJUON,
         UNITS_8,
         5,
         "さくら",
         [](uint32_t c) { return int(c - 0x3041); },
         "さくら",
         {}},
        {"shift-jis big endian, even offset",
         KANA_JIS,
         UNITS_16BE,
         8,
         "さくらがさいた。",
         shift_jis,
         "さくらがさいた",
         {{8, {X, X, X, 0x829F, X}}}},
        {"shift-jis big endian, odd offset",
         KANA_JIS,
         UNITS_16BE,
         9,
         "さくらがさいた。",
         shift_jis,
         "さくらがさいた",
         {{9, {X, X, X, 0x829F, X}}}},
        {"little endian, odd offset",
         KANA_JIS,
         UNITS_16LE,
         13,
         "さくらがさいた。",
         shift_jis,
         "さくらがさいた",
         {{13, {X, X, X, 0x829F, X}}}},
        {"hiragana, katakana and Latin: three bases",
         KANA_JIS,
         UNITS_16BE,
         4,
         "HPがスーパーでkaう",
         shift_jis,
         "HPがスーパーでkaう",
         {{4, {0x8281, 0x8260, X, 0x829F, 0x8340}}}},
        {"text ending on the last byte",
         KANA_JIS,
         UNITS_16LE,
         64 - 8,
         "ひらがな",
         shift_jis,
         "ひらがな",
         {{56, {X, X, X, 0x829F, X}}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh image of 0xEE bytes, so no case sees another's text.
        std::vector<uint8_t> bytes(64, 0xEE);
        plant(&bytes, c.at, c.planted, c.encoding, c.units);
        ExactBuffer image(bytes);
        ClassSet set = build_class_set(c.kana, {});
        EXPECT_EQ(scan(image.view(), class_query(set, utf8(c.searched), c.units)), c.expected)
            << c.name;
    }
}

TEST(ClassSearch, LatinLimitsWidenWithSixteenBitUnits) {
    // 'z' at 0xFFFF: base 0xFFE6 = 65535 - 25 is the highest; one more would leave the range.
    std::vector<uint8_t> bytes = {0xFF, 0xE6, 0xFF, 0xFF, 0xFF, 0xE7};
    ExactBuffer image(bytes);
    ClassSet set = build_class_set(KANA_NONE, {});
    EXPECT_EQ(scan(image.view(), class_query(set, utf8("az"), UNITS_16BE)),
              (std::vector<Found>{{0, {0xFFE6, X, X}}}));
    // One higher: 'a' at 0xFFE7 would put 'z' past 0xFFFF.
    std::vector<uint8_t> high = {0xFF, 0xE7, 0xFF, 0xE7};
    ExactBuffer high_image(high);
    EXPECT_TRUE(scan(high_image.view(), class_query(set, utf8("aa"), UNITS_16BE)).empty());
    // Below zero: 'b' at unit 0 would put 'a' at -1.
    std::vector<uint8_t> low = {0x00, 0x00, 0x00, 0x19};
    ExactBuffer low_image(low);
    EXPECT_TRUE(scan(low_image.view(), class_query(set, utf8("bz"), UNITS_16BE)).empty());
}

TEST(ClassSearch, CustomClassesTakeTheirCharactersFirst) {
    CharClass vowels;
    vowels.chars = utf8("aeiou");
    vowels.tag = "c1";
    ClassSet set = build_class_set(KANA_NONE, {vowels});
    // "tea": 'e' and 'a' are custom members (indexes 1 and 0), 't' stays lower case.
    std::vector<uint8_t> bytes = {0x99, 0x41, 0x21, 0x20, 0x99};
    ExactBuffer image(bytes);
    // There are four classes: the custom one first, then lower-case, upper-case and digits. 't'
    // sits 19 above 'a', so its base is 0x41 - 19 = 0x2E, while 'e' at 0x21 and 'a' at 0x20 agree
    // on the custom base 0x20.
    EXPECT_EQ(scan(image.view(), class_query(set, utf8("tea"), UNITS_8)),
              (std::vector<Found>{{1, {0x20, 0x41 - ('t' - 'a'), X, X}}}));
}

TEST(ClassSearch, NumberRunsDifferAsTheNumbersDo) {
    // A price list 10 20 35 100 stored with 5 added, 16-bit little endian at an odd offset.
    std::vector<uint8_t> bytes(20, 0);
    const int prices[] = {15, 25, 40, 105};
    for (int i = 0; i < 4; i++)
        put_unit(&bytes, 3 + 2 * i, prices[i], UNITS_16LE);
    ExactBuffer image(bytes);
    // The reported base is the unit of the first number: 15 stands for 10.
    EXPECT_EQ(scan(image.view(), value_query({10, 20, 35, 100}, UNITS_16LE)),
              (std::vector<Found>{{3, {15}}}));
    // A falling run, 8-bit: 9 5 7 at 0x40 0x3C 0x3E.
    std::vector<uint8_t> small = {0x01, 0x40, 0x3C, 0x3E};
    ExactBuffer small_image(small);
    EXPECT_EQ(scan(small_image.view(), value_query({9, 5, 7}, UNITS_8)),
              (std::vector<Found>{{1, {0x40}}}));
    // Numbers wider apart than a byte never match in 8-bit units.
    EXPECT_TRUE(scan(small_image.view(), value_query({0, 300}, UNITS_8)).empty());
}

TEST(ClassSearch, WeakTextCountsClassMembers) {
    ClassSet set = build_class_set(KANA_JIS, {});
    // 。 is in no class, so the first text has three members and the second four. Numbers count the
    // same way: three are weak and four are not.
    EXPECT_TRUE(is_weak_query(class_query(set, utf8("さく。ら"), UNITS_16BE)));
    EXPECT_FALSE(is_weak_query(class_query(set, utf8("さくらa"), UNITS_16BE)));
    EXPECT_TRUE(is_weak_query(value_query({1, 2, 3}, UNITS_8)));
    EXPECT_FALSE(is_weak_query(value_query({1, 2, 3, 4}, UNITS_8)));
}

TEST(ClassSearch, UnitWordsRoundTrip) {
    for (UnitWidth units : {UNITS_8, UNITS_16LE, UNITS_16BE}) {
        UnitWidth parsed = UNITS_8;
        // Every width's word parses back, and "16" alone names no width.
        ASSERT_TRUE(parse_unit_width(unit_width_word(units), &parsed));
        EXPECT_EQ(parsed, units);
    }
    UnitWidth unused = UNITS_8;
    EXPECT_FALSE(parse_unit_width("16", &unused));
}

// The rule read as plainly as it can be: every offset, every class, no filter.
std::vector<Found> plain_scan(const std::vector<uint8_t>& image, const std::vector<int>& class_at,
                              const std::vector<int32_t>& index_at, size_t class_count,
                              const std::vector<int32_t>& lowest,
                              const std::vector<int32_t>& highest, UnitWidth units) {
    // An empty text still covers one unit, so it matches wherever one unit fits. At each start,
    // the first character of a class fixes that class's base and checks that the whole class,
    // lowest to highest index, lands inside 0..top. Later characters of the class must give the
    // same base. Example: an 8-bit class of 46 with base 220 would need unit 265 and is refused.
    const size_t width = units == UNITS_8 ? 1 : 2;
    const int32_t top = units == UNITS_8 ? 255 : 65535;
    const size_t covered = std::max<size_t>(class_at.size(), 1) * width;
    std::vector<Found> found;
    for (size_t s = 0; s + covered <= image.size(); s++) {
        std::vector<int32_t> bases(class_count, ABSENT_BASE);
        bool ok = true;
        for (size_t i = 0; i < class_at.size() && ok; i++) {
            // Characters in no class match any unit.
            if (class_at[i] < 0) continue;
            size_t at = s + i * width;
            int32_t unit = units == UNITS_8      ? image[at]
                           : units == UNITS_16LE ? image[at] + 256 * image[at + 1]
                                                 : 256 * image[at] + image[at + 1];
            int32_t base = unit - index_at[i];
            int32_t& known = bases[class_at[i]];
            if (known == ABSENT_BASE) {
                known = base;
                ok = base + lowest[class_at[i]] >= 0 && base + highest[class_at[i]] <= top;
            } else {
                ok = known == base;
            }
        }
        if (ok) found.push_back({uint32_t(s), bases});
    }
    return found;
}

// The text read plainly: each character's class and place by walking the classes in order,
// the limits from the class sizes, or for numbers from the numbers themselves.
struct PlainText {
    std::vector<int> class_at;
    std::vector<int32_t> index_at, lowest, highest;
};

PlainText plain_classes(const ClassSet& set, const std::vector<uint32_t>& text) {
    // The first class holding a character wins, so a custom class, placed first, takes a character
    // from the built-in class. Each class may use indexes 0 to its size - 1.
    PlainText plain;
    for (uint32_t c : text) {
        int found = -1, index = 0;
        for (size_t k = 0; k < set.classes.size() && found < 0; k++)
            for (size_t i = 0; i < set.classes[k].chars.size() && found < 0; i++)
                if (set.classes[k].chars[i] == c) found = int(k), index = int(i);
        plain.class_at.push_back(found);
        plain.index_at.push_back(index);
    }
    for (const CharClass& cls : set.classes) {
        plain.lowest.push_back(0);
        plain.highest.push_back(int32_t(cls.chars.size()) - 1);
    }
    return plain;
}

PlainText plain_numbers(const std::vector<uint32_t>& numbers) {
    // Numbers form one class, indexed from the first number, and the limits are the smallest and
    // largest index. Both limits start at 0, the first number's own index. Example: 9 5 7 gives
    // indexes 0, -4 and -2, so lowest is -4 and highest is 0.
    PlainText plain = {{}, {}, {0}, {0}};
    for (uint32_t n : numbers) {
        int32_t index = int32_t(n) - int32_t(numbers[0]);
        plain.class_at.push_back(0);
        plain.index_at.push_back(index);
        plain.lowest[0] = std::min(plain.lowest[0], index);
        plain.highest[0] = std::max(plain.highest[0], index);
    }
    return plain;
}

TEST(ClassSearch, AgreesWithAPlainScanOnRandomImagesAndTexts) {
    // A fixed seed keeps the 400 rounds the same from run to run.
    std::mt19937 rng(1111);
    CharClass custom;
    custom.chars = utf8("ネコデアル");
    custom.tag = "c1";
    size_t matches = 0;
    for (int round = 0; round < 400; round++) {
        const UnitWidth units = UnitWidth(rng() % 3);
        const KanaOrder kana = KanaOrder(rng() % 3);
        const bool numbers = rng() % 5 == 0;
        ClassSet set = build_class_set(kana, rng() % 4 == 0 ? std::vector<CharClass>{custom}
                                                            : std::vector<CharClass>{});
        // Characters from the classes (and some free ones), or numbers.
        std::vector<uint32_t> text;
        // Lengths run from 0 to 6, so empty and one-character texts are covered.
        const int length = int(rng() % 7);
        for (int i = 0; i < length; i++) {
            if (numbers) {
                // With a planted base below 200 plus an index spread below 40, a number run in
                // 8-bit units stays within a byte: 199 + 39 = 238.
                text.push_back(rng() % (units == UNITS_8 ? 40 : 3000));
            } else if (rng() % 6 == 0) {
                text.push_back(0x3002); // free in every set
            } else {
                const CharClass& cls = set.classes[rng() % set.classes.size()];
                text.push_back(cls.chars[rng() % cls.chars.size()]);
            }
        }
        ClassQuery query = numbers ? value_query(text, units) : class_query(set, text, units);
        PlainText plain = numbers ? plain_numbers(text) : plain_classes(set, text);
        // Few distinct byte values make partial matches common; the text is planted too.
        const size_t size = 1 + rng() % 300;
        std::vector<uint8_t> bytes = noise(size, unsigned(round));
        const int spread = 1 + int(rng() % 4);
        for (uint8_t& b : bytes)
            b = uint8_t(b % spread + (rng() % 8 == 0 ? 0x82 : 0));
        const size_t covered = std::max<size_t>(text.size(), 1) * unit_bytes(units);
        // The text is planted only when it fits; otherwise the image is noise alone.
        if (covered <= size) {
            size_t at = rng() % (size - covered + 1);
            std::vector<int32_t> base(plain.lowest.size());
            for (size_t k = 0; k < base.size(); k++)
                base[k] = int32_t(rng() % 200) - plain.lowest[k];
            for (size_t i = 0; i < text.size(); i++) {
                int k = plain.class_at[i];
                // Characters in no class get a random unit.
                int unit = k < 0 ? int(rng()) : base[k] + plain.index_at[i];
                put_unit(&bytes, at + i * unit_bytes(units), unit & unit_max(units), units);
            }
        }
        ExactBuffer image(bytes);
        std::vector<Found> found = scan(image.view(), query);
        EXPECT_EQ(found, plain_scan(bytes, plain.class_at, plain.index_at, plain.lowest.size(),
                                    plain.lowest, plain.highest, units))
            << "round " << round;
        matches += found.size();
    }
    // Across all rounds, at least 1000 matches must be found.
    EXPECT_GT(matches, 1000u) << "the rounds exercise matches, not only misses";
}

TEST(ClassSearch, FilterBlocksAgreeWithThePlainScanOnLongImages) {
    // Long enough for the vector blocks and several filter chunks, with matches near the
    // chunk edges and at the end.
    for (UnitWidth units : {UNITS_8, UNITS_16LE, UNITS_16BE}) {
        std::vector<uint8_t> bytes = noise(3 * 4096 + 77, 7);
        for (uint8_t& b : bytes)
            b &= 0x03;
        ClassSet set = build_class_set(KANA_JIS, {});
        std::vector<uint32_t> text = utf8("かきくけ");
        ClassQuery query = class_query(set, text, units);
        for (size_t at : {size_t(4095), size_t(8190), bytes.size() - 8})
            for (int i = 0; i < 4; i++)
                put_unit(&bytes, at + i * unit_bytes(units), 0x20 + 2 * i, units);
        ExactBuffer image(bytes);
        std::vector<Found> found = scan(image.view(), query);
        PlainText plain = plain_classes(set, text);
        EXPECT_EQ(found, plain_scan(bytes, plain.class_at, plain.index_at, plain.lowest.size(),
                                    plain.lowest, plain.highest, units));
        // At least three matches must come back, as many as were planted.
        EXPECT_GE(found.size(), 3u);
    }
}

TEST(ClassSearch, SinkCanStopTheScan) {
    std::vector<uint8_t> bytes(100, 0x30);
    ExactBuffer image(bytes);
    ClassSet set = build_class_set(KANA_NONE, {});
    int calls = 0;
    // Every offset from 0 to 96 matches, since unit 0x3030 leaves room for 'a' to 'z'. The sink's
    // third call returns false, and the count shows the scan stopped there.
    class_scan(
        image.view(), class_query(set, utf8("aa"), UNITS_16LE),
        [](void* context, uint32_t, const int32_t*) { return ++*static_cast<int*>(context) < 3; },
        &calls);
    EXPECT_EQ(calls, 3);
}

} // namespace
