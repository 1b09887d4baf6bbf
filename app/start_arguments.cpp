/*
 * Builds a CLI11 parser with help and version flags and the start options, and parses the words
 * after the program name. The exceptions CLI11 throws for help, version and bad input become a
 * StartRequest that tells main to print and end. A successful parse keeps run true, with the
 * options filled in.
 */
#include "app/start_arguments.h"

#include <CLI/CLI.hpp>

#include "ui/title_line.h"

namespace {

constexpr const char* PROGRAM_NAME = "vandrel";

// Every option of the command line, with the field of StartOptions it sets.
void declare_start_options(CLI::App& app, StartOptions& options) {
    // Without a leading dash the name makes FILE positional. An empty type_name shows no type
    // after it in the help.
    app.add_option("FILE", options.rom_file,
                   "ROM to open at start instead of the one remembered from the last run")
        ->type_name("");
}

// The "Usage: ..." line of the help text.
std::string usage_line(const std::string& help) {
    const size_t start = help.find("Usage:");
    if (start == std::string::npos) return "";
    // With no newline after "Usage:", npos plus one wraps to 0, the length becomes very large, and
    // substr takes the rest of the text.
    return help.substr(start, help.find('\n', start) + 1 - start);
}

} // namespace

StartRequest read_start_arguments(const std::vector<std::string>& arguments) {
    StartRequest request;
    CLI::App app("Relative search, hex and tile views for ROM translators.", PROGRAM_NAME);
    app.set_version_flag("--version", PRODUCT_TITLE,
                         "Print the program's name and version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    declare_start_options(app, request.options);

    // CLI11 takes the words last first.
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    // CLI11 derives CallForHelp and CallForVersion from ParseError, so both must be caught before
    // it, or they would be reported as errors.
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        request.run = false;
        request.out = app.help();
    } catch (const CLI::CallForVersion& version) {
        request.run = false;
        // The text carries the PRODUCT_TITLE given to set_version_flag; exit_status stays 0.
        request.out = std::string(version.what()) + "\n";
    } catch (const CLI::ParseError& error) {
        request.run = false;
        request.exit_status = USAGE_EXIT_STATUS;
        // The reason, the usage line and a pointer to --help, each ending in a newline.
        request.err = std::string(PROGRAM_NAME) + ": " + error.what() + "\n" +
                      usage_line(app.help()) + "Try '" + PROGRAM_NAME +
                      " --help' for more information.\n";
    }
    return request;
}
