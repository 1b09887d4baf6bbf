// vandrel-tool grep TEXT PATH...: the relative search over files, folders and .zip archives.
#include <memory>
#include <string>
#include <vector>

#include "fileio/terminal_text.h"
#include "tools/vandrel_tool/class_report.h"
#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/grep_run.h"
#include "tools/vandrel_tool/tool_command.h"

namespace {

// The help text handed to GREP_COMMAND below. The exit statuses it promises come from run_grep,
// apart from GREP_EXIT_TROUBLE, which run_class_grep returns itself when preparation fails.
const char GREP_HELP[] =
    "Usage: vandrel-tool grep TEXT PATH... [--kana gojuon|jis] [--classes FILE]\n"
    "                         [--units 8|16le|16be] [--all] [--json] [--deinterleave]\n"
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
    "It takes every option of 'vandrel-tool search', with the same meaning (see\n"
    "'vandrel-tool search --help'). With --kana, --classes or --units each file is searched\n"
    "as search searches it with them, TEXT in UTF-8:\n"
    "  roms/set.zip:ff2.gb:000041: 82 B3 82 AD 82 E7 82 AA [........] ぁ=829F [さくらが]\n"
    "The class file is read and TEXT checked once, before any file is searched: a class file\n"
    "that cannot be read or used, or a TEXT that is not UTF-8, ends grep with status 2.\n"
    "\n"
    "Options:\n"
    "  --all            list every match of each file, past the first 1024\n"
    "  --json           print one JSON object per line instead\n"
    "  --deinterleave   convert interleaved Genesis images first\n"
    "  --kana ORDER     hiragana and katakana as two more classes: gojuon or jis\n"
    "  --classes FILE   more classes from a UTF-8 file, one class per line in code order\n"
    "  --units WIDTH    8 (the default), 16le or 16be: 16-bit characters\n"
    "\n"
    "Exit status, as grep's: 0 a match was found, 1 none was, 2 something could not be read\n"
    "or the command line is wrong.\n";

// The options `search` was given, as ImageSearch sees them.
uint64_t search_as_search_does(const void* options, const RomView& rom, MatchTable* table,
                               LineSink sink, void* sink_context, bool* table_full) {
    // `options` comes through GrepSettings untyped. run_latin_grep stores a ToolOptions there, so
    // this cast is valid only for settings built that way. The table, sink and full flag pass
    // through to search_image unchanged.
    return search_image(*static_cast<const ToolOptions*>(options), rom, table, sink, sink_context,
                        table_full);
}

// The widened search (--kana, --classes, --units), prepared once for every file.
struct PreparedClassSearch {
    // Built by prepare_text_search from the class options and TEXT. It is shared read-only by
    // every file's search.
    ClassSearch search;
    // Also filled by prepare_text_search. run_class_grep hands is_weak_query's verdict on it to
    // run_grep.
    ClassQuery query;
    // Set only after preparation succeeds, from --all and --json.
    SearchOutput output;
};

// The MatchTable argument is ignored. class_search_lines writes lines to the sink from the
// prepared search, query and output, and sets table_full itself.
uint64_t class_search_as_search_does(const void* options, const RomView& rom, MatchTable*,
                                     LineSink sink, void* sink_context, bool* table_full) {
    // Valid only for the PreparedClassSearch that run_class_grep stores in GrepSettings. That
    // object must outlive every call, which holds because run_grep returns before run_class_grep's
    // local goes away.
    const PreparedClassSearch& prepared = *static_cast<const PreparedClassSearch*>(options);
    return class_search_lines(rom, prepared.search, prepared.query, prepared.output, sink,
                              sink_context, table_full);
}

// Prepares the widened search once, then searches every path with it. Nothing is searched unless
// preparation succeeds.
int run_class_grep(const ToolOptions& options, const ClassOptions& classes,
                   const std::vector<std::string>& paths, FILE* out, FILE* err) {
    // Lives on this stack frame for the whole run_grep call, since `settings` holds its address.
    PreparedClassSearch prepared;
    std::string problem;
    // A class file that cannot be read or a text that is not UTF-8 is refused before any
    // file is searched.
    if (!prepare_text_search(classes, options.text, &prepared.search, &prepared.query, &problem)) {
        // The problem text may quote the class file or TEXT, so it is escaped before it reaches
        // the terminal.
        std::fprintf(err, "vandrel-tool: %s\n", escape_for_terminal(problem).c_str());
        // Status 2, as the help states, without touching any PATH.
        return GREP_EXIT_TROUBLE;
    }
    // Filled after preparation because prepare_text_search is given neither --all nor --json.
    prepared.output = SearchOutput{options.all, options.json};
    const GrepSettings settings = {class_search_as_search_does, &prepared, options.json,
                                   options.deinterleave};
    // The weakness verdict and the settings are the only things that differ between the class and
    // the plain path into run_grep.
    return run_grep(is_weak_query(prepared.query), settings, paths, out, err);
}

// The plain search needs no preparation step: each file goes to search_image with the ToolOptions
// themselves as context. TEXT is analysed here only to tell run_grep whether it is weak.
int run_latin_grep(const ToolOptions& options, const std::vector<std::string>& paths, FILE* out,
                   FILE* err) {
    TextAnalysis analysis;
    analyse_text(options.text.c_str(), &analysis);
    // The address of the caller's ToolOptions. It stays valid because run_grep returns before this
    // function does.
    const GrepSettings settings = {search_as_search_does, &options, options.json,
                                   options.deinterleave};
    return run_grep(is_weak_text(analysis), settings, paths, out, err);
}

// Only binds the arguments. CLI11 fills `options`, `paths` and `classes` during parsing, and the
// check and run closures read them afterwards, so check must succeed before run is called.
DeclaredCommand declare_grep(CLI::App* command, ToolOptions* options) {
    // Held by a shared_ptr so the closures keep the vector alive after this function returns.
    // CLI11 writes every PATH into it.
    auto paths = std::make_shared<std::vector<std::string>>();
    // Kept so the check can name whichever of TEXT and PATH was left out.
    const std::vector<CLI::Option*> positionals = {
        add_positional(command, "TEXT", &options->text),
        command->add_option("PATH", *paths),
    };
    // Shared the same way, so add_search_options can write into it and both closures can read it
    // later.
    auto classes = std::make_shared<ClassOptions>();
    add_search_options(command, options, classes.get());
    DeclaredCommand declared;
    // The tests short-circuit, so only the first failure's message is left in `error`: missing
    // arguments, then TEXT, then the class options.
    declared.check = [positionals, options, classes](std::string* error) {
        return check_missing(missing_positionals(positionals), error) &&
               check_search_text(options->text, error) && check_class_options(*classes, error);
    };
    // The class search is chosen whenever wants_class_search accepts the parsed class options
    // (--kana, --classes or --units). Otherwise the plain search runs.
    declared.run = [options, paths, classes](FILE* out, FILE* err) {
        return wants_class_search(*classes) ? run_class_grep(*options, *classes, *paths, out, err)
                                            : run_latin_grep(*options, *paths, out, err);
    };
    return declared;
}

} // namespace

// The row: name, usage fragment, one-line summary, help text and the function that declares the
// options.
extern const ToolCommandRow GREP_COMMAND = {
    "grep", "TEXT PATH...", "search every ROM of folders and .zip archives, on every core",
    GREP_HELP, declare_grep};
