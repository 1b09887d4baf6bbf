#pragma once
// A table file's text read into a table; the test fails where the text is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_table.h"

inline TextTable table_of(const std::string& text) {
    TextTable table;
    std::vector<TableWarning> warnings;
    std::string error;
    EXPECT_TRUE(parse_text_table(text, &table, &warnings, &error)) << error;
    return table;
}
