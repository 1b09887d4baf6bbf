#pragma once
// Where a console's CPU sees each byte of a ROM file, and pointers as the game stores them:
// file offset <-> CPU address under one address map, and reading and writing a pointer of
// 2, 3 or 4 bytes in either byte order.
#include <cstddef>
#include <cstdint>
#include <string>

enum AddressMapKind {
    MAP_LINEAR,     // address = base + offset
    MAP_NES,        // iNES: 16 KiB PRG banks at $8000-$BFFF or $C000-$FFFF
    MAP_SNES_LOROM, // 32 KiB banks at $BB:8000-$FFFF, banks $00-$7D and $80-$FF
    MAP_SNES_HIROM, // 64 KiB banks at $C0-$FF (and $40-$7D, $00-$3F:$8000 halves)
    MAP_GB,         // bank 0 at $0000-$3FFF, the others at $4000-$7FFF
    MAP_GBA,        // ROM at $08000000
    MAP_GENESIS,    // ROM at address 0
    MAP_KIND_COUNT
};

// The name a user types (`snes-lorom`); parse_address_map_kind takes the same names.
const char* address_map_name(AddressMapKind kind);
bool parse_address_map_kind(const std::string& name, AddressMapKind* kind);
// "linear|nes|snes-lorom|..." for help texts and error messages.
std::string address_map_names();

enum PointerEndian { POINTER_LITTLE, POINTER_BIG };

struct PointerFormat {
    int width;            // bytes, 2 to 4
    PointerEndian endian; // byte order of the stored value
};

// The pointer the console itself uses: SNES 3 bytes, Game Boy Advance 4, Genesis 4 big-endian,
// NES and Game Boy 2, linear 4; little-endian unless said.
PointerFormat natural_pointer_format(AddressMapKind kind);

struct AddressMap {
    AddressMapKind kind;
    uint32_t header_size; // file bytes before what the CPU sees: iNES 16, copier 512, or 0
    uint32_t rom_size;    // bytes the CPU sees from header_size on (NES: the PRG ROM only)
    uint32_t base;        // linear only: the address of the first byte after the header
};

// Copier headers: a SNES file whose size is 512 past a multiple of 1 KiB has one.
bool has_copier_header(size_t file_size);

// The map of one file. header_size < 0 chooses it: 16 for NES, 512 for a SNES file that
// has_copier_header, else 0. For NES with the iNES magic, rom_size is the PRG size of header
// byte 4; otherwise everything after the header. A header longer than the file leaves
// rom_size 0.
AddressMap make_address_map(AddressMapKind kind, const uint8_t* file, size_t file_size,
                            long header_size, uint32_t base);

// Most addresses one file offset is seen at (mirrors), for cpu_addresses' array.
constexpr int MAX_MIRRORS = 4;

// Every CPU address at which the byte at file_offset is seen, the usual one first (NES: the
// last bank in the fixed $C000 window, the others in the switchable $8000 window, a single bank
// in both; SNES: LoROM's bank below $80 first, HiROM's $C0-$FF bank first). 0 when the CPU does not
// see that byte (in the header, past the ROM, past what the map reaches).
int cpu_addresses(const AddressMap& map, uint32_t file_offset, uint32_t addresses[MAX_MIRRORS]);

// The file offset a full CPU address reads. NES and Game Boy switch banks in a window, and an
// address there does not say which bank: it is taken as the bank that holds bank_offset (a
// file offset, usually the pointer's own); when bank_offset lies in the bank fixed elsewhere
// (NES: the last, Game Boy: bank 0), the window shows the bank next to it, as on a cartridge
// of two banks. False for an address outside the ROM or past the file.
bool file_offset_of(const AddressMap& map, uint32_t address, uint32_t bank_offset,
                    uint32_t* file_offset);

// A stored pointer of `width` bytes keeps the low 8 * width bits of the address. Where the
// map's addresses are wider (a 2-byte SNES pointer, whose bank is set elsewhere), the missing
// high bits are those of bank_offset's own address: the pointer points into the bank that
// holds bank_offset. False when the pointer does not point into the file.
bool pointer_target(const AddressMap& map, uint32_t value, int width, uint32_t bank_offset,
                    uint32_t* target_offset);

// The value to store in a pointer of `width` bytes at so that pointer_target(value, width,
// bank_offset) is target_offset. Of several mirrors the one nearest to near_value is chosen
// (pass the pointer's old value to keep its mirror). False when no value reaches the target:
// the target is outside what the CPU sees, or in another bank than a narrow pointer can name.
bool pointer_value_for(const AddressMap& map, uint32_t target_offset, int width,
                       uint32_t bank_offset, uint32_t near_value, uint32_t* value);

// True when a pointer of `width` bytes holds every bit of the map's addresses; a narrower one
// (2 bytes under snes-lorom) leaves its bank to the code that reads it.
bool pointer_holds_full_address(AddressMapKind kind, int width);

// The bits a pointer of `width` bytes (1 to 4) holds: 0xFFFF for 2.
uint32_t pointer_mask(int width);

// Reads or writes the pointer at file offset `at`. False, with nothing written, when the
// pointer does not lie wholly inside size bytes, or (writing) the value needs more bytes.
bool read_pointer(const uint8_t* bytes, size_t size, size_t at, PointerFormat format,
                  uint32_t* value);
bool write_pointer(uint8_t* bytes, size_t size, size_t at, PointerFormat format, uint32_t value);

// The address as the console's documentation writes it: "$02:A345" for SNES, "$8123" for NES
// and Game Boy, "$08012345" for Game Boy Advance and linear, "$012345" for Genesis.
std::string format_cpu_address(AddressMapKind kind, uint32_t address);

// The value a pointer of `width` bytes holds, as the console writes it; one without its bank
// (2 bytes under a SNES map) as its own bytes' hex digits: "$A345".
std::string format_pointer_value(AddressMapKind kind, int width, uint32_t value);
