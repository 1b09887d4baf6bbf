/*
 * Runs grep over a collection of files: the paths are listed into items, listing problems are
 * printed, and search_collection searches the items on every hardware thread. For each item it
 * hands a result to take_result, together with a GrepRun shared with run_grep. take_result writes
 * the item's lines to out and its notes to err, and adds up matches and trouble. When err is a
 * terminal it also redraws a single progress line, at most every PROGRESS_INTERVAL. The exit
 * status puts trouble ahead of matches.
 */
#include "tools/vandrel_tool/grep_run.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "fileio/terminal_text.h"
#include "tools/vandrel_tool/command_support.h"

namespace {

// How often the progress line may change: often enough to look alive, rarely enough that
// drawing it costs nothing.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL(100);

// items is the total used in the progress text, while matches and trouble accumulate across
// results. progress_shown says whether a progress line now sits on err and must be erased before
// other output. last_progress is when it was last drawn.
struct GrepRun {
    FILE* out;
    FILE* err;
    size_t items;
    uint64_t matches;
    bool trouble;
    bool progress_shown;
    bool show_progress;
    std::chrono::steady_clock::time_point last_progress;
};

// "\r\033[K" moves to the start of the line and erases to its end, leaving the line empty for what
// comes next.
void clear_progress(GrepRun* run) {
    if (!run->progress_shown) return;
    std::fputs("\r\033[K", run->err);
    run->progress_shown = false;
}

void take_result(void* context, size_t index, const ItemResult& result) {
    GrepRun* run = static_cast<GrepRun*>(context);
    // The progress line is erased before any output, so that match lines and notes never land
    // after its text on the same line.
    if (!result.lines.empty() || !result.notes.empty()) clear_progress(run);
    if (!result.lines.empty()) {
        std::fwrite(result.lines.data(), 1, result.lines.size(), run->out);
        // The lines reach a terminal before the progress line is drawn again under them.
        if (run->show_progress) std::fflush(run->out);
    }
    std::fputs(result.notes.c_str(), run->err);
    run->matches += result.matches;
    run->trouble = run->trouble || result.failed;
    if (!run->show_progress) return;
    const auto now = std::chrono::steady_clock::now();
    // Skips redrawing when less than 100 ms have passed, except for the last item, so the final
    // count is always shown. With 3 items, index 2 gives 3 < 3, which is false, so it draws.
    if (index + 1 < run->items && now - run->last_progress < PROGRESS_INTERVAL) return;
    run->last_progress = now;
    clear_progress(run);
    std::fprintf(run->err, "vandrel-tool grep: %zu of %zu files, %llu match%s", index + 1,
                 run->items, (unsigned long long)run->matches, run->matches == 1 ? "" : "es");
    std::fflush(run->err);
    run->progress_shown = true;
}

} // namespace

int run_grep(bool weak_text, const GrepSettings& settings, const std::vector<std::string>& paths,
             FILE* out, FILE* err) {
    if (weak_text) std::fputs(WEAK_TEXT_WARNING, err);
    std::vector<CollectionItem> items;
    std::vector<CollectionProblem> problems;
    list_collection(paths, &items, &problems);
    for (const CollectionProblem& problem : problems)
        std::fprintf(err, "vandrel-tool: %s: %s\n", escape_for_terminal(problem.path).c_str(),
                     problem.problem.c_str());
    // Fields in declaration order. trouble starts true when listing already failed for some path,
    // and progress is shown only when err is a terminal.
    GrepRun run = {out,
                   err,
                   items.size(),
                   0,
                   !problems.empty(),
                   false,
                   isatty(fileno(err)) != 0,
                   std::chrono::steady_clock::now()};
    // hardware_concurrency may return 0 when the core count is unknown, so at least one thread is
    // used.
    const int threads = std::max(1, int(std::thread::hardware_concurrency()));
    search_collection(items, settings, threads, take_result, &run);
    // The last progress line is erased so that it does not stay on the terminal after the run.
    clear_progress(&run);
    std::fflush(out);
    // Trouble outranks matches: any unreadable item gives GREP_EXIT_TROUBLE, even when matches
    // were found.
    if (run.trouble) return GREP_EXIT_TROUBLE;
    return run.matches > 0 ? GREP_EXIT_MATCH : GREP_EXIT_NO_MATCH;
}
