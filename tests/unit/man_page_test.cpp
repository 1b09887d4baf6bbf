/*
 * Checks how help text is turned into roff for man pages: usage lines, help bodies, escaping, and
 * whole pages built from a ProgramReference. Results are compared with literal roff, either whole
 * or as substrings of the page.
 */
#include "manual/man_page.h"

#include <gtest/gtest.h>

namespace {

// A small help in the tool's own form: a usage over two lines, a sentence, an example, a
// list whose second entry's name runs into the text column, a list entry going on over a
// second line, and text after the list.
const char HELP[] = "Usage: tool hex ROM [--bases LIST]\n"
                    "                    [--from N]\n"
                    "       tool hex --list\n"
                    "\n"
                    "Prints lines. A line looks like this:\n"
                    "  000010: 53 77 [Sw]\n"
                    "and -- ends the options.\n"
                    "\n"
                    "Options:\n"
                    "  --bases LIST     the bases, in hex\n"
                    "  --match TEXT[:N] take the bases of match N,\n"
                    "                   counted from 1\n"
                    "  -o OUT.png       the file to write\n"
                    "\n"
                    "Bytes past the end read as 0.\n";

TEST(ManPage, UsageShowsWordsAndOptionsInBoldAndValuesInItalics) {
    // Command words and option names go bold and value names italic, each font change closed with
    // \fR. Dashes become \- and brackets stay plain.
    EXPECT_EQ(usage_to_roff("tool hex ROM [--from N] -o OUT.png"),
              "\\fBtool hex\\fR \\fIROM\\fR [\\fB\\-\\-from\\fR \\fIN\\fR] \\fB\\-o\\fR "
              "\\fIOUT.png\\fR");
    EXPECT_EQ(usage_to_roff("tool COMMAND"), "\\fBtool\\fR \\fICOMMAND\\fR");
}

TEST(ManPage, HelpBodyBecomesParagraphsExamplesAndTaggedEntries) {
    // The usage lines are dropped. The indented example becomes a no-fill block indented by 4,
    // with its leading spaces removed. The heading follows .PP in bold, each list entry gets .TP
    // with its term on the tag line, a continuation keeps its own line, and text after the list
    // opens a new paragraph.
    EXPECT_EQ(help_body_to_roff(HELP),
              "Prints lines. A line looks like this:\n"
              ".RS 4\n.nf\n"
              "000010: 53 77 [Sw]\n"
              ".fi\n.RE\n"
              "and \\-\\- ends the options.\n"
              ".PP\n\\fBOptions:\\fR\n"
              ".TP\n\\fB\\-\\-bases\\fR \\fILIST\\fR\nthe bases, in hex\n"
              ".TP\n\\fB\\-\\-match\\fR \\fITEXT[:N]\\fR\ntake the bases of match N,\n"
              "counted from 1\n"
              ".TP\n\\fB\\-o\\fR \\fIOUT.png\\fR\nthe file to write\n"
              ".PP\nBytes past the end read as 0.\n");
}

TEST(ManPage, EscapesBackslashesDashesAndControlCharactersAtLineStarts) {
    // A backslash becomes \e and a dash becomes \-. A dot or quote at a line start would be read
    // as a request, so \& goes before it, while a dot mid-line stays as it is.
    EXPECT_EQ(roff_escape("a\\b -x\n.dot\n'quote\nmid.dot"),
              "a\\eb \\-x\n\\&.dot\n\\&'quote\nmid.dot");
}

TEST(ManPage, PageHasNameSynopsisDescriptionCommandsAndSeeAlso) {
    ProgramReference program;
    program.name = "tool";
    program.help = "Usage: tool COMMAND\n\nThe tool's words. More of them.\n";
    program.commands.push_back({"hex", "ROM", "print lines", HELP, {}, true});
    const std::string page =
        man_page(program, {"1", "2026-12-12", "Tool 2.10", "User Commands"}, {"vandrel(1)"});
    EXPECT_EQ(page.substr(0, page.find('\n')),
              ".TH \"TOOL\" \"1\" \"2026-12-12\" \"Tool 2.10\" \"User Commands\"");
    // The NAME line takes the first sentence of the program's help without its period. The
    // synopsis shows the program's usage, then, after .br, the hex command's usage.
    EXPECT_NE(page.find(".SH NAME\ntool \\- The tool's words\n.SH SYNOPSIS\n"
                        "\\fBtool\\fR \\fICOMMAND\\fR\n.br\n\\fBtool hex\\fR \\fIROM\\fR"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".SH DESCRIPTION\nThe tool's words. More of them.\n.SH COMMANDS\n"
                        ".SS \"hex\"\n"),
              std::string::npos)
        << page;
    // "vandrel(1)" is split into name and section for .BR.
    EXPECT_NE(page.find(".SH SEE ALSO\n.BR vandrel (1)\n"), std::string::npos) << page;
}

TEST(ManPage, ExtraSectionsStartWithTheirList) {
    ProgramReference program;
    program.name = "tool";
    program.help = "Usage: tool\n\nWords.\n";
    program.sections = {
        {"FILES", "  a.dat    the data,\n           found here\n  b.ini    settings\n\nText.\n"}};
    const std::string page = man_page(program, {"1", "2026-12-12", "Tool", "User Commands"}, {});
    // The section's leading list becomes .TP entries with bold terms, and the indented
    // continuation keeps its own line. The text after the blank line follows .PP.
    EXPECT_NE(page.find(".SH FILES\n.TP\n\\fBa.dat\\fR\nthe data,\nfound here\n"
                        ".TP\n\\fBb.ini\\fR\nsettings\n.PP\nText.\n"),
              std::string::npos)
        << page;
}

} // namespace
