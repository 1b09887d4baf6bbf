/*
 * Tests the pointer search. find_pointers_to takes a target offset and an address map and finds
 * every place holding a value that, as the cases show, a console pointer to that target may take.
 * find_pointer_values scans for given values in one width and byte order. Each result is compared
 * with a scan that reads one offset at a time through read_pointer. The vector and threaded scans
 * are also compared with the portable single-thread one. The equality and print operators for
 * PointerPlace let EXPECT_EQ compare and show whole vectors of places.
 */
#include "pointers/pointer_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "noise.h"

// Found where std::vector's comparison and GoogleTest's printer look for them.
bool operator==(const PointerPlace& a, const PointerPlace& b) {
    // The value takes part in equality because one search can look for several values at once.
    return a.offset == b.offset && a.value == b.value;
}

std::ostream& operator<<(std::ostream& out, const PointerPlace& place) {
    // The stream is switched back to decimal so that later output to it is not left in hex.
    return out << std::hex << "{" << place.offset << ": " << place.value << "}" << std::dec;
}

namespace {

// Every place, read one offset at a time with read_pointer, that holds one of the values.
std::vector<PointerPlace> places_read_one_by_one(const std::vector<uint8_t>& image,
                                                 PointerFormat format,
                                                 const std::vector<uint32_t>& values) {
    std::vector<PointerPlace> places;
    for (size_t p = 0; p < image.size(); ++p) {
        uint32_t value;
        // When read_pointer returns false, for instance where the width no longer fits before the
        // end, that offset is skipped and nothing is read past the image.
        if (!read_pointer(image.data(), image.size(), p, format, &value)) continue;
        for (uint32_t wanted : values) {
            if (value == wanted) {
                places.push_back({uint32_t(p), value});
                // Stopping at the first equal value lists a place only once, even when the value
                // list repeats it.
                break;
            }
        }
    }
    return places;
}

// One synthetic image per map: noise with pointers to one target planted at odd places, the
// image's last bytes among them, and the values hard-coded as the console would store them.
TEST(PointerSearch, FindsThePointersPlantedForEachMap) {
    struct Case {
        const char* what;
        AddressMapKind kind;
        size_t image_size;
        uint32_t base;
        PointerFormat format;
        uint32_t target;
        std::vector<uint32_t> stored; // every form a pointer to target takes
    };
    // Worked values: the linear map adds the base, so 0x80000000 + 0x1234 = 0x80001234 and 0x100 +
    // 0x1234 = 0x1334. The NES target 16 + 0x4000 + 0x2AB sits in the second bank and is stored as
    // 0x82AB. LoROM offset 0x12345 gives 0x02A345 and its copy 0x82A345; with the 0x200 copier
    // header it gives 0x12145, which maps to 0x02A145. GB offset 0x1C0DE gives 0x40DE, and GBA
    // adds 0x08000000.
    const Case cases[] = {
        {"linear", MAP_LINEAR, 0x9000, 0x80000000, {4, POINTER_LITTLE}, 0x1234, {0x80001234}},
        {"linear 2 bytes big-endian",
         MAP_LINEAR,
         0x9000,
         0x100,
         {2, POINTER_BIG},
         0x1234,
         {0x1334}},
        {"nes", MAP_NES, 16 + 4 * 0x4000, 0, {2, POINTER_LITTLE}, 16 + 0x4000 + 0x2AB, {0x82AB}},
        {"nes fixed bank",
         MAP_NES,
         16 + 4 * 0x4000,
         0,
         {2, POINTER_LITTLE},
         16 + 0xC000 + 0x11,
         {0xC011}},
        {"snes-lorom",
         MAP_SNES_LOROM,
         0x40000,
         0,
         {3, POINTER_LITTLE},
         0x12345,
         {0x02A345, 0x82A345}},
        {"snes-lorom 2 bytes", MAP_SNES_LOROM, 0x40000, 0, {2, POINTER_LITTLE}, 0x12345, {0xA345}},
        {"snes-lorom copier header",
         MAP_SNES_LOROM,
         0x40200,
         0,
         {3, POINTER_LITTLE},
         0x12345,
         {0x02A145, 0x82A145}},
        {"snes-hirom",
         MAP_SNES_HIROM,
         0x40000,
         0,
         {3, POINTER_LITTLE},
         0x29ABC,
         {0xC29ABC, 0x429ABC, 0x029ABC, 0x829ABC}},
        {"gb", MAP_GB, 0x20000, 0, {2, POINTER_LITTLE}, 0x1C0DE, {0x40DE}},
        {"gba", MAP_GBA, 0x30000, 0, {4, POINTER_LITTLE}, 0x2468A, {0x0802468A}},
        {"genesis", MAP_GENESIS, 0x30000, 0, {4, POINTER_BIG}, 0x2468A, {0x0002468A}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = noise(c.image_size, unsigned(c.image_size));
        // The NES map reads a header, so the test writes the four magic bytes and sets byte 4 to
        // 4, which matches the four 0x4000-byte banks in the image size.
        if (c.kind == MAP_NES) {
            std::memcpy(image.data(), "NES\x1A", 4);
            image[4] = 4;
        }
        // The last pointer ends on the image's final byte, so a scan that stops one offset early
        // misses it.
        const size_t last = image.size() - c.format.width;
        // Most of these offsets are not multiples of the width, so a search that looked only at
        // aligned places would miss them.
        const size_t planted_at[] = {3, 0x101, 0x2001, 0x5FFE, last};
        // Planted values cycle through c.stored. With five places and at most four forms, every
        // form is planted at least once; for HiROM, i % 4 gives 0, 1, 2, 3, 0.
        for (size_t i = 0; i < sizeof planted_at / sizeof planted_at[0]; ++i)
            ASSERT_TRUE(write_pointer(image.data(), image.size(), planted_at[i], c.format,
                                      c.stored[i % c.stored.size()]));
        // c.base matters only to the linear maps here, where it is added to the offset.
        AddressMap map = make_address_map(c.kind, image.data(), image.size(), -1, c.base);

        std::vector<PointerPlace> found =
            find_pointers_to(image.data(), image.size(), map, c.format, c.target);
        // The noise may hold further chance matches, so the result is compared with the naive scan
        // over all stored forms rather than with the planted list alone.
        EXPECT_EQ(found, places_read_one_by_one(image, c.format, c.stored)) << c.what;
        // Separately, each of the five planted offsets must be among the places found.
        size_t planted_found = 0;
        for (const PointerPlace& place : found)
            for (size_t at : planted_at)
                planted_found += place.offset == at;
        EXPECT_EQ(planted_found, 5u) << c.what;
    }
}

// Bytes drawn from three values make first-two-byte hits at every few offsets, so the vector
// filter's survivors, the block edges and the tail all get exercised.
TEST(PointerSearch, TheVectorScanFindsWhatTheOneByOneScanFinds) {
    // The odd length means the tail left after the last whole block is never empty for any
    // power-of-two block width.
    std::vector<uint8_t> image = noise(100003, 7);
    for (uint8_t& b : image)
        b = uint8_t(0x40 + b % 3);
    const PointerFormat formats[] = {
        {2, POINTER_LITTLE}, {3, POINTER_LITTLE}, {3, POINTER_BIG}, {4, POINTER_BIG}};
    // A value wider than the format is dropped, as ValuesTooWideOrRepeatedAreTakenOnce shows.
    // Which of these values can match therefore depends on the width.
    const uint32_t values[] = {0x41424041, 0x00414240, 0x00004041, 0x42424242};
    for (PointerFormat format : formats) {
        // Sizes 0 and 1 hold no whole pointer, and 33 and 34 differ by one so the tail length
        // changes.
        for (size_t size : {size_t(0), size_t(1), size_t(33), size_t(34), image.size()}) {
            std::vector<PointerPlace> best =
                find_pointer_values(image.data(), size, format, values, 4);
            std::vector<PointerPlace> plain = find_pointer_values_with(
                POINTER_SCAN_PORTABLE_ONE_THREAD, image.data(), size, format, values, 4);
            EXPECT_EQ(best, plain) << format.width << " " << size;
            if (size == image.size()) {
                // This stops the comparison from passing trivially on a fixture that matches
                // nothing.
                EXPECT_GT(best.size(), 100u) << "the fixture gives many hits";
            }
        }
    }
}

// From 64 MiB on the image is split between two threads: places on both sides of the split, on
// it, and at the very end come out once each and in order.
TEST(PointerSearch, LargeImagesAreSplitWithoutLosingPlaces) {
    // Five bytes past 64 MiB, so the image reaches the two-thread size and has an odd length.
    const size_t size = (size_t(64) << 20) + 5;
    std::vector<uint8_t> image(size, 0);
    const PointerFormat format = {4, POINTER_LITTLE};
    const uint32_t value = 0x08ABCDEF;
    // middle is half the number of start offsets (size - 3), rounded down. The pointer at middle -
    // 2 crosses it, the next two follow without overlapping, and size - 4 ends on the last byte.
    const size_t middle = (size - 4 + 1) / 2;
    const size_t planted[] = {0, middle - 2, middle - 1 + 4, middle + 3 + 4, size - 4};
    std::vector<PointerPlace> expected;
    for (size_t at : planted) {
        ASSERT_TRUE(write_pointer(image.data(), size, at, format, value));
        expected.push_back({uint32_t(at), value});
    }
    // One value is passed by pointer with a count of 1. The expected list is in ascending offset
    // order, so a thread that reported out of order would fail.
    EXPECT_EQ(find_pointer_values(image.data(), size, format, &value, 1), expected);
}

TEST(PointerSearch, ValuesTooWideOrRepeatedAreTakenOnce) {
    // Read as little-endian, these bytes give 0x1234 at offsets 0 and 2, 0x3412 at offset 1 and
    // 0x0012 at offset 3.
    const std::vector<uint8_t> image = {0x34, 0x12, 0x34, 0x12, 0x00};
    // 0x1234 appears twice and must not add a second entry for the same place. 0x11234 needs three
    // bytes, so it cannot match in two.
    const uint32_t values[] = {0x1234, 0x1234, 0x11234};
    const std::vector<PointerPlace> expected = {{0, 0x1234}, {2, 0x1234}};
    EXPECT_EQ(find_pointer_values(image.data(), image.size(), {2, POINTER_LITTLE}, values, 3),
              expected);
    // Given only the too-wide value, the search finds nothing, so the value is not cut down to its
    // low bytes 0x1234.
    EXPECT_TRUE(find_pointer_values(image.data(), image.size(), {2, POINTER_LITTLE}, values + 2, 1)
                    .empty());
}

TEST(PointerSearch, ATargetTheCpuDoesNotSeeHasNoPointers) {
    std::vector<uint8_t> image(0x8000, 0);
    AddressMap map = make_address_map(MAP_NES, image.data(), image.size(), -1, 0);
    // The empty result shows the target is refused before any scan. Otherwise the zero pairs would
    // all match.
    EXPECT_TRUE(find_pointers_to(image.data(), image.size(), map, {2, POINTER_LITTLE}, 4).empty())
        << "offset 4 lies in the header; zeros would match a value of 0";
}

} // namespace
