#pragma once
// Files at the edge: reading a small file whole and writing a file so that it is either
// complete or not there at all. Everything a user names (tables, scripts, palettes, options,
// outputs of vandrel-tool) goes through these two, so no caller can hang on a pipe, follow a
// planted link, or leave a torn file.
#include <cstddef>
#include <cstdint>
#include <string>

// Reads the regular file at `path` whole into *bytes. Opens without blocking (a named pipe
// or a device is refused at once, never waited on). Fails, with *bytes unchanged and a short
// reason in *error, for anything but a regular file, a file larger than max_size, or a read
// that delivers fewer bytes than the file's size.
bool read_whole_file(const std::string& path, size_t max_size, std::string* bytes,
                     std::string* error);

// Reads at most `max_size` bytes from the start of the regular file at `path` into *bytes: the
// whole of a shorter file, the first max_size bytes of a longer one (a file whose leading
// bytes are all that counts). Opens as read_whole_file does; fails the same way, with *bytes
// unchanged, for anything but a regular file.
bool read_file_start(const std::string& path, size_t max_size, std::string* bytes,
                     std::string* error);

// A file written under a unique temporary name beside its target (created exclusively, no
// link followed) and renamed over the target only when every byte is on disk. Until
// commit() succeeds the target is untouched; an AtomicOutput destroyed without a successful
// commit() removes its temporary file.
class AtomicOutput {
  public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput();

    // Creates the temporary file beside `path`. Refuses a target that exists and is not a
    // regular file, or that the user may not write.
    bool open(const std::string& path, std::string* error);
    // Appends; the first failure (disk full) is kept and reported by commit().
    bool write(const void* data, size_t size);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes to disk and renames over the target. False, with the reason, when any write
    // failed or the rename did; the target then keeps its old contents.
    bool commit(std::string* error);
    // Removes the temporary file; the target is untouched.
    void discard();

  private:
    int fd_ = -1;
    std::string target_;
    std::string temporary_;
    int write_errno_ = 0; // the first failed write's errno, 0 while all succeeded
};

// The whole of `bytes` through an AtomicOutput.
bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error);
