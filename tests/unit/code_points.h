#pragma once
// Test texts written as UTF-8 literals, as the code points the search works on.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "search/utf8_text.h"

inline std::vector<uint32_t> utf8(const std::string& text) {
    std::vector<uint32_t> code_points;
    size_t bad_at = 0;
    EXPECT_TRUE(decode_utf8(text, &code_points, &bad_at)) << text;
    return code_points;
}
