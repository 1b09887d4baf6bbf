#pragma once
// IPS patches: "PATCH", records of a 3-byte big-endian offset, a 2-byte size and the bytes (or,
// with size 0, a 2-byte count and one byte repeated), "EOF", then an optional 3-byte size the
// output is cut to. Every number is big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Offsets are 24 bits: an IPS patch changes nothing at or past 16 MiB.
constexpr size_t IPS_REACH = size_t(1) << 24;
// The offset whose three bytes spell "EOF": a record there would read as the end.
constexpr uint32_t IPS_EOF_OFFSET = 0x454F46;

// The patch that turns original into modified: records for the bytes that differ (those past
// the original's end included), runs of one byte as run records where that is shorter, no
// record at IPS_EOF_OFFSET, and the cut size when modified is the shorter. False, with the
// reason in *error, when modified differs from original at or past 16 MiB, or must be cut to a
// size of 16 MiB or more.
bool create_ips_patch(const uint8_t* original, size_t original_size, const uint8_t* modified,
                      size_t modified_size, std::vector<uint8_t>* patch, std::string* error);

// Applies a patch to source. Records past the source's end grow the output (zeros fill any gap).
// False, with *target untouched and the reason (naming the patch's byte offset) in *error, for
// anything but a whole, well-formed patch: a wrong header, a record cut short, no "EOF", bytes
// after it other than a cut size, a cut size past the output's end.
bool apply_ips_patch(const uint8_t* source, size_t source_size, const uint8_t* patch,
                     size_t patch_size, std::vector<uint8_t>* target, std::string* error);
