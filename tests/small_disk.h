#pragma once
// A full disk for tests of what a failed write leaves: a tmpfs of a few pages mounted over a
// directory for the length of a test, then filled. Mounting needs root; a test that cannot
// mount skips and says why.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class SmallDisk {
  public:
    explicit SmallDisk(const std::string& dir) : dir_(dir) {
        if (geteuid() != 0) {
            why_not_ = "mounting a small tmpfs needs root";
            return;
        }
        if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
            why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (why_not_.empty()) umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted; otherwise why it is not.
    const std::string& why_not() const { return why_not_; }

    // Writes a file of that name until no space is left; false when the disk did not fill.
    bool fill(const std::string& name) {
        int fd = open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        close(fd);
        return full;
    }

  private:
    std::string dir_;
    std::string why_not_;
};
