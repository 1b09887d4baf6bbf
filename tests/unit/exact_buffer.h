#pragma once
// A heap block of exactly the given bytes, so that a sanitizer sees any read past its end.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rom/rom_view.h"

struct ExactBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t length;

    explicit ExactBuffer(const std::vector<uint8_t>& content)
        : bytes(new uint8_t[content.empty() ? 1 : content.size()]), length(content.size()) {
        if (!content.empty()) std::memcpy(bytes.get(), content.data(), content.size());
    }
    static ExactBuffer filled(size_t length, uint8_t fill = 0) {
        return ExactBuffer(std::vector<uint8_t>(length, fill));
    }

    RomView view(uint32_t rom_size) const { return {bytes.get(), length, rom_size}; }
    RomView view() const { return view(static_cast<uint32_t>(length)); }
};
