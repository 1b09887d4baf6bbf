#pragma once
// The commands of vandrel-tool. Each lives in a file of its own under commands/: its help
// text, its arguments declared on a CLI11 app of its own, and its run function. One row of
// TOOL_COMMANDS (command_table.cpp) registers it; the tool's help lists the rows in order.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/vandrel_tool/class_report.h"
#include "tools/vandrel_tool/tool_options.h"

// What a command's declare function gives back; both run after the line is parsed.
struct DeclaredCommand {
    // Turns what CLI11 collected into checked values. False with a one-line usage message
    // (exit status 2, "Try 'vandrel-tool NAME --help'."). May be empty: nothing to check.
    std::function<bool(std::string* error)> check;
    // Runs the command: results to out, warnings and problems to err; returns a ToolExit.
    std::function<int(FILE* out, FILE* err)> run;
};

struct ToolCommandRow {
    const char* name;      // the word after vandrel-tool
    const char* arguments; // after the name in the tool's command list: "ROM TEXT"
    const char* summary;   // one line in the tool's command list
    const char* help;      // what 'vandrel-tool NAME --help' prints
    // Declares the positionals and options on `command` (no --help: the tool handles it),
    // bound to fields of *options or to values the returned functions keep (a command of
    // its own options holds them in a std::shared_ptr both lambdas capture).
    DeclaredCommand (*declare)(CLI::App* command, ToolOptions* options);
};

extern const ToolCommandRow* const TOOL_COMMANDS[];
extern const int TOOL_COMMAND_COUNT;

// The row of a command; null for COMMAND_NONE or a number past the table.
const ToolCommandRow* tool_command_row(ToolCommand command);
// "search", ...; "" for COMMAND_NONE.
const char* command_name(ToolCommand command);

// Reads the whole command line as parse_tool_arguments does and gives back what runs the
// chosen command (empty functions for --help).
bool parse_tool_command_line(int argc, const char* const* argv, ToolOptions* options,
                             DeclaredCommand* declared, std::string* error);

// Helpers for declare functions.

// A positional argument bound to *value. CLI11 leaves it alone when it is not given; the
// check names it through missing_positionals.
CLI::Option* add_positional(CLI::App* command, const char* name, std::string* value);
// The names of those of `positionals` not given, for check_missing.
std::vector<std::string> missing_positionals(const std::vector<CLI::Option*>& positionals);
// An option that takes a value, given as "--name V", "--name=V" (or "-xV" for a short
// one), the last one given counting. `names` is CLI11's list: "-o,--output".
CLI::Option* add_value_option(CLI::App* command, const char* names, std::string* value);
// An option without a value; "--all=1" is refused.
CLI::Option* add_flag_option(CLI::App* command, const char* names, bool* value);
// --deinterleave, shared by every command that loads a ROM.
void add_deinterleave_option(CLI::App* command, ToolOptions* options);
// --kana, --classes and --units, shared by search (and so grep), table and hex.
void add_class_options(CLI::App* command, ClassOptions* options);
// Every option of search (--all, --json, --deinterleave, and add_class_options' --kana,
// --classes and --units into *classes), declared once for search and for grep, which takes
// them all: an option added here reaches both.
void add_search_options(CLI::App* command, ToolOptions* options, ClassOptions* classes);
