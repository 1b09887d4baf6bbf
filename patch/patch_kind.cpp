/*
 * Finds a patch kind from one table of IPS and BPS rows, matched against a name's extension in any
 * letter case or against a buffer's first bytes, and turns a kind back into its display name.
 */
#include "patch/patch_kind.h"

#include <cctype>
#include <cstring>

namespace {

struct PatchKindRow {
    PatchKind kind;
    const char* name;
    const char* extension; // lower case, with the dot
    const char* magic;     // the file's first bytes
};

// kind       name   extension  magic
static const PatchKindRow PATCH_KINDS[] = {
    {PATCH_IPS, "IPS", ".ips", "PATCH"},
    {PATCH_BPS, "BPS", ".bps", "BPS1"},
};

} // namespace

PatchKind patch_kind_of_name(const std::string& path) {
    for (const PatchKindRow& row : PATCH_KINDS) {
        size_t length = std::strlen(row.extension);
        // A name must be longer than the extension, so ".ips" alone or an empty name gives
        // PATCH_UNKNOWN.
        if (path.size() <= length) continue;
        std::string end = path.substr(path.size() - length);
        for (char& c : end)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The character before the extension may not be '/', so "dir/.ips" names no patch.
        if (end == row.extension && path[path.size() - length - 1] != '/') return row.kind;
    }
    return PATCH_UNKNOWN;
}

PatchKind patch_kind_of_bytes(const uint8_t* bytes, size_t size) {
    for (const PatchKindRow& row : PATCH_KINDS) {
        size_t length = std::strlen(row.magic);
        if (size >= length && std::memcmp(bytes, row.magic, length) == 0) return row.kind;
    }
    return PATCH_UNKNOWN;
}

const char* patch_kind_name(PatchKind kind) {
    for (const PatchKindRow& row : PATCH_KINDS)
        if (row.kind == kind) return row.name;
    return "";
}
