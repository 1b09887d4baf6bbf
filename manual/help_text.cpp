/*
 * Reads help text in the layout help_text.h describes by splitting it into lines and classifying
 * each line by its indent and shape. usage_block finds the usage lines once and serves two
 * callers: help_usages joins those lines into whole usages, and help_body_lines removes them to
 * leave the rest. help_entries walks that body and switches into list mode at each heading, using
 * a text column voted by list_text_column and splitting entry lines with split_entry. help_options
 * then turns each entry whose term starts with option names into a ReferenceOption.
 */
#include "manual/help_text.h"

#include <cctype>
#include <map>
#include <sstream>

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Only spaces count; a tab counts as text. For "  -x" the result is 2 and for "   " it is 3, so a
// blank line's indent equals its length, which is_blank relies on.
size_t indent_of(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

bool is_blank(const std::string& line) {
    return indent_of(line) == line.size();
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // find_last_not_of cannot be npos here because a non-blank character exists; for "  ab " first
    // is 2 and last is 3, so the length is 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool is_heading(const std::string& line) {
    // A heading is 2 to 40 characters long, starts at the margin and ends in ':'. Every character
    // before the colon must be a letter or a space, so "Usage: x" and "  Options:" are not
    // headings.
    if (line.size() < 2 || line.size() > 40 || line.back() != ':' || line[0] == ' ') return false;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (!std::isalpha((unsigned char)line[i]) && line[i] != ' ') return false;
    return true;
}

namespace {

bool starts_usage(const std::string& line) {
    return line.rfind("Usage: ", 0) == 0;
}

// The first line of the usage block and the line after it; both lines.size() when none.
std::pair<size_t, size_t> usage_block(const std::vector<std::string>& lines) {
    size_t first = 0;
    while (first < lines.size() && !starts_usage(lines[first]))
        ++first;
    // Without a usage line, first and end both stay at lines.size(). Otherwise the block runs to
    // the first blank line or the end, so it takes in indented continuation lines.
    size_t end = first;
    if (first < lines.size())
        for (end = first + 1; end < lines.size() && !is_blank(lines[end]); ++end) {
        }
    return {first, end};
}

} // namespace

std::vector<std::string> help_usages(const std::string& help) {
    const std::vector<std::string> lines = split_lines(help);
    const auto [first, end] = usage_block(lines);
    std::vector<std::string> usages;
    // first == end only when no usage line was found, since a found block holds at least its first
    // line.
    if (first == end) return usages;
    // 7 is the length of "Usage: ".
    usages.push_back(trimmed(lines[first].substr(7)));
    // The program is the first word of the first usage: "vandrel-tool" for "vandrel-tool search
    // ROM". A one-word usage has no blank, so find gives npos and substr takes it all.
    const std::string program = usages[0].substr(0, usages[0].find(' '));
    for (size_t i = first + 1; i < end; ++i) {
        const std::string line = trimmed(lines[i]);
        // A line equal to the program's name, or starting with it and a blank, begins a new usage.
        // Any other line continues the last usage, joined by one blank.
        if (line == program || line.rfind(program + " ", 0) == 0)
            usages.push_back(line);
        else
            usages.back() += " " + line;
    }
    return usages;
}

std::vector<std::string> help_body_lines(const std::string& help) {
    std::vector<std::string> lines = split_lines(help);
    auto [first, end] = usage_block(lines);
    // Blank lines after the block go too, so the body does not open with an empty paragraph. With
    // no usage, first and end are lines.size() and the erase removes nothing.
    while (end < lines.size() && is_blank(lines[end]))
        ++end;
    lines.erase(lines.begin() + long(first), lines.begin() + long(end));
    while (!lines.empty() && is_blank(lines.back()))
        lines.pop_back();
    return lines;
}

size_t list_text_column(const std::vector<std::string>& lines, size_t from) {
    std::map<size_t, int> votes;
    // Only the list's own lines vote: the scan stops at the first blank line.
    for (size_t i = from; i < lines.size() && !is_blank(lines[i]); ++i) {
        const std::string& line = lines[i];
        const size_t gap = line.find("  ", indent_of(line));
        // Lines at the margin and lines without a double blank after their indent, such as wrapped
        // text, cast no vote.
        if (indent_of(line) == 0 || gap == std::string::npos) continue;
        const size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string::npos) ++votes[text];
    }
    size_t column = 0;
    int best = 0;
    // The map is ordered by column and only a strictly higher count wins, so a tie goes to the
    // smaller column: votes {20: 3, 24: 3} give 20. With no votes the result is 0, which callers
    // read as "not a list".
    for (const auto& [at, count] : votes)
        if (count > best) best = count, column = at;
    return column;
}

HelpEntry split_entry(const std::string& line, size_t text_column) {
    size_t split = text_column;
    // The voted column is used only when the line reaches past it, with a blank just before it and
    // text at it. Otherwise the split falls back to this line's own first double-blank gap.
    // Without such a gap the whole line becomes the term and the text is empty.
    if (split == 0 || line.size() <= split || line[split - 1] != ' ' || line[split] == ' ') {
        const size_t gap = line.find("  ", indent_of(line));
        split = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
        if (split == std::string::npos) split = line.size();
    }
    return {trimmed(line.substr(0, split)), trimmed(line.substr(split))};
}

std::vector<HelpEntry> help_entries(const std::string& help) {
    const std::vector<std::string> lines = help_body_lines(help);
    std::vector<HelpEntry> entries;
    size_t column = 0; // 0: not in a list
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t indent = indent_of(line);
        if (is_blank(line)) {
            column = 0;
        } else if (is_heading(line)) {
            column = list_text_column(lines, i + 1);
        } else if (column > 0 && indent > 0 && indent < column) {
            entries.push_back(split_entry(line, column));
        } else if (column > 0 && indent >= column && !entries.empty()) {
            // A continuation is appended with one blank, or with none when the entry had no text
            // yet. A continuation before any entry is skipped.
            entries.back().text += (entries.back().text.empty() ? "" : " ") + trimmed(line);
        }
    }
    return entries;
}

std::vector<std::string> term_option_names(const std::string& term) {
    std::vector<std::string> names;
    std::string word;
    std::istringstream words(term);
    // Each word may hold several names joined by commas. Reading stops at the first word that
    // names no option, so "-o, --output FILE" gives "-o" and "--output" and stops at FILE.
    while (words >> word) {
        std::istringstream parts(word);
        bool any = false;
        for (std::string part; std::getline(parts, part, ',');)
            if (part.size() > 1 && part[0] == '-') names.push_back(part), any = true;
        if (!any) break;
    }
    return names;
}

std::string term_value_name(const std::string& term) {
    if (term_option_names(term).empty()) return "";
    std::istringstream words(term);
    std::string word;
    // The first word not starting with '-' is the value name. The check above returns "" first for
    // a term that names no option.
    while (words >> word)
        if (word[0] != '-') return word;
    return "";
}

bool value_name_is_file(const std::string& value_name) {
    // These are substring tests, so names such as "ROMDIR" match, as does any name with a '.';
    // "IN" and "OUT" must match whole.
    for (const char* word : {"FILE", "DIR", "PATH", "ROM"})
        if (value_name.find(word) != std::string::npos) return true;
    return value_name == "IN" || value_name == "OUT" || value_name.find('.') != std::string::npos;
}

std::vector<ReferenceOption> help_options(const std::string& help) {
    std::vector<ReferenceOption> options;
    for (const HelpEntry& entry : help_entries(help)) {
        std::vector<std::string> names = term_option_names(entry.term);
        if (names.empty()) continue;
        const std::string value = term_value_name(entry.term);
        // choices stay empty here; takes_value is true exactly when the term has a value name.
        options.push_back({names, !value.empty(), {}, value_name_is_file(value)});
    }
    return options;
}
