/*
 * Turns the command line into a chosen command and its checked run function.
 * parse_tool_command_line resets ToolOptions to defaults and answers --help or "help NAME" before
 * anything else. It then finds the command's row in TOOL_COMMANDS and lets the row's declare
 * function put its options on a CommandApp, and CLI11 parses the words after the command name.
 * Problems are reported in a fixed order: CLI11's parse errors reworded by usage_problem, then
 * leftover arguments from first_extra_problem, then the command's own check. The add_* helpers set
 * how options behave, so every command that uses them takes them the same way.
 */
#include <cstring>

#include "tools/vandrel_tool/tool_command.h"

namespace {

// CLI11's app, with the arguments it did not take (unknown options, extra positionals) in
// the order given and each with its kind, so that the tool can name the first in its words.
class CommandApp : public CLI::App {
  public:
    // With no arguments, set_help_flag removes CLI11's own help flag, because --help is caught
    // before parsing. allow_extras keeps unknown words in missing_ instead of throwing, so they
    // can be named in the tool's words once the parse is done.
    explicit CommandApp(const std::string& name) : CLI::App("", name) {
        set_help_flag();
        allow_extras();
    }
    // An unknown option first, else the first argument past the positionals; "" for none.
    std::string first_extra_problem() const {
        // Options are reported before stray positionals, even when a positional came first: for "x
        // --bad" the answer names '--bad'. A long option loses its "=V" ("--from=5" gives
        // '--from'). A short one keeps its first two characters, so "-xV" gives '-x'.
        for (const auto& extra : missing_) {
            const std::string& arg = extra.second;
            if (extra.first == CLI::detail::Classifier::LONG)
                return "unknown option '" + arg.substr(0, arg.find('=')) + "'";
            if (extra.first == CLI::detail::Classifier::SHORT)
                return "unknown option '" + arg.substr(0, 2) + "'";
        }
        // NONE marks a plain word that no positional took, for example a third word given to a
        // command that takes two.
        for (const auto& extra : missing_)
            if (extra.first == CLI::detail::Classifier::NONE)
                return "unexpected argument '" + extra.second + "'";
        return "";
    }
};

// How the user writes the option CLI11 names ("all", "--from", "--output"): every name of
// it, "-o/--output".
std::string option_as_written(const CLI::App& app, std::string name) {
    // CLI11 may hand back a name without dashes. A single letter gets "-" and a longer name gets
    // "--", so "all" becomes "--all". If no option has that name, the dashed name is shown as it
    // is.
    if (name.compare(0, 1, "-") != 0) name = (name.size() == 1 ? "-" : "--") + name;
    const CLI::Option* option = app.get_option_no_throw(name);
    if (!option) return name;
    // get_name(false, true) lists every name of the option separated by commas, so "-o,--output"
    // is shown as "-o/--output".
    std::string names = option->get_name(false, true);
    for (char& c : names)
        if (c == ',') c = '/';
    return names;
}

// CLI11's messages for a value that is missing or not wanted, in the tool's words.
std::string usage_problem(const CLI::App& app, const CLI::ParseError& failure) {
    // Only two CLI11 message shapes are rewritten: a flag given a value, which add_flag_option's
    // disable_flag_override causes ("--all=1" gives "--all takes no value"), and a required value
    // that is missing. Any other error passes through word for word.
    const std::string message = failure.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure)) {
        const size_t override_at = message.find(" was given a disallowed flag override");
        if (override_at != std::string::npos)
            return option_as_written(app, message.substr(0, override_at)) + " takes no value";
        const size_t colon = message.find(':');
        // The text before the first colon is taken as the option's name. "required" must come
        // after that colon for the message to count as a missing value.
        if (colon != std::string::npos && message.find("required", colon) != std::string::npos)
            return "option " + option_as_written(app, message.substr(0, colon)) + " needs a value";
    }
    return message;
}

bool is_help(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

} // namespace

const ToolCommandRow* tool_command_row(ToolCommand command) {
    // Commands are numbered from 1 in TOOL_COMMANDS order, so command k sits at index k - 1. Any
    // number below 1 or past TOOL_COMMAND_COUNT gives null.
    return command >= 1 && command <= TOOL_COMMAND_COUNT ? TOOL_COMMANDS[command - 1] : nullptr;
}

const char* command_name(ToolCommand command) {
    const ToolCommandRow* row = tool_command_row(command);
    return row ? row->name : "";
}

CLI::Option* add_positional(CLI::App* command, const char* name, std::string* value) {
    // A name without leading dashes makes CLI11 declare a positional, filled in the order the
    // positionals are added.
    return command->add_option(name, *value);
}

std::vector<std::string> missing_positionals(const std::vector<CLI::Option*>& positionals) {
    std::vector<std::string> missing;
    for (const CLI::Option* positional : positionals)
        if (positional->count() == 0) missing.push_back(positional->get_name().c_str());
    return missing;
}

CLI::Option* add_value_option(CLI::App* command, const char* names, std::string* value) {
    // TakeLast makes "--from 1 --from 2" keep 2 instead of failing on the repeat.
    return command->add_option(names, *value)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* add_flag_option(CLI::App* command, const char* names, bool* value) {
    // With the override disabled, "--all=1" raises ArgumentMismatch, which usage_problem turns
    // into "takes no value".
    return command->add_flag(names, *value)->disable_flag_override();
}

void add_deinterleave_option(CLI::App* command, ToolOptions* options) {
    add_flag_option(command, "--deinterleave", &options->deinterleave);
}

void add_class_options(CLI::App* command, ClassOptions* options) {
    add_value_option(command, "--kana", &options->kana);
    add_value_option(command, "--classes", &options->classes_path);
    add_value_option(command, "--units", &options->units);
}

void add_search_options(CLI::App* command, ToolOptions* options, ClassOptions* classes) {
    add_flag_option(command, "--all", &options->all);
    add_flag_option(command, "--json", &options->json);
    add_deinterleave_option(command, options);
    add_class_options(command, classes);
}

bool parse_tool_command_line(int argc, const char* const* argv, ToolOptions* options,
                             DeclaredCommand* declared, std::string* error) {
    *options = ToolOptions{};
    options->command = COMMAND_NONE;
    options->bases = {NO_BASE, NO_BASE, NO_BASE};
    options->match_number = 1;
    options->lines = DEFAULT_HEX_LINES;
    options->format = TILE_FORMAT_AT_START;
    *declared = DeclaredCommand{};
    if (argc < 2) {
        *error = "no command given";
        return false;
    }
    // A bare --help as the first word asks for the tool's help, leaving command at COMMAND_NONE.
    if (is_help(argv[1])) {
        options->help = true;
        return true;
    }
    // "vandrel-tool help hex" reads as "vandrel-tool hex --help".
    int command_at = 1;
    if (std::strcmp(argv[1], "help") == 0) {
        options->help = true;
        // A lone "help" is the tool's help. "help NAME" goes on to look NAME up, so an unknown
        // name is still an error.
        if (argc < 3) return true;
        command_at = 2;
    }
    const std::string name = argv[command_at];
    for (int k = 0; k < TOOL_COMMAND_COUNT; k++)
        if (name == TOOL_COMMANDS[k]->name) options->command = ToolCommand(k + 1);
    const ToolCommandRow* row = tool_command_row(options->command);
    if (!row) {
        *error = "unknown command '" + name + "'";
        return false;
    }
    // "help NAME" answers without declaring or parsing anything after NAME.
    if (options->help) return true;

    // --help wins over every other mistake on the line.
    for (int i = command_at + 1; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        if (is_help(argv[i])) {
            options->help = true;
            return true;
        }
    }
    CommandApp app(row->name);
    // declare must run before parse, because parse fills the fields and values it bound.
    DeclaredCommand declaration = row->declare(&app, options);
    try {
        // Starting at the command name makes it CLI11's argv[0], which CLI11 skips as the program
        // name. For "vandrel-tool hex rom 16", CLI11 sees {"hex", "rom", "16"}.
        app.parse(argc - command_at, argv + command_at);
    } catch (const CLI::ParseError& failure) {
        *error = usage_problem(app, failure);
        return false;
    }
    *error = app.first_extra_problem();
    if (!error->empty()) return false;
    // The check runs only on a line with no parse error and no leftovers, so it sees only declared
    // values.
    if (declaration.check && !declaration.check(error)) return false;
    *declared = declaration;
    return true;
}

// Same rules as parse_tool_command_line, but the run and check functions are thrown away.
bool parse_tool_arguments(int argc, const char* const* argv, ToolOptions* options,
                          std::string* error) {
    DeclaredCommand declared;
    return parse_tool_command_line(argc, argv, options, &declared, error);
}
