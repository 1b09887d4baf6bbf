/*
 * Sends a command's result either to a file through AtomicOutput or to a stream the caller hands
 * in, and provides a standard-output stream that keeps the errno of its first failed write.
 * ToolOutput::open chooses the branch from the path; write and commit then go to file_ or to the
 * stream. Once the stream fails, later writes are refused and commit reports the kept errno.
 * write_tool_output runs open, write and commit in that order and reports once.
 */
#include "tools/vandrel_tool/tool_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "tools/vandrel_tool/command_support.h"

bool ToolOutput::open(const std::string& path, FILE* out, std::string* problem) {
    if (path == STANDARD_OUTPUT_NAME) {
        stream_ = out;
        stream_errno_ = 0;
        return true;
    }
    stream_ = nullptr;
    return file_.open(path, problem);
}

bool ToolOutput::write(const void* data, size_t size) {
    if (!stream_) return file_.write(data, size);
    if (stream_errno_ != 0) return false;
    if (std::fwrite(data, 1, size, stream_) == size) return true;
    // errno may still be 0 after a failed fwrite; EIO stands in so that the failure is never taken
    // for success.
    stream_errno_ = errno != 0 ? errno : EIO;
    return false;
}

bool ToolOutput::commit(std::string* problem) {
    if (!stream_) return file_.commit(problem);
    if (stream_errno_ == 0 && std::fflush(stream_) != 0) stream_errno_ = errno != 0 ? errno : EIO;
    if (stream_errno_ == 0) return true;
    *problem = std::strerror(stream_errno_);
    return false;
}

namespace {

int first_standard_output_error = 0;

ssize_t write_standard_output(void*, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(STDOUT_FILENO, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write counts as a failure too, so the loop cannot spin; the first errno is
        // kept and later ones are dropped.
        if (written <= 0) {
            if (first_standard_output_error == 0)
                first_standard_output_error = written < 0 ? errno : EIO;
            break;
        }
        done += size_t(written);
    }
    return ssize_t(done); // short: the stream marks the error
}

} // namespace

FILE* open_checked_standard_output() {
    FILE* stream = fopencookie(nullptr, "w", {nullptr, write_standard_output, nullptr, nullptr});
    // Without the cookie stream, plain stdout is used and standard_output_error stays 0.
    if (!stream) return stdout;
    if (isatty(STDOUT_FILENO)) setvbuf(stream, nullptr, _IOLBF, 0);
    return stream;
}

int standard_output_error() {
    return first_standard_output_error;
}

bool write_tool_output(const std::string& path, const void* bytes, size_t size, FILE* out,
                       FILE* err) {
    ToolOutput output;
    std::string problem;
    if (output.open(path, out, &problem)) {
        // The result is not checked here, because commit reports the first failure that write
        // kept.
        output.write(bytes, size);
        if (output.commit(&problem)) return true;
    }
    report(err, path == STANDARD_OUTPUT_NAME ? "standard output" : path,
           "cannot write: " + problem);
    return false;
}
