#pragma once
// The built vandrel-tool run as a user runs it, its standard output and error caught in files
// of a test's own directory. VANDREL_TOOL_PATH is the program, set by the build.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// A folder of a test's own under the system's temporary folder, named PREFIX-XXXXXX, removed
// with all it holds at the end.
struct TempFolder {
    std::string dir;
    explicit TempFolder(const char* prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

struct ToolRun {
    int status; // exit status, or -1 when the tool did not exit normally
    std::string out, err;
};

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs the tool with its standard output and error going to these files, read back after it
// ends, and, when `prefix` is given, under that program (setpriv ... vandrel-tool ...).
inline ToolRun run_tool_to(const std::string& out_path, const std::string& err_path,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& prefix = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    for (const std::string& word : prefix)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(VANDREL_TOOL_PATH));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run = {-1, "", ""};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // A device such as /dev/full is not read back: it reads as endless zeros.
    std::vector<uint8_t> out =
        std::filesystem::is_regular_file(out_path) ? read_file(out_path) : std::vector<uint8_t>();
    std::vector<uint8_t> err = read_file(err_path);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

inline ToolRun run_tool_in(const std::string& dir, const std::vector<std::string>& args) {
    return run_tool_to(dir + "/stdout.txt", dir + "/stderr.txt", args);
}

// The lines of a tool's output, without their newlines.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
