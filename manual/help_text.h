#pragma once
// Reading the programs' help texts, in the form they are all written in:
//
//   [a line that says what the program is]
//   Usage: PROGRAM ARGUMENTS [OPTIONS]        (more usages, continuation lines indented)
//
//   Running text, and examples indented by two blanks.
//
//   Options:                                  (a heading: words at the margin and a colon)
//     --name VALUE     what it does, going on
//                      on lines indented to the text's column
//
// The manual pages render these parts and the completion reads the options' value names.
#include <string>
#include <vector>

#include "manual/program_reference.h"

std::vector<std::string> split_lines(const std::string& text);
size_t indent_of(const std::string& line); // leading blanks; the length for a blank line
bool is_blank(const std::string& line);
std::string trimmed(const std::string& text);

// "Options:", "Commands:", "Positionals:".
bool is_heading(const std::string& line);

// The usage lines, each whole on one line: "Usage: " dropped, continuation lines joined to the
// usage they continue, a line that starts with the program's name being a usage of its own.
std::vector<std::string> help_usages(const std::string& help);

// Every line of the help but its usage lines and the blank lines right after them.
std::vector<std::string> help_body_lines(const std::string& help);

// The column where the entries of the list that starts at lines[from] (the line after its
// heading) start their text: where most of them resume after a gap of two or more blanks.
size_t list_text_column(const std::vector<std::string>& lines, size_t from);

// An entry line of a list split into its term ("--format F") and the start of its text; a
// term that reaches the text column with a single blank is split there too.
struct HelpEntry {
    std::string term;
    std::string text;
};
HelpEntry split_entry(const std::string& line, size_t text_column);

// Every entry of every list of the help, in order, each with its whole text.
std::vector<HelpEntry> help_entries(const std::string& help);

// The options an entry's term names: {"-o", "--output"} for "-o, --output FILE" or
// "-o,--output FILE"; empty for a term that is not an option.
std::vector<std::string> term_option_names(const std::string& term);
// The name of the value in an option's term: "OUT.png" for "-o OUT.png", "" for a flag.
std::string term_value_name(const std::string& term);

// A value the help names as a file: FILE, DIR, PATH, ROM, IN, OUT, or a name with an
// extension such as OUT.png.
bool value_name_is_file(const std::string& value_name);

// The options the help's lists name, each with its value as the help calls it: for a program
// whose options are known only from its help.
std::vector<ReferenceOption> help_options(const std::string& help);
