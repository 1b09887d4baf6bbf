#pragma once
// Members of .zip archives, read through libzip.
#include <cstdint>
#include <string>
#include <vector>

#include "rom/rom_view.h"

struct ZipMember {
    uint64_t index;
    std::string name;
};

// The archive's members that are files (not folders), in the archive's order.
bool list_zip_members(const std::string& archive, std::vector<ZipMember>* members,
                      std::string* problem);

// An archive kept open from one member to the next; members of one archive usually follow
// one another.
class ZipReader {
  public:
    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // Reads member `index` of the archive whole into the reusable buffer, as the ROM loader
    // would read a file of its contents: zeros behind it up to the loader's buffer length,
    // the same 4 GiB limit. An empty member gives an empty image. The member's checksum is
    // checked.
    bool read_member(const std::string& archive, uint64_t index, std::vector<uint8_t>* buffer,
                     RomView* view, std::string* problem);

  private:
    bool open(const std::string& archive, std::string* problem);
    struct zip* archive_ = nullptr;
    std::string path_;
};
