#pragma once
// What dump, insert and hex --table share: reading a table file with its warnings, and the
// pointer table options.
#include <cstdio>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "text/script_insert.h"
#include "text/text_table.h"
#include "tools/vandrel_tool/pointer_options.h"

// Reads the table; warnings go to err as "vandrel-tool: PATH: line N: ...". False (after
// reporting) when the table is refused.
bool load_table(const std::string& path, TextTable* table, FILE* err);

// --pointers OFFSET --count N [--width 2|3|4] [--endian little|big] [--map NAME]
struct PointerArguments {
    CLI::Option* pointers;
    CLI::Option* count;
    PointerFormatOptions pointer_format; // --width, --endian, --map
    std::string pointers_text, count_text;
    // Checked values.
    bool given = false; // --pointers
    uint64_t table_offset = 0;
    uint64_t pointer_count = 0;
    AddressMapKind map_kind = MAP_LINEAR;
    PointerFormat format = {4, POINTER_LITTLE};
};
void add_pointer_options(CLI::App* command, PointerArguments* arguments);
// Checks the values (usage errors); the map itself needs the ROM: see pointer_table.
bool check_pointer_options(PointerArguments* arguments, std::string* error);
// The pointer table the options describe over this ROM.
PointerTable pointer_table(const PointerArguments& arguments, const uint8_t* rom, size_t size);

// The help lines of the pointer options, the same in dump and insert.
#define POINTER_OPTIONS_HELP                                                                       \
    "  --pointers OFFSET  the pointer table at OFFSET (a file offset) points to the strings\n"     \
    "  --count N        how many pointers it holds (with --pointers)\n"                            \
    "  --width 2|3|4    bytes a pointer (default: the console's own, 4 for linear)\n"              \
    "  --endian little|big  byte order of a pointer (default: the console's own)\n"                \
    "  --map NAME       how the console's CPU sees the file: linear (default), nes,\n"             \
    "                   snes-lorom, snes-hirom, gb, gba, genesis\n"
