#pragma once
// Finding every place in an image that holds a pointer to a given offset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pointers/address_map.h"

struct PointerPlace {
    uint32_t offset; // file offset of the pointer's first byte
    uint32_t value;  // the value stored there (one of the values searched for)
};

// Most values one search looks for at once: every mirror of an address.
constexpr int MAX_POINTER_VALUES = MAX_MIRRORS;

// Every offset p, ascending, where a pointer in `format` read at p (wholly inside the image)
// equals one of values[0 .. value_count - 1]. Values that do not fit the width never match.
// The image is scanned a vector of offsets at a time, on two threads from 64 MiB on; its size
// is below 4 GiB.
std::vector<PointerPlace> find_pointer_values(const uint8_t* bytes, size_t size,
                                              PointerFormat format, const uint32_t* values,
                                              int value_count);

// The places whose pointer points to target_offset under the map: every mirror of the target's
// address, each cut to the pointer's width. A pointer narrower than the map's addresses does not
// name its bank, so places in any bank that hold the low bytes are listed.
std::vector<PointerPlace> find_pointers_to(const uint8_t* bytes, size_t size, const AddressMap& map,
                                           PointerFormat format, uint32_t target_offset);

// The ways of scanning, for the tests and the benchmark to compare; the first finds all.
enum PointerScanEngine { POINTER_SCAN_BEST, POINTER_SCAN_PORTABLE_ONE_THREAD };
std::vector<PointerPlace> find_pointer_values_with(PointerScanEngine engine, const uint8_t* bytes,
                                                   size_t size, PointerFormat format,
                                                   const uint32_t* values, int value_count);
