#pragma once
// --map, --width and --endian: how the console sees the file and what its pointers look
// like, checked the same way in pointers, dump and insert.
#include <string>

#include <CLI/CLI.hpp>

#include "pointers/address_map.h"

struct PointerFormatOptions {
    CLI::Option* map = nullptr;
    CLI::Option* width = nullptr;
    CLI::Option* endian = nullptr;
    std::string map_text, width_text, endian_text;
};

// Each option on its own, so that a command declares them in the order of its help.
void add_map_option(CLI::App* command, PointerFormatOptions* options);
void add_width_option(CLI::App* command, PointerFormatOptions* options);
void add_endian_option(CLI::App* command, PointerFormatOptions* options);

// The map (linear unless --map says otherwise) and the pointer format (the map's own, changed
// by --width and --endian). False with the usage message: "--map must be one of linear|nes|...,
// not 'psx'", "--width must be 2, 3 or 4, not '5'", "--endian must be little or big, not 'x'".
bool check_pointer_format_options(const PointerFormatOptions& options, AddressMapKind* kind,
                                  PointerFormat* format, std::string* error);
