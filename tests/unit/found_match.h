#pragma once
// A match as the scan's sink receives it, comparable and printable in test messages.
#include <cstdint>
#include <ostream>

struct Found {
    uint32_t offset;
    int lower_base, upper_base, digit_base;
    bool operator==(const Found& o) const {
        return offset == o.offset && lower_base == o.lower_base && upper_base == o.upper_base &&
               digit_base == o.digit_base;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "{offset " << f.offset << ", bases " << f.lower_base << "/" << f.upper_base << "/"
               << f.digit_base << "}";
}
