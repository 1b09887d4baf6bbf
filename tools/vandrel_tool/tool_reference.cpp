/*
 * Describes vandrel-tool for its manual page and completion by running each command row's declare
 * function on a throwaway CLI::App and reading the declared options back. Positional arguments
 * only mark that a command takes files. Every other option becomes a ReferenceOption with its
 * short and long names, whether it takes a value, whether that value is a file (from the command's
 * help entry that names the option), and any fixed words from VALUE_WORDS.
 */
#include "tools/vandrel_tool/tool_reference.h"

#include "manual/help_text.h"
#include "tools/vandrel_tool/tool_command.h"
#include "tools/vandrel_tool/tool_help.h"

namespace {

std::vector<std::string> tile_format_words() {
    std::vector<std::string> words;
    for (const TileFormatName& format : TILE_FORMAT_NAMES)
        words.push_back(format.name);
    return words;
}

// The sizes the tool takes, as it reads them: every WxH up to 32x32 it accepts.
std::vector<std::string> tile_size_words() {
    std::vector<std::string> words;
    // Tries all 32 × 32 = 1024 sizes with the first format name and snes false. A size such as
    // "8x8" is listed only when tile_format_from_names accepts it.
    for (int width = 1; width <= 32; ++width)
        for (int height = 1; height <= 32; ++height) {
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            TileFormat format;
            std::string error;
            if (tile_format_from_names(TILE_FORMAT_NAMES[0].name, size, false, &format, &error))
                words.push_back(size);
        }
    return words;
}

// Options whose values are words from a fixed list, and where the list comes from.
struct ValueWords {
    const char* option;
    std::vector<std::string> (*words)();
};
const ValueWords VALUE_WORDS[] = {
    // option    words
    {"--format", tile_format_words},
    {"--size", tile_size_words},
};

bool has_name(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

ReferenceOption option_reference(const CLI::Option& option, const std::string& help) {
    ReferenceOption reference;
    for (const std::string& name : option.get_snames())
        reference.names.push_back("-" + name);
    for (const std::string& name : option.get_lnames())
        reference.names.push_back("--" + name);
    // Flags expect at most 0 values, so they end here with no file flag and no choices.
    reference.takes_value = option.get_expected_max() > 0; // flags expect no value
    reference.file_value = false;
    if (!reference.takes_value) return reference;

    // Each help entry that names one of the option's names sets file_value, so the last matching
    // entry decides.
    for (const HelpEntry& entry : help_entries(help))
        for (const std::string& name : term_option_names(entry.term))
            if (has_name(reference.names, name))
                reference.file_value = value_name_is_file(term_value_name(entry.term));
    for (const ValueWords& value : VALUE_WORDS)
        if (has_name(reference.names, value.option)) reference.choices = value.words();
    return reference;
}

} // namespace

ProgramReference vandrel_tool_reference() {
    ProgramReference program;
    program.name = "vandrel-tool";
    program.help = tool_help(COMMAND_NONE);
    // The top level lists only -h/--help, which takes no value and is not a file.
    program.options = {{{"-h", "--help"}, false, {}, false}};
    for (int k = 0; k < TOOL_COMMAND_COUNT; ++k) {
        const ToolCommandRow& row = *TOOL_COMMANDS[k];
        // The command's options as the tool declares them; the values are never parsed.
        CLI::App app("", row.name);
        // Value-initialised and used only as the target for declare's bindings, since nothing is
        // parsed into it.
        ToolOptions options{};
        row.declare(&app, &options);
        ReferenceCommand command{row.name, row.arguments, row.summary, row.help, {}, false};
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_positional())
                command.takes_files = true;
            else
                command.options.push_back(option_reference(*option, row.help));
        }
        program.commands.push_back(command);
    }
    return program;
}
