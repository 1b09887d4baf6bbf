// Times `vandrel-tool grep` over a collection of files that sit in the page cache against
// `cat` reading the same files to /dev/null: both as processes, start-up included.
//
// The files are written once into a fresh temporary folder (pseudo-random bytes, "Sword"
// planted in a few encodings in some of them), read once so that every run finds them in
// the page cache, and removed at the end (also on Ctrl+C).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"

extern char** environ;

namespace {

constexpr int FILE_COUNT = 2000;
constexpr char GREP_TEXT[] = "Sword";

// Kept in static storage so that the signal handler can remove the files.
char folder[256];
int files_written = 0;

std::string file_path(int index) {
    char path[320];
    std::snprintf(path, sizeof path, "%s/rom%04d.bin", folder, index);
    return path;
}

void remove_files() {
    for (int i = 0; i < files_written; i++)
        unlink(file_path(i).c_str());
    if (folder[0]) rmdir(folder);
}

void remove_and_reraise(int signal_number) {
    remove_files();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool write_files(size_t file_size) {
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] == 0) base = "/tmp";
    std::snprintf(folder, sizeof folder, "%s/vandrel-grep-bench-XXXXXX", base);
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "cannot make a folder in %s: %s\n", base, std::strerror(errno));
        folder[0] = 0;
        return false;
    }
    std::signal(SIGINT, remove_and_reraise);
    std::signal(SIGTERM, remove_and_reraise);
    std::vector<uint8_t> bytes(file_size);
    uint64_t state = 0x6E7;
    for (int i = 0; i < FILE_COUNT; i++) {
        for (size_t k = 0; k < file_size; k += 8) {
            uint64_t word = next_random(&state);
            std::memcpy(&bytes[k], &word, std::min<size_t>(8, file_size - k));
        }
        if (i % 10 == 0 && file_size > 64) { // "Sword" with 'a' at a different byte each time
            for (int c = 0; c < 5; c++)
                bytes[file_size / 2 + c] = uint8_t(GREP_TEXT[c] + i / 10);
        }
        int fd = open(file_path(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        files_written = i + 1;
        bool written = write(fd, bytes.data(), file_size) == ssize_t(file_size);
        if (close(fd) != 0 || !written) return false;
    }
    // On disk before the timing starts, so that no writeback competes with it.
    sync();
    return true;
}

// The program with standard output to /dev/null; its wall time in ms, or -1 when it could
// not run or ended with another status than `expected_status`.
double run_quietly(const std::vector<std::string>& arguments, int expected_status) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    double start = now_ms();
    pid_t child;
    int status = -1;
    bool ran = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
               waitpid(child, &status, 0) == child;
    double elapsed = now_ms() - start;
    posix_spawn_file_actions_destroy(&actions);
    bool as_expected = ran && WIFEXITED(status) && WEXITSTATUS(status) == expected_status;
    return as_expected ? elapsed : -1;
}

// vandrel-tool beside this benchmark, as the build puts them.
std::string tool_path() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "vandrel-tool";
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "vandrel-tool";
}

} // namespace

int run_grep_bench(size_t mib, int repetitions) {
    const size_t file_size = mib << 20;
    std::printf("grep: %d files of %zu MiB, median of %d runs, load average %s on %ld cores\n",
                FILE_COUNT, mib, repetitions, load_average().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    int status = 1;
    if (!write_files(file_size)) {
        std::fprintf(stderr, "cannot write the files in %s: %s\n", folder, std::strerror(errno));
        remove_files();
        return 1;
    }
    std::vector<std::string> cat = {"cat"};
    for (int i = 0; i < FILE_COUNT; i++)
        cat.push_back(file_path(i));
    const std::vector<std::string> grep = {tool_path(), "grep", GREP_TEXT, folder};
    std::vector<double> cat_times, grep_times;
    bool ran = run_quietly(cat, 0) >= 0; // into the page cache
    for (int r = 0; ran && r < repetitions; r++) {
        cat_times.push_back(run_quietly(cat, 0));
        grep_times.push_back(run_quietly(grep, 0));
        ran = cat_times.back() >= 0 && grep_times.back() >= 0;
    }
    if (ran) {
        const double cat_ms = median(cat_times), grep_ms = median(grep_times);
        const double gib = double(file_size) * FILE_COUNT / (1 << 30);
        std::printf("%-36s %9s %9s %8s\n", "", "time", "GiB/s", "/ cat");
        std::printf("%-36s %7.0fms %9.2f %7.2fx\n", "cat FILES > /dev/null", cat_ms,
                    gib / cat_ms * 1e3, 1.0);
        std::printf("%-36s %7.0fms %9.2f %7.2fx\n", "vandrel-tool grep Sword FOLDER", grep_ms,
                    gib / grep_ms * 1e3, grep_ms / cat_ms);
        std::printf("load average afterwards %s\n", load_average().c_str());
        status = 0;
    } else {
        std::fprintf(stderr, "cat or %s did not run as expected\n", grep[0].c_str());
    }
    remove_files();
    return status;
}
