#pragma once
// Manual pages (the man macros of roff) written from a program's help texts (read as
// manual/help_text.h says): the usage lines make the synopsis, the entries of lists under
// headings such as "Options:" become tagged paragraphs, indented lines elsewhere (examples)
// stay as they are, and everything else is running text.
#include <string>
#include <vector>

#include "manual/program_reference.h"

struct ManPageTitle {
    std::string section; // "1"
    std::string date;    // "2026-12-12": the release's, so that the page is the same every build
    std::string source;  // "Vandrel 2.10"
    std::string manual;  // "User Commands"
};

// Text made safe for roff: backslashes and hyphen-minus escaped, a line that would start with
// a control character ('.' or ''') guarded. Newlines are kept.
std::string roff_escape(const std::string& text);

// The help text but its usage lines as roff.
std::string help_body_to_roff(const std::string& help);

// A usage as a synopsis line: the program's and command's words and the options in bold,
// names of values (ROM, TEXT, OUT.png) in italics.
std::string usage_to_roff(const std::string& usage);

// The whole page: NAME (the program's name and the first sentence of its help), SYNOPSIS
// (every usage, the commands' too), DESCRIPTION (the help), one COMMANDS section for each
// command (its help), SEE ALSO.
std::string man_page(const ProgramReference& program, const ManPageTitle& title,
                     const std::vector<std::string>& see_also);
