#pragma once
// BPS patches: "BPS1", the source, target and metadata sizes as variable-length numbers, the
// metadata, the actions, then the CRC32s of the source, the target and the patch before them
// (little-endian).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The kinds of action, in the low two bits of an action's number.
enum BpsAction { BPS_SOURCE_READ, BPS_TARGET_READ, BPS_SOURCE_COPY, BPS_TARGET_COPY };

uint32_t bps_crc32(const uint8_t* bytes, size_t size);

// Appends `value` as a BPS number: seven bits a byte, the last byte marked by its top bit.
void put_bps_number(std::vector<uint8_t>* out, uint64_t value);
// Reads a BPS number at *at (advanced past it). False when the bytes end first or the number
// passes 64 bits.
bool get_bps_number(const uint8_t* bytes, size_t size, size_t* at, uint64_t* value);

// The patch that turns source into target: bytes that stay in place are read from the source,
// bytes found elsewhere in the source or earlier in the target are copied from there, the rest
// is carried in the patch. No metadata. Both sizes are below 4 GiB.
std::vector<uint8_t> create_bps_patch(const uint8_t* source, size_t source_size,
                                      const uint8_t* target, size_t target_size);

// Applies a patch to source after checking the patch's own CRC32 and that source is the one
// the patch was made for. False, with *target untouched and the reason in *error, for a
// patch that is not whole and well-formed, one made for another source (both CRC32s are
// named), a target larger than max_target_size, an action that reads outside the source,
// the patch or the target written so far, or a result whose CRC32 is not the patch's.
bool apply_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* patch,
                     size_t patch_size, size_t max_target_size, std::vector<uint8_t>* target,
                     std::string* error);
