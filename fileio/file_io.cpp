/*
 * Reads and writes the files a user names. Reading goes through open_regular_file, which refuses
 * anything but a regular file without blocking, then read_and_close, which fills a buffer sized
 * from fstat. Writing goes through AtomicOutput, called as open, then any number of writes, then
 * commit or discard. Its state is the open descriptor, the target and temporary names, and the
 * first write error. open sets all four, write only records an error, and commit or discard clears
 * the descriptor and the temporary name.
 */
#include "fileio/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns an errno value into the C library's message text for it.
std::string reason(int error_number) {
    return std::strerror(error_number);
}

// The folder part of a path, with its trailing '/', or "" for a bare name.
std::string directory_of(const std::string& path) {
    // "/a/b.txt" gives "/a/", and "b.txt" gives "", so the temporary name lands in the same folder
    // as the target.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "/a/b.txt" gives "b.txt"; a path without '/' comes back whole.
std::string base_name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Twelve characters from a name-safe alphabet; the exclusive open makes a clash harmless.
std::string random_suffix() {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread has its own generator, seeded from random_device mixed with the process id in
    // the high 32 bits.
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  (uint64_t(getpid()) << 32)};
    std::string suffix;
    for (int i = 0; i < 12; i++)
        suffix += LETTERS[generator() % (sizeof LETTERS - 1)];
    return suffix;
}

// A write may take fewer bytes than asked, so this loops on the rest; EINTR retries, and any other
// error stores errno and stops.
bool write_all(int fd, const uint8_t* data, size_t size, int* error_number) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            *error_number = errno;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

namespace {

// Opens `path` for reading if it is a regular file; its size in *size. A named pipe or a
// device is refused at once, never waited on.
int open_regular_file(const std::string& path, uint64_t* size, std::string* error) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = reason(errno);
        return -1;
    }
    struct stat info;
    // A failed fstat is reported the same way as a non-regular file, and the descriptor is closed
    // before returning.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "not a regular file";
        return -1;
    }
    *size = uint64_t(info.st_size);
    return fd;
}

// Reads `length` bytes from the start of the open file into *bytes; closes it.
bool read_and_close(int fd, size_t length, std::string* bytes, std::string* error) {
    // The buffer is sized to the length asked for, so bytes a growing file adds after fstat are
    // not read.
    std::string contents(length, '\0');
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t got = ::read(fd, &contents[done], contents.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // errno is saved first because close may overwrite it.
            int saved = errno;
            ::close(fd);
            *error = reason(saved);
            return false;
        }
        // End of file before the buffer is full means the file got shorter; the check after the
        // loop turns that into a failure.
        if (got == 0) break;
        done += size_t(got);
    }
    ::close(fd);
    if (done != contents.size()) {
        *error = "the file shrank while it was read";
        return false;
    }
    *bytes = std::move(contents);
    return true;
}

} // namespace

bool read_whole_file(const std::string& path, size_t max_size, std::string* bytes,
                     std::string* error) {
    uint64_t size = 0;
    int fd = open_regular_file(path, &size, error);
    if (fd < 0) return false;
    // A file exactly max_size bytes long is accepted; one byte more is refused before anything is
    // read.
    if (size > max_size) {
        ::close(fd);
        *error = "larger than " + std::to_string(max_size) + " bytes";
        return false;
    }
    return read_and_close(fd, size_t(size), bytes, error);
}

bool read_file_start(const std::string& path, size_t max_size, std::string* bytes,
                     std::string* error) {
    uint64_t size = 0;
    int fd = open_regular_file(path, &size, error);
    if (fd < 0) return false;
    // With max_size 512, a 100-byte file gives 100 bytes and a 4096-byte file gives its first 512.
    return read_and_close(fd, size < max_size ? size_t(size) : max_size, bytes, error);
}

AtomicOutput::~AtomicOutput() {
    discard();
}

bool AtomicOutput::open(const std::string& path, std::string* error) {
    // Calling open again abandons any earlier temporary file rather than leaking it.
    discard();
    if (path.empty()) {
        *error = "no file name";
        return false;
    }
    struct stat info;
    mode_t mode = 0666; // narrowed by the umask, as for any new file
    // lstat, unlike stat, looks at a symbolic link itself, so a link at the target is refused, not
    // followed.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *error = S_ISLNK(info.st_mode) ? "it is a symbolic link" : "not a regular file";
            return false;
        }
        // The check is done up front so an unwritable target fails now rather than at the rename,
        // which would replace it anyway.
        if (access(path.c_str(), W_OK) != 0) {
            *error = reason(errno);
            return false;
        }
        mode = info.st_mode & 07777; // the replacement keeps the old file's permissions
    } else if (errno != ENOENT) {
        *error = reason(errno);
        return false;
    }
    const std::string directory = directory_of(path);
    // The temporary name is a hidden ".<name>.tmp-<suffix>" in the target's own folder, so the
    // later rename stays on one filesystem. Only EEXIST leads to another try.
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string candidate =
            directory + "." + base_name_of(path) + ".tmp-" + random_suffix();
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
        if (fd >= 0) {
            // The open call's mode is narrowed by the umask, so an old file's exact permissions
            // are set again here.
            if (mode != 0666) fchmod(fd, mode);
            fd_ = fd;
            target_ = path;
            temporary_ = candidate;
            write_errno_ = 0;
            return true;
        }
        if (errno != EEXIST) {
            *error = reason(errno);
            return false;
        }
    }
    *error = "no free temporary name";
    return false;
}

bool AtomicOutput::write(const void* data, size_t size) {
    if (fd_ < 0) {
        // A write before any open records EBADF unless an error is already kept; a later open
        // resets it to 0.
        if (write_errno_ == 0) write_errno_ = EBADF;
        return false;
    }
    // Once a write has failed, later writes do nothing, so commit reports the first failure.
    if (write_errno_ != 0) return false;
    return write_all(fd_, static_cast<const uint8_t*>(data), size, &write_errno_);
}

bool AtomicOutput::commit(std::string* error) {
    if (fd_ < 0) {
        *error = "nothing open to write";
        return false;
    }
    int failure = write_errno_;
    // The steps run in a fixed order: fsync, then close, then rename. The rename only happens when
    // the data is on disk, and only the first failure is kept.
    if (failure == 0 && fsync(fd_) != 0) failure = errno;
    if (::close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    if (failure == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
    if (failure != 0) {
        // On any failure the temporary file is removed, and the target keeps its old contents.
        unlink(temporary_.c_str());
        temporary_.clear();
        *error = reason(failure);
        return false;
    }
    // Clearing the name means the destructor's discard has nothing to unlink.
    temporary_.clear();
    return true;
}

void AtomicOutput::discard() {
    // Safe to call repeatedly and on a never-opened object; every step checks for something to
    // undo.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error) {
    AtomicOutput output;
    if (!output.open(path, error)) return false;
    // The result is not checked here because a failed write is kept and commit reports it.
    output.write(bytes, size);
    return output.commit(error);
}
