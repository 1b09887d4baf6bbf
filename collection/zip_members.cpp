/*
 * Reads .zip archives with libzip, read-only. list_zip_members opens an archive once to list its
 * non-folder entries with their indices. ZipReader keeps one archive open across calls and reopens
 * only when the path changes. It reads a member into the caller's growing buffer with zero padding
 * behind it, as the ROM loader pads a file.
 */
#include "collection/zip_members.h"

#include <algorithm>
#include <new>
#include <zip.h>

#include "rom/rom_loader.h"

namespace {

// ZIP_ER_NOZIP gets its own short text; other codes use libzip's message.
std::string open_problem(int code) {
    if (code == ZIP_ER_NOZIP) return "not a zip archive";
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = std::string("cannot read as a zip archive: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

zip_t* open_archive(const std::string& path, std::string* problem) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) *problem = open_problem(code);
    return archive;
}

// Names of folder entries end in '/'; an empty name is not one.
bool is_folder_name(const char* name) {
    size_t length = std::char_traits<char>::length(name);
    return length > 0 && name[length - 1] == '/';
}

} // namespace

bool list_zip_members(const std::string& path, std::vector<ZipMember>* members,
                      std::string* problem) {
    zip_t* archive = open_archive(path, problem);
    if (archive == nullptr) return false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; index++) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        // Entries whose name libzip cannot give are skipped.
        if (name == nullptr || is_folder_name(name)) continue;
        members->push_back({uint64_t(index), name});
    }
    zip_discard(archive);
    return true;
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr) zip_discard(archive_);
}

// After a failed open archive_ stays null, so the next call tries again even for the same path.
bool ZipReader::open(const std::string& path, std::string* problem) {
    if (archive_ != nullptr && path == path_) return true;
    if (archive_ != nullptr) zip_discard(archive_);
    path_ = path;
    archive_ = open_archive(path, problem);
    return archive_ != nullptr;
}

bool ZipReader::read_member(const std::string& path, uint64_t index, std::vector<uint8_t>* buffer,
                            RomView* view, std::string* problem) {
    if (!open(path, problem)) return false;
    zip_stat_t info;
    if (zip_stat_index(archive_, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        *problem = std::string("cannot read the member: ") + zip_strerror(archive_);
        return false;
    }
    if (info.size > UINT32_MAX) {
        *problem = "the member is 4 GiB or larger, more than a ROM image can hold";
        return false;
    }
    const uint32_t size = uint32_t(info.size);
    const size_t length = rom_buffer_length(size);
    // The buffer only grows, so one allocation serves later, smaller members.
    if (buffer->size() < length) {
        try {
            buffer->resize(length);
        } catch (const std::bad_alloc&) {
            *problem = "not enough memory to read the whole member";
            return false;
        }
    }
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr) {
        *problem = std::string("cannot read the member: ") + zip_strerror(archive_);
        return false;
    }
    // One byte more than the directory promises, so that a longer member is noticed; the
    // last read also checks the checksum.
    zip_uint64_t done = 0;
    uint8_t extra;
    bool failed = false;
    // A zero return ends the loop early without failure, which the length check below then
    // reports.
    while (done < size) {
        zip_int64_t got = zip_fread(file, buffer->data() + done, size - done);
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        done += zip_uint64_t(got);
    }
    const bool complete = !failed && done == size && zip_fread(file, &extra, 1) == 0;
    if (!complete)
        *problem = failed ? std::string("cannot read the member: ") + zip_file_strerror(file)
                          : "the member is not as long as the archive says";
    // The problem text is built before closing, because zip_file_strerror needs the open file.
    zip_fclose(file);
    if (!complete) return false;
    // Clears the padding, which may still hold bytes of an earlier, longer member.
    std::fill(buffer->begin() + size, buffer->begin() + length, 0);
    *view = RomView{buffer->data(), length, size};
    return true;
}
