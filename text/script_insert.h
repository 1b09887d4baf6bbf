#pragma once
// Putting a script back into a ROM, and the strings a pointer table points to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pointers/address_map.h"
#include "text/script.h"

// count pointers of one format, one after another from table_offset.
struct PointerTable {
    AddressMap map;
    PointerFormat format;
    uint32_t table_offset;
    uint32_t count;
};

// The file offset each pointer points to, in table order. False with "pointer #K at 0x...:
// ..." for a pointer past the end of the file or one that points outside it.
bool read_pointer_targets(const uint8_t* bytes, size_t size, const PointerTable& pointers,
                          std::vector<uint32_t>* targets, std::string* error);

// The strings at the targets in table order, each once, with the indexes of every pointer
// to it.
std::vector<ScriptString> dump_pointed_strings(const TextTable& table, const uint8_t* bytes,
                                               size_t size, const std::vector<uint32_t>& targets);

// A string insert moved, and the values its pointers now hold.
struct MovedString {
    int line;                     // its header's line in the script
    uint32_t from, to;            // file offsets
    std::vector<int> pointers;    // their indexes in the table
    std::vector<uint32_t> values; // what each now holds
};

// Writes the strings into *rom (a copy of `original`, the same size). A string whose text and
// end are those of the original leaves its bytes untouched, so an unchanged script gives the
// ROM back byte for byte. A changed string goes where it was when it fits the original's
// room; otherwise, without pointers, it is an error naming its line and by how many bytes it
// is too long. With pointers, strings whose header lists them (#K) and that no longer fit are
// moved, first fit in the script's order, into the space the original strings used and no
// string uses now, and their pointers rewritten. When the free space is in pieces that do not
// hold them, every string that may move is packed afresh, largest first, into the space those
// strings used and what is free: a changed string with pointers, or an unchanged one with
// pointers whose bytes nothing else reads; places its narrow pointers cannot reach are
// skipped. A script that needs more space than there is names the shortfall; one that fits
// in total but not even so says so with the free pieces' sizes. A changed string that fits
// its room but would write over bytes another string still reads (an unchanged string whose
// tail it is, or the string of a pointer the script leaves out) is treated as one that no
// longer fits, so every pointer reads its own string. *moved, when given, lists every string
// that moved in the script's order.
bool insert_script(const TextTable& table, const std::vector<ScriptString>& strings,
                   const PointerTable* pointers, const uint8_t* original, size_t size,
                   std::vector<uint8_t>* rom, std::string* error,
                   std::vector<MovedString>* moved = nullptr);
