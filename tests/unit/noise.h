#pragma once
// Reproducible random bytes for fixtures: the same seed gives the same bytes on every run.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> noise(size_t length, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    return bytes;
}
