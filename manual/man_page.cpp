/*
 * Turns help texts into man-macro roff, passing every piece of text through roff_escape.
 * usage_to_roff styles synopsis lines and term_to_roff styles list terms. lines_to_roff walks body
 * lines with the same heading and text-column rules as help_entries, writing .PP, .TP and .RS/.nf
 * blocks. man_page assembles the page from a ProgramReference: the .TH line, NAME from the first
 * body paragraph, SYNOPSIS from every usage, DESCRIPTION, one COMMANDS section with a subsection
 * per command, the extra sections, and SEE ALSO.
 */
#include "manual/man_page.h"

#include <cctype>
#include <sstream>

#include "manual/help_text.h"

namespace {

// A list entry's name: option names and the first word in bold, the rest (names of values)
// in italics.
std::string term_to_roff(const std::string& term) {
    std::istringstream words(term);
    std::string out, word;
    // first is true only for the first word, so "--format F" gives bold "--format" and italic "F".
    for (bool first = true; words >> word; first = false) {
        if (!first) out += ' ';
        std::string tail;
        // A trailing comma is split off so that it follows \fR in the regular font; a word that is
        // only "," is left whole.
        if (word.size() > 1 && word.back() == ',') tail = ",", word.pop_back();
        // word[0] exists because >> never yields an empty word.
        const bool bold = first || word[0] == '-';
        out += (bold ? "\\fB" : "\\fI") + roff_escape(word) + "\\fR" + tail;
    }
    return out;
}

bool is_word_char(char c) {
    // '.' counts as part of a word, so "OUT.png" stays one value name.
    return std::isalnum((unsigned char)c) || c == '_' || c == '.';
}

} // namespace

std::string roff_escape(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        // This test runs before line_start is updated, so it sees whether the previous character
        // was a newline or the text has just begun.
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        line_start = c == '\n';
        // In roff "\e" prints a backslash and "\-" prints a minus sign rather than a hyphen.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string usage_to_roff(const std::string& usage) {
    std::string out;
    // The program's name and a command's word stay bold up to the first argument.
    size_t i = 0;
    size_t bold_end = usage.find(' ');
    if (bold_end != std::string::npos) {
        const size_t next = usage.find(' ', bold_end + 1);
        const std::string second = usage.substr(bold_end + 1, next - bold_end - 1);
        // The second word is a command word only when it is non-empty and made of lower-case
        // letters and hyphens. So "search" in "vandrel-tool search ROM" stays bold, while "ROM" in
        // "vandrel-tool ROM" does not. With no third word, next is npos and everything becomes
        // bold.
        bool command_word = !second.empty();
        for (char c : second)
            command_word = command_word && (std::islower((unsigned char)c) || c == '-');
        if (command_word) bold_end = next;
    }
    if (bold_end == std::string::npos) bold_end = usage.size();
    out += "\\fB" + roff_escape(usage.substr(0, bold_end)) + "\\fR";
    i = bold_end;
    while (i < usage.size()) {
        const char c = usage[i];
        // A '-' starts an option only after a blank, '[' or '|'; any other '-' is written plainly.
        const bool option_start = c == '-' && (i == 0 || usage[i - 1] == ' ' ||
                                               usage[i - 1] == '[' || usage[i - 1] == '|');
        if (option_start) {
            size_t end = i;
            // The option runs over letters, digits and hyphens, so a following '=', ']' or '|' is
            // written in the regular font.
            while (end < usage.size() &&
                   (std::isalnum((unsigned char)usage[end]) || usage[end] == '-'))
                ++end;
            out += "\\fB" + roff_escape(usage.substr(i, end - i)) + "\\fR";
            i = end;
        } else if (is_word_char(c)) {
            size_t end = i;
            bool upper = false;
            for (; end < usage.size() && is_word_char(usage[end]); ++end)
                if (std::isupper((unsigned char)usage[end])) upper = true;
            const std::string word = roff_escape(usage.substr(i, end - i));
            out += upper ? "\\fI" + word + "\\fR" : word;
            i = end;
        } else {
            out += roff_escape(std::string(1, c));
            ++i;
        }
    }
    return out;
}

namespace {

// The lines as roff; `starts_in_list`: the first lines are entries of a list without heading.
std::string lines_to_roff(const std::vector<std::string>& lines, bool starts_in_list) {
    std::string out;
    bool paragraph_due = false;
    size_t list_column = starts_in_list ? list_text_column(lines, 0) : 0; // 0: not in a list
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (is_blank(line)) {
            // A blank line ends any list and defers a .PP to the next running text, so several
            // blank lines give a single paragraph break.
            paragraph_due = true;
            list_column = 0;
            continue;
        }
        if (is_heading(line)) {
            out += ".PP\n\\fB" + roff_escape(line) + "\\fR\n";
            paragraph_due = false;
            list_column = list_text_column(lines, i + 1);
            continue;
        }
        const size_t indent = indent_of(line);
        // This is the same split help_entries makes: the term becomes the .TP tag and its text
        // starts the tagged paragraph.
        if (list_column > 0 && indent > 0 && indent < list_column) {
            const HelpEntry entry = split_entry(line, list_column);
            out += ".TP\n" + term_to_roff(entry.term) + "\n";
            if (!entry.text.empty()) out += roff_escape(entry.text) + "\n";
            paragraph_due = false;
            continue;
        }
        // Continuation lines are written plainly, and roff fills them into the open .TP paragraph.
        if (list_column > 0 && indent >= list_column) {
            out += roff_escape(trimmed(line)) + "\n"; // the entry's text goes on
            continue;
        }
        if (paragraph_due) out += ".PP\n";
        paragraph_due = false;
        // Indented lines outside a list are examples. Each line of the run loses the first line's
        // indent, or its own if that is smaller, and stays unfilled inside .RS 4 and .RE.
        if (indent > 0) {
            // Example lines, kept as they are, indented.
            out += ".RS 4\n.nf\n";
            for (; i < lines.size() && !is_blank(lines[i]) && indent_of(lines[i]) > 0; ++i)
                out += roff_escape(lines[i].substr(std::min(indent, indent_of(lines[i])))) + "\n";
            out += ".fi\n.RE\n";
            // The inner loop stops one line past the run; stepping back lets the outer loop's ++i
            // land on that line.
            --i;
            continue;
        }
        out += roff_escape(line) + "\n";
    }
    return out;
}

} // namespace

std::string help_body_to_roff(const std::string& help) {
    return lines_to_roff(help_body_lines(help), false);
}

std::string man_page(const ProgramReference& program, const ManPageTitle& title,
                     const std::vector<std::string>& see_also) {
    std::string upper_name;
    for (char c : program.name)
        upper_name += char(std::toupper((unsigned char)c));
    std::string out = ".TH \"" + roff_escape(upper_name) + "\" \"" + title.section + "\" \"" +
                      title.date + "\" \"" + roff_escape(title.source) + "\" \"" +
                      roff_escape(title.manual) + "\"\n";

    // NAME: the first sentence of the help, below its usage.
    std::string summary;
    // The summary is the body's first paragraph joined into one line, cut after its first ". " and
    // stripped of a final '.': "Reads tiles. Writes PNG" becomes "Reads tiles".
    for (const std::string& line : help_body_lines(program.help)) {
        if (is_blank(line)) break;
        summary += (summary.empty() ? "" : " ") + trimmed(line);
    }
    const size_t sentence_end = summary.find(". ");
    if (sentence_end != std::string::npos) summary.resize(sentence_end + 1);
    if (!summary.empty() && summary.back() == '.') summary.pop_back();
    out += ".SH NAME\n" + roff_escape(program.name) + " \\- " + roff_escape(summary) + "\n";

    out += ".SH SYNOPSIS\n";
    // The program's usages come first, then each command's in command order; .br puts each usage
    // on its own line.
    std::vector<std::string> usages = help_usages(program.help);
    for (const ReferenceCommand& command : program.commands)
        for (const std::string& usage : help_usages(command.help))
            usages.push_back(usage);
    for (size_t i = 0; i < usages.size(); ++i)
        out += (i ? ".br\n" : "") + usage_to_roff(usages[i]) + "\n";

    out += ".SH DESCRIPTION\n" + help_body_to_roff(program.help);

    // A single COMMANDS heading holds one .SS subsection per command, each with its usages and its
    // help body.
    if (!program.commands.empty()) out += ".SH COMMANDS\n";
    for (const ReferenceCommand& command : program.commands) {
        out += ".SS \"" + roff_escape(command.name) + "\"\n";
        for (const std::string& usage : help_usages(command.help))
            out += usage_to_roff(usage) + "\n.br\n";
        out += ".PP\n" + help_body_to_roff(command.help);
    }

    for (const auto& [section_title, text] : program.sections)
        out += ".SH " + roff_escape(section_title) + "\n" + lines_to_roff(split_lines(text), true);

    if (!see_also.empty()) {
        out += ".SH SEE ALSO\n";
        for (size_t i = 0; i < see_also.size(); ++i) {
            // "vandrel(1)" splits at '(' into bold "vandrel" and regular "(1)"; every entry but
            // the last is followed by " ,".
            const size_t paren = see_also[i].find('(');
            out += ".BR " + roff_escape(see_also[i].substr(0, paren)) + " " +
                   see_also[i].substr(paren) + (i + 1 < see_also.size() ? " ," : "") + "\n";
        }
    }
    return out;
}
