#pragma once
// The windowed program's command line: `vandrel [OPTIONS] [FILE]`.
#include <string>
#include <vector>

// What the command line chooses for the run. Every option sets a field here; a new option is
// one field and one line in declare_start_options (start_arguments.cpp).
struct StartOptions {
    std::string rom_file; // FILE: opened at start instead of the remembered ROM; "" when not given
};

// What to do with the command line: run with `options`, or print `out` (standard output) and
// `err` (standard error) and end at once with `exit_status`.
struct StartRequest {
    bool run = true;
    StartOptions options;
    std::string out, err;
    int exit_status = 0; // 0 after --help and --version, 2 for a command line not understood
};

// The exit status of a command line that is not understood.
constexpr int USAGE_EXIT_STATUS = 2;

// `arguments` are the command line's words after the program's name. --help and --version print
// what they say and end with status 0; anything not understood is a one-line reason and the
// usage line on standard error, and status 2.
StartRequest read_start_arguments(const std::vector<std::string>& arguments);
