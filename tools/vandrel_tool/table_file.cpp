/*
 * Builds a table file by passing every byte value through relative_char with the match's three
 * bases.
 */
#include "tools/vandrel_tool/table_file.h"

#include <cstdio>

#include "search/match_table.h"

std::string table_file_text(const MatchBases& bases) {
    std::string table;
    for (int byte = 0; byte <= 255; byte++) {
        char c = relative_char(byte, bases.lower_base, bases.upper_base, bases.digit_base);
        // relative_char's '.' marks a byte with no letter or digit, which gets no line.
        if (c == '.') continue;
        char line[8];
        std::snprintf(line, sizeof line, "%02X=%c\n", byte, c);
        table += line;
    }
    return table;
}
