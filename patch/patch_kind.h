#pragma once
// Which kind of patch a file is, by its name (for writing) or its first bytes (for reading).
#include <cstddef>
#include <cstdint>
#include <string>

enum PatchKind { PATCH_UNKNOWN, PATCH_IPS, PATCH_BPS };

// By the name's extension, in any case: ".ips", ".bps".
PatchKind patch_kind_of_name(const std::string& path);
// By the magic: "PATCH" or "BPS1".
PatchKind patch_kind_of_bytes(const uint8_t* bytes, size_t size);
// "IPS", "BPS"; "" for PATCH_UNKNOWN.
const char* patch_kind_name(PatchKind kind);
