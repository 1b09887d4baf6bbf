#pragma once
// What a program's manual page and shell completion are written from: its help texts and its
// command and option tables, gathered at build time by tools/make_manual.cpp, so that the
// manual and the completion can never tell something other than --help.
#include <string>
#include <utility>
#include <vector>

struct ReferenceOption {
    std::vector<std::string> names;   // "-o", "--output": every name the parser accepts
    bool takes_value;                 // false for a flag
    std::vector<std::string> choices; // the words its value may be, when they are a fixed list
    bool file_value;                  // the value names a file: completed with file names
};

struct ReferenceCommand {
    std::string name;      // "search"
    std::string arguments; // "ROM TEXT"
    std::string summary;   // one line
    std::string help;      // what 'PROGRAM NAME --help' prints
    std::vector<ReferenceOption> options;
    bool takes_files; // its positional arguments are files
};

struct ProgramReference {
    std::string name;                       // "vandrel-tool"
    std::string help;                       // what 'PROGRAM --help' prints
    std::vector<ReferenceOption> options;   // of the program itself, before any command
    std::vector<ReferenceCommand> commands; // none for a program without commands
    // Sections of the manual page beyond what --help says (FILES): a title, and a text in the
    // help texts' form that starts with a list ("  NAME   what it is").
    std::vector<std::pair<std::string, std::string>> sections;
};
