// vandrel-tool grep TEXT PATH...: the relative search over files, folders and .zip archives.
#include <memory>
#include <string>
#include <vector>

#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/grep_run.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

const char GREP_HELP[] =
    "Usage: vandrel-tool grep TEXT PATH... [search's options]\n"
    "\n"
    "The relative search over a whole collection: every file named, every file in a named\n"
    "folder and in its folders, and every member of a .zip archive. Prints the lines\n"
    "'vandrel-tool search' prints for each, after the file's name (ARCHIVE:MEMBER for a\n"
    "member of an archive):\n"
    "  roms/quest.gb:001234: 92 B0 A8 AB 9D 00 92 A1 [........] a=9A A=80 1=?? [Sword.Sh]\n"
    "  roms/set.zip:quest2.gb:000FF0: 53 77 6F 72 64 00 00 00 [Sword...] a=61 A=41 1=?? "
    "[Sword...]\n"
    "With --json each object names its \"file\" (and \"member\") first instead.\n"
    "\n"
    "Files are read and searched on every core; the lines come in the order of the paths,\n"
    "a folder's entries in name order. Inside folders, links to folders are not followed and\n"
    "anything but files and folders (pipes, devices) is passed over. An empty file has no\n"
    "match. A file or member that cannot be read is named on standard error and passed over.\n"
    "While standard error is a terminal a progress line is shown there.\n"
    "\n"
    "It takes the options of 'vandrel-tool search' (see 'vandrel-tool search --help').\n"
    "\n"
    "Options:\n"
    "  --all            list every match of each file, past the first 1024\n"
    "  --json           print one JSON object per line instead\n"
    "  --deinterleave   convert interleaved Genesis images first\n"
    "\n"
    "Exit status, as grep's: 0 a match was found, 1 none was, 2 something could not be read\n"
    "or the command line is wrong.\n";

// The options `search` was given, as ImageSearch sees them.
uint64_t search_as_search_does(const void* options, const RomView& rom, MatchTable* table,
                               LineSink sink, void* sink_context, bool* table_full) {
    return search_image(*static_cast<const ToolOptions*>(options), rom, table, sink, sink_context,
                        table_full);
}

DeclaredCommand declare_grep(CLI::App* command, ToolOptions* options) {
    auto paths = std::make_shared<std::vector<std::string>>();
    const std::vector<CLI::Option*> positionals = {
        add_positional(command, "TEXT", &options->text),
        command->add_option("PATH", *paths),
    };
    add_search_options(command, options);
    DeclaredCommand declared;
    declared.check = [positionals, options](std::string* error) {
        return check_missing(missing_positionals(positionals), error) &&
               check_search_text(options->text, error);
    };
    declared.run = [options, paths](FILE* out, FILE* err) {
        const GrepSettings settings = {search_as_search_does, options, options->json,
                                       options->deinterleave};
        return run_grep(options->text, settings, *paths, out, err);
    };
    return declared;
}

} // namespace

extern const ToolCommandRow GREP_COMMAND = {
    "grep", "TEXT PATH...", "search every ROM of folders and .zip archives, on every core",
    GREP_HELP, declare_grep};
