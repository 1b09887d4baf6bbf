/*
 * Converts between ROM file offsets and the CPU addresses a console sees them at, and reads,
 * writes and prints stored pointers. make_address_map fixes the header size and the ROM size the
 * CPU sees, and mapped_offset strips that header. cpu_addresses and file_offset_of then convert
 * each way per map kind, with NES and Game Boy windows picking their bank through window_bank.
 * pointer_target and pointer_value_for build on both, and MAP_ROWS gives each kind its name,
 * address width and natural pointer.
 */
#include "pointers/address_map.h"

#include <cstdio>
#include <cstring>

namespace {

// map_row indexes MAP_ROWS by the kind itself, so the rows must stay in enum order; the
// static_assert below checks only their count.
struct MapRow {
    AddressMapKind kind;
    const char* name;
    int address_bits;     // bits of a full CPU address under this map
    PointerFormat format; // the pointer the console's own code uses
};

// kind            name          address bits  natural pointer
static const MapRow MAP_ROWS[] = {
    {MAP_LINEAR, "linear", 32, {4, POINTER_LITTLE}},
    {MAP_NES, "nes", 16, {2, POINTER_LITTLE}},
    {MAP_SNES_LOROM, "snes-lorom", 24, {3, POINTER_LITTLE}},
    {MAP_SNES_HIROM, "snes-hirom", 24, {3, POINTER_LITTLE}},
    {MAP_GB, "gb", 16, {2, POINTER_LITTLE}},
    {MAP_GBA, "gba", 32, {4, POINTER_LITTLE}},
    {MAP_GENESIS, "genesis", 24, {4, POINTER_BIG}},
};
static_assert(sizeof(MAP_ROWS) / sizeof(MAP_ROWS[0]) == MAP_KIND_COUNT, "one row per map");

const MapRow& map_row(AddressMapKind kind) {
    return MAP_ROWS[kind];
}

constexpr uint32_t NES_BANK = 0x4000;      // 16 KiB PRG bank
constexpr uint32_t GB_BANK = 0x4000;       // 16 KiB ROM bank
constexpr uint32_t LOROM_BANK = 0x8000;    // 32 KiB in the upper half of a 64 KiB bank
constexpr uint32_t HIROM_REACH = 0x400000; // 4 MiB: banks $C0-$FF
constexpr uint32_t GBA_ROM = 0x08000000;
constexpr uint32_t GBA_REACH = 0x02000000; // 32 MiB
constexpr uint32_t GENESIS_REACH = 0x400000;

// The offset from the start of what the CPU sees, or false outside it.
bool mapped_offset(const AddressMap& map, uint32_t file_offset, uint32_t* mapped) {
    // Comparing before subtracting keeps the unsigned difference from wrapping. With a 512-byte
    // header, offset 600 maps to 88 and offset 100 is rejected.
    if (file_offset < map.header_size || file_offset - map.header_size >= map.rom_size)
        return false;
    *mapped = file_offset - map.header_size;
    return true;
}

// Banks of `bank_size` bytes in the mapped ROM, at least one.
uint32_t bank_count(const AddressMap& map, uint32_t bank_size) {
    // Rounds up in 64 bits so a rom_size near 4 GiB cannot wrap: 0x6000 bytes in 0x4000-byte banks
    // gives 2. An empty ROM still counts one bank, so callers' banks - 1 never wraps.
    uint32_t banks = uint32_t((uint64_t(map.rom_size) + bank_size - 1) / bank_size);
    return banks ? banks : 1;
}

// The bank a switchable window shows: bank_offset's own, or the neighbour of the fixed bank.
uint32_t window_bank(const AddressMap& map, uint32_t bank_size, uint32_t fixed_bank,
                     uint32_t neighbour, uint32_t bank_offset) {
    uint32_t mapped;
    // A bank_offset the CPU does not see falls back to the neighbour. Example: NES with 4 banks,
    // fixed bank 3, neighbour 2: a bank_offset in bank 1 gives 1, one in bank 3 gives 2.
    if (!mapped_offset(map, bank_offset, &mapped)) return neighbour;
    uint32_t bank = mapped / bank_size;
    return bank == fixed_bank ? neighbour : bank;
}

} // namespace

const char* address_map_name(AddressMapKind kind) {
    return map_row(kind).name;
}

bool parse_address_map_kind(const std::string& name, AddressMapKind* kind) {
    for (const MapRow& row : MAP_ROWS) {
        if (name == row.name) {
            *kind = row.kind;
            return true;
        }
    }
    return false;
}

std::string address_map_names() {
    std::string names;
    for (const MapRow& row : MAP_ROWS) {
        if (!names.empty()) names += '|';
        names += row.name;
    }
    return names;
}

uint32_t pointer_mask(int width) {
    // Width 4 or more is handled apart because shifting 1u by 32 is undefined; width 2 gives
    // 0xFFFF, width 3 gives 0xFFFFFF.
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

bool pointer_holds_full_address(AddressMapKind kind, int width) {
    return 8 * width >= map_row(kind).address_bits;
}

PointerFormat natural_pointer_format(AddressMapKind kind) {
    return map_row(kind).format;
}

bool has_copier_header(size_t file_size) {
    return file_size % 1024 == 512;
}

AddressMap make_address_map(AddressMapKind kind, const uint8_t* file, size_t file_size,
                            long header_size, uint32_t base) {
    AddressMap map{kind, 0, 0, base};
    // An explicit header_size wins over the defaults and is clamped to 32 bits; only a negative
    // one selects the NES or copier default.
    if (header_size >= 0)
        map.header_size = header_size > 0xFFFFFFFFL ? 0xFFFFFFFFu : uint32_t(header_size);
    else if (kind == MAP_NES)
        map.header_size = 16;
    else if ((kind == MAP_SNES_LOROM || kind == MAP_SNES_HIROM) && has_copier_header(file_size))
        map.header_size = 512;
    if (file_size <= map.header_size) return map;
    uint64_t rest = file_size - map.header_size;
    map.rom_size = rest > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(rest);
    // iNES: byte 4 counts the 16 KiB PRG banks; the CHR ROM after them is not on the CPU's bus.
    bool ines = kind == MAP_NES && map.header_size == 16 && file_size >= 16 &&
                std::memcmp(file, "NES\x1A", 4) == 0;
    // The PRG count only ever shrinks rom_size. With byte 4 equal to 2, the CPU sees 0x8000 bytes
    // and any CHR ROM after them maps nowhere. A zero count, or a PRG size at least what follows
    // the header, keeps everything after the header.
    if (ines && file[4] != 0 && uint64_t(file[4]) * NES_BANK < map.rom_size)
        map.rom_size = file[4] * NES_BANK;
    return map;
}

int cpu_addresses(const AddressMap& map, uint32_t file_offset, uint32_t addresses[MAX_MIRRORS]) {
    uint32_t m;
    if (!mapped_offset(map, file_offset, &m)) return 0;
    int count = 0;
    switch (map.kind) {
    case MAP_LINEAR:
        if (uint64_t(map.base) + m > 0xFFFFFFFFu) return 0;
        addresses[count++] = map.base + m;
        break;
    case MAP_NES: {
        // The switchable window shows the other banks; a single bank is seen in both windows.
        uint32_t within = m % NES_BANK, banks = bank_count(map, NES_BANK);
        // With 2 banks, m 0x4010 lies in the last bank and shows at $C010, while m 0x0010 shows at
        // $8010. With one bank, m 0x0010 yields $C010 and then $8010.
        bool last = m / NES_BANK == banks - 1;
        addresses[count++] = (last ? 0xC000 : 0x8000) + within;
        if (banks == 1) addresses[count++] = 0x8000 + within;
        break;
    }
    case MAP_SNES_LOROM: {
        uint32_t bank = m / LOROM_BANK;
        if (bank > 0x7F) return 0;
        // Example: m 0x12345 is bank 2 with low 0xA345, giving $02:A345 and then $82:A345.
        uint32_t low = 0x8000 | (m % LOROM_BANK);
        if (bank <= 0x7D) // $7E-$7F are work RAM; only their $FE-$FF mirrors reach the ROM
            addresses[count++] = bank << 16 | low;
        addresses[count++] = (bank | 0x80) << 16 | low;
        break;
    }
    case MAP_SNES_HIROM: {
        if (m >= HIROM_REACH) return 0;
        uint32_t bank = m >> 16, low = m & 0xFFFF;
        addresses[count++] = (0xC0 | bank) << 16 | low;
        // $40 | bank stops at $7D, so banks $3E-$3F show only at $FE-$FF and in the upper halves.
        // Example: m 0x1A345 gives $C1:A345, $41:A345, $01:A345 and $81:A345, which fills all four
        // of MAX_MIRRORS.
        if (bank <= 0x3D) addresses[count++] = (0x40 | bank) << 16 | low;
        if (low >= 0x8000) {
            addresses[count++] = bank << 16 | low;
            addresses[count++] = (0x80 | bank) << 16 | low;
        }
        break;
    }
    case MAP_GB:
        // Bank 0 keeps its own address, and every other bank folds into the $4000 window, so m
        // 0x9123 gives $5123.
        addresses[count++] = m < GB_BANK ? m : GB_BANK + m % GB_BANK;
        break;
    case MAP_GBA:
        if (m >= GBA_REACH) return 0;
        addresses[count++] = GBA_ROM + m;
        break;
    case MAP_GENESIS:
        if (m >= GENESIS_REACH) return 0;
        addresses[count++] = m;
        break;
    case MAP_KIND_COUNT:
        break;
    }
    return count;
}

bool file_offset_of(const AddressMap& map, uint32_t address, uint32_t bank_offset,
                    uint32_t* file_offset) {
    uint32_t bank = address >> 16, low = address & 0xFFFF;
    uint64_t m = 0;
    switch (map.kind) {
    case MAP_LINEAR:
        if (address < map.base) return false;
        m = address - map.base;
        break;
    case MAP_NES: {
        if (address < 0x8000 || address > 0xFFFF) return false;
        uint32_t last = bank_count(map, NES_BANK) - 1;
        // $C000-$FFFF always reads the last bank, and $8000-$BFFF reads bank_offset's bank or the
        // one before the last. With one bank, last is 0, so both windows read bank 0. Example:
        // with 4 banks, $9000 and a bank_offset in bank 1 give m 0x5000.
        uint32_t window = address >= 0xC000
                              ? last
                              : window_bank(map, NES_BANK, last, last ? last - 1 : 0, bank_offset);
        m = uint64_t(window) * NES_BANK + address % NES_BANK;
        break;
    }
    case MAP_SNES_LOROM:
        if (address > 0xFFFFFF || low < 0x8000 || bank == 0x7E || bank == 0x7F) return false;
        // Masking with 0x7F folds $80-$FF onto $00-$7F. For example, $82:A345 gives 2 * 0x8000 +
        // 0x2345 = 0x12345, the inverse of cpu_addresses.
        m = uint64_t(bank & 0x7F) * LOROM_BANK + (low - 0x8000);
        break;
    case MAP_SNES_HIROM: {
        if (address > 0xFFFFFF) return false;
        // Banks $C0-$FF and $40-$7D show whole 64 KiB banks, and $00-$3F and $80-$BF show only
        // their upper halves. $7E-$7F match neither and are rejected.
        bool whole_bank = bank >= 0xC0 || (bank >= 0x40 && bank <= 0x7D);
        bool upper_half = (bank < 0x40 || (bank >= 0x80 && bank < 0xC0)) && low >= 0x8000;
        if (!whole_bank && !upper_half) return false;
        m = (bank & 0x3F) << 16 | low;
        break;
    }
    case MAP_GB:
        if (address >= 0x8000) return false;
        if (address < GB_BANK)
            m = address;
        else
            m = uint64_t(window_bank(map, GB_BANK, 0, 1, bank_offset)) * GB_BANK +
                (address - GB_BANK);
        break;
    case MAP_GBA:
        if (address < GBA_ROM || address - GBA_ROM >= GBA_REACH) return false;
        m = address - GBA_ROM;
        break;
    case MAP_GENESIS:
        if (address >= GENESIS_REACH) return false;
        m = address;
        break;
    case MAP_KIND_COUNT:
        return false;
    }
    if (m >= map.rom_size || m + map.header_size > 0xFFFFFFFFu) return false;
    *file_offset = uint32_t(m + map.header_size);
    return true;
}

bool pointer_target(const AddressMap& map, uint32_t value, int width, uint32_t bank_offset,
                    uint32_t* target_offset) {
    uint32_t mask = pointer_mask(width);
    if (value & ~mask) return false;
    uint32_t address = value;
    if (!pointer_holds_full_address(map.kind, width)) {
        uint32_t own[MAX_MIRRORS];
        if (cpu_addresses(map, bank_offset, own) == 0) return false;
        // The high bits come from bank_offset's first address. Example: under snes-lorom with
        // width 2, value 0xA345 and bank_offset seen at $02:8000 give $02:A345.
        address = (own[0] & ~mask) | value;
    }
    return file_offset_of(map, address, bank_offset, target_offset);
}

bool pointer_value_for(const AddressMap& map, uint32_t target_offset, int width,
                       uint32_t bank_offset, uint32_t near_value, uint32_t* value) {
    uint32_t addresses[MAX_MIRRORS];
    int count = cpu_addresses(map, target_offset, addresses);
    bool found = false;
    uint32_t best = 0, best_distance = 0;
    for (int i = 0; i < count; ++i) {
        // Each mirror is cut to the width and kept only if pointer_target, with the same
        // bank_offset, leads back to target_offset; a 2-byte value into a bank other than
        // bank_offset's fails here.
        uint32_t candidate = addresses[i] & pointer_mask(width);
        uint32_t reached;
        if (!pointer_target(map, candidate, width, bank_offset, &reached) ||
            reached != target_offset)
            continue;
        uint32_t distance =
            candidate > near_value ? candidate - near_value : near_value - candidate;
        // Strict < keeps the earlier mirror on a tie. Example: under snes-hirom with width 3,
        // target m 0x1A345 and near_value 0x01A000 pick $01:A345, at distance 0x345.
        if (!found || distance < best_distance) {
            found = true;
            best = candidate;
            best_distance = distance;
        }
    }
    if (found) *value = best;
    return found;
}

bool read_pointer(const uint8_t* bytes, size_t size, size_t at, PointerFormat format,
                  uint32_t* value) {
    // The check is written as size - at so that at + width cannot overflow; at equal to size
    // leaves 0 bytes and fails.
    if (format.width < 1 || format.width > 4 || at > size || size - at < size_t(format.width))
        return false;
    uint32_t result = 0;
    for (int i = 0; i < format.width; ++i) {
        int shift = format.endian == POINTER_LITTLE ? 8 * i : 8 * (format.width - 1 - i);
        result |= uint32_t(bytes[at + i]) << shift;
    }
    *value = result;
    return true;
}

bool write_pointer(uint8_t* bytes, size_t size, size_t at, PointerFormat format, uint32_t value) {
    if (format.width < 1 || format.width > 4 || at > size || size - at < size_t(format.width) ||
        (value & ~pointer_mask(format.width)))
        return false;
    for (int i = 0; i < format.width; ++i) {
        int shift = format.endian == POINTER_LITTLE ? 8 * i : 8 * (format.width - 1 - i);
        bytes[at + i] = uint8_t(value >> shift);
    }
    return true;
}

std::string format_cpu_address(AddressMapKind kind, uint32_t address) {
    char text[16];
    switch (kind) {
    case MAP_SNES_LOROM:
    case MAP_SNES_HIROM:
        std::snprintf(text, sizeof text, "$%02X:%04X", unsigned(address >> 16 & 0xFF),
                      unsigned(address & 0xFFFF));
        break;
    case MAP_NES:
    case MAP_GB:
        std::snprintf(text, sizeof text, "$%04X", unsigned(address & 0xFFFF));
        break;
    case MAP_GENESIS:
        std::snprintf(text, sizeof text, "$%06X", unsigned(address));
        break;
    default:
        std::snprintf(text, sizeof text, "$%08X", unsigned(address));
        break;
    }
    return text;
}

std::string format_pointer_value(AddressMapKind kind, int width, uint32_t value) {
    if (pointer_holds_full_address(kind, width)) return format_cpu_address(kind, value);
    char text[16];
    // Two hex digits per stored byte: width 2 and value 0xA345 give $A345.
    std::snprintf(text, sizeof text, "$%0*X", 2 * width, unsigned(value));
    return text;
}
