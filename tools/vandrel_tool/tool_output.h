#pragma once
// Where the results of vandrel-tool's commands go. Every command that writes a result file
// (tiles, table, deinterleave, and each one added later: dump, insert, patch, tiles-import)
// writes it through ToolOutput or write_tool_output, and names files and texts in its
// messages through report() (command_support.h), which shows control bytes escaped. So no
// command can truncate an existing file and leave it partial, write through something that
// is not a regular file, or let a file name drive the terminal.
#include <cstddef>
#include <cstdio>
#include <string>

#include "fileio/file_io.h"

// The output name that stands for standard output, as in other shell tools.
constexpr const char STANDARD_OUTPUT_NAME[] = "-";

// A result on its way to a file or to standard output. A file gets it under a temporary
// name beside it, renamed over the old file only once every byte is written: a failure
// (a full disk) leaves the old file as it was and no partial or temporary file behind.
class ToolOutput {
  public:
    // "-" is `out`; any other path is a file. False, with the problem, when the file cannot
    // be started: it is not a regular file, it may not be written, the directory is missing.
    bool open(const std::string& path, FILE* out, std::string* problem);
    // Appends; the first failure is kept and reported by commit().
    bool write(const void* data, size_t size);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes standard output, or puts the complete file in place. False, with the problem,
    // when anything failed; a file then keeps its old contents.
    bool commit(std::string* problem);

  private:
    AtomicOutput file_;
    FILE* stream_ = nullptr; // standard output, or null for a file
    int stream_errno_ = 0;   // the first failed write to the stream
};

// Standard output as a stream that remembers why its first write failed, so that a full disk
// behind a redirection is reported in the system's words. The tool hands it to every command
// as their `out`; line-buffered on a terminal, as stdout is.
FILE* open_checked_standard_output();
// The errno of the first failed write through that stream; 0 while none failed.
int standard_output_error();

// The whole of `bytes` through a ToolOutput; on failure reports "vandrel-tool: PATH: problem"
// on err and returns false.
bool write_tool_output(const std::string& path, const void* bytes, size_t size, FILE* out,
                       FILE* err);
