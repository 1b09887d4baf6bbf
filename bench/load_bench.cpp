// Loads a large file the way Vandrel does and times the work behind the redraws at its end.
// The file is written once into a fresh temporary directory, read once so that every run
// finds it in the page cache, and removed at the end (also on Ctrl+C).
//
// Loading is compared with a cat-like read of the same file into one small buffer: the
// cheapest way to take the bytes from the page cache. The memory figure is taken in a child
// process that loads one image and nothing else, so that its peak is the image plus the
// program's own few MiB.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_util.h"
#include "hexview/hex_lines.h"
#include "rom/rom_loader.h"
#include "search/match_table.h"
#include "tileview/tile_decode.h"
#include "tileview/tile_navigation.h"

namespace {

constexpr size_t CAT_BUFFER = 128 * 1024; // what cat reads at a time
constexpr size_t WRITE_CHUNK = 1 << 20;
constexpr uint64_t FILE_SEED = 0x10AD5EED;
constexpr double FRAME_BUDGET_US = 16000;
constexpr int VISIBLE_LINES = 25;
constexpr int REDRAW_REPETITIONS = 200;

// Wall time is what the user waits; the thread's own processor time (user and kernel) is
// what the work costs, and stays the same when other processes share the cores.
struct Span {
    double wall_ms, cpu_ms; // wall_ms < 0: the step failed
};
constexpr Span FAILED = {-1, -1};

struct Stopwatch {
    double wall_start, cpu_start;
};

double thread_cpu_ms() {
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Stopwatch start_stopwatch() {
    return {now_ms(), thread_cpu_ms()};
}

Span stop(const Stopwatch& watch) {
    return {now_ms() - watch.wall_start, thread_cpu_ms() - watch.cpu_start};
}

// Kept in static storage so that the signal handler can remove the file.
char temp_directory[256];
char temp_file[300];

void remove_temp_file() {
    if (temp_file[0]) unlink(temp_file);
    if (temp_directory[0]) rmdir(temp_directory);
}

void remove_and_reraise(int signal_number) {
    remove_temp_file();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool make_temp_file() {
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] == 0) base = "/tmp";
    std::snprintf(temp_directory, sizeof temp_directory, "%s/vandrel-bench-XXXXXX", base);
    if (mkdtemp(temp_directory) == nullptr) {
        std::fprintf(stderr, "cannot make a directory in %s: %s\n", base, std::strerror(errno));
        temp_directory[0] = 0;
        return false;
    }
    std::snprintf(temp_file, sizeof temp_file, "%s/large.rom", temp_directory);
    std::signal(SIGINT, remove_and_reraise);
    std::signal(SIGTERM, remove_and_reraise);
    return true;
}

// The file's bytes from `state` on, one chunk at a time; the same seed gives the same file.
void fill_chunk(uint8_t* chunk, size_t length, uint64_t* state) {
    for (size_t i = 0; i < length; i += 8) {
        uint64_t word = next_random(state);
        std::memcpy(chunk + i, &word, length - i < 8 ? length - i : 8);
    }
}

bool write_file(const char* path, size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<uint8_t> chunk(WRITE_CHUNK);
    uint64_t state = FILE_SEED;
    bool ok = true;
    for (size_t done = 0; ok && done < size; done += WRITE_CHUNK) {
        size_t length = size - done < WRITE_CHUNK ? size - done : WRITE_CHUNK;
        fill_chunk(chunk.data(), length, &state);
        ok = write(fd, chunk.data(), length) == ssize_t(length);
    }
    // On disk before the timing starts, so that no writeback competes with it.
    ok = ok && fdatasync(fd) == 0;
    return close(fd) == 0 && ok;
}

bool image_matches_file(const RomImage& image, size_t size) {
    if (image.size != size || image.buffer_length < size) return false;
    std::vector<uint8_t> chunk(WRITE_CHUNK);
    uint64_t state = FILE_SEED;
    for (size_t done = 0; done < size; done += WRITE_CHUNK) {
        size_t length = size - done < WRITE_CHUNK ? size - done : WRITE_CHUNK;
        fill_chunk(chunk.data(), length, &state);
        if (std::memcmp(image.data + done, chunk.data(), length) != 0) return false;
    }
    return true;
}

// Open, read everything into one reused buffer, close: the time cat needs, minus its start.
Span cat_like_read(const char* path, size_t expected) {
    alignas(4096) static uint8_t buffer[CAT_BUFFER]; // page-aligned, as cat's own
    Stopwatch watch = start_stopwatch();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    ssize_t got;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0)
        total += size_t(got);
    if (fd >= 0) close(fd);
    Span span = stop(watch);
    if (total != expected) {
        std::fprintf(stderr, "the cat-like read got %zu bytes of %zu\n", total, expected);
        return FAILED;
    }
    return span;
}

// `cat FILE > /dev/null` as a process: the figure the loader is held to, start-up included.
// posix_spawn, unlike fork, does not copy the page tables of the image the benchmark holds.
Span cat_process(const char* path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* arguments[] = {const_cast<char*>("cat"), const_cast<char*>(path), nullptr};
    double start = now_ms();
    pid_t child;
    int spawned = posix_spawnp(&child, "cat", &actions, nullptr, arguments, environ);
    int status = 1;
    rusage usage;
    bool waited = spawned == 0 && wait4(child, &status, 0, &usage) == child;
    double wall_ms = now_ms() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return FAILED;
    double cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {wall_ms, cpu_ms};
}

Span load(const char* path, RomImage* image) {
    Stopwatch watch = start_stopwatch();
    LoadStatus status = load_rom_file(path, image);
    Span span = stop(watch);
    if (status != LOAD_OK) {
        std::fprintf(stderr, "load_rom_file failed with status %d\n", int(status));
        return FAILED;
    }
    return span;
}

// The two costs inside a load that no private copy of the file avoids, timed apart.

// The kernel handing out cleared memory: 2 MiB pages as the loader asks, one write each 4 KiB.
Span fresh_memory(size_t size) {
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    Stopwatch watch = start_stopwatch();
    void* memory = nullptr;
    if (posix_memalign(&memory, HUGE_PAGE, size) != 0) return FAILED;
    madvise(memory, size & ~(HUGE_PAGE - 1), MADV_HUGEPAGE);
    volatile uint8_t* bytes = static_cast<uint8_t*>(memory);
    for (size_t i = 0; i < size; i += 4096)
        bytes[i] = 0;
    Span span = stop(watch);
    std::free(memory);
    return span;
}

// The copy out of the page cache alone: the file read again into a buffer already resident.
Span read_into_resident(const char* path, const RomImage& image) {
    Stopwatch watch = start_stopwatch();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    ssize_t got;
    while (fd >= 0 && done < image.size &&
           (got = read(fd, image.data + done, image.size - done)) > 0)
        done += size_t(got);
    if (fd >= 0) close(fd);
    Span span = stop(watch);
    return done == image.size ? span : FAILED;
}

double status_mib(const char* field) {
    return proc_self_mib("/proc/self/status", field);
}

struct MemoryFigures {
    double before_mib; // resident before the load
    double peak_mib;   // highest resident while loading and after
    double huge_mib;   // resident on 2 MiB pages once loaded (-1: not reported)
};

// Loads once in a child process: a fork holds only the few MiB the benchmark has touched.
bool measure_memory(const char* path, MemoryFigures* figures) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        MemoryFigures measured = {status_mib("VmRSS"), -1, -1};
        RomImage image = {nullptr, 0, 0};
        if (load_rom_file(path, &image) == LOAD_OK) {
            measured.peak_mib = status_mib("VmHWM");
            measured.huge_mib = proc_self_mib("/proc/self/smaps_rollup", "AnonHugePages");
        }
        bool sent = write(channel[1], &measured, sizeof measured) == ssize_t(sizeof measured);
        _exit(sent && measured.peak_mib > 0 ? 0 : 1);
    }
    close(channel[1]);
    bool received = child > 0 && read(channel[0], figures, sizeof *figures) == sizeof *figures;
    close(channel[0]);
    int status = 1;
    if (child > 0) waitpid(child, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times `redraw` REDRAW_REPETITIONS times: the first call (nothing in the caches yet) and
// the median of all.
struct RedrawTiming {
    double first_us, median_us;
};

template <typename Redraw> RedrawTiming time_redraw(Redraw redraw) {
    std::vector<double> times;
    for (int r = 0; r < REDRAW_REPETITIONS; r++) {
        double start = now_ms();
        redraw();
        times.push_back((now_ms() - start) * 1000);
    }
    return {times[0], median(times)};
}

void print_redraw(const char* what, const RedrawTiming& timing) {
    std::printf("  %-50s %9.1f %9.1f %8.3f%%\n", what, timing.first_us, timing.median_us,
                100 * std::max(timing.first_us, timing.median_us) / FRAME_BUDGET_US);
}

volatile uint64_t sink; // keeps the formatted lines and pixels alive

void time_result_list(const RomView& rom) {
    auto table = std::make_unique<MatchTable>();
    table->match_count = 0;
    uint32_t spacing = rom.size / MAX_MATCHES;
    for (int i = 0; i < MAX_MATCHES; i++)
        add_match(table.get(), rom, uint32_t(i) * spacing + (spacing - 8), 0x9A, 0x80, NO_BASE);
    // The list asks for its length, then for each visible line; scrolled to the last one.
    RedrawTiming timing = time_redraw([&] {
        int count = 0;
        match_list_line(table.get(), -1, &count);
        uint64_t characters = 0;
        for (int index = count - VISIBLE_LINES; index < count; index++)
            characters += std::strlen(match_list_line(table.get(), index, nullptr));
        sink = sink + characters;
    });
    char what[64];
    std::snprintf(what, sizeof what, "result list, last %d of %d records", VISIBLE_LINES,
                  table->match_count);
    print_redraw(what, timing);
}

void time_hex_view(const RomView& rom) {
    const HexBases bases = {0x9A, 0x80, NO_BASE};
    int line_count = hex_line_count(rom.size);
    RedrawTiming timing = time_redraw([&] {
        char line[HEX_LINE_SIZE];
        uint64_t characters = 0;
        for (int index = line_count - VISIBLE_LINES; index < line_count; index++) {
            format_hex_line(line, sizeof line, rom, uint32_t(index), bases);
            characters += std::strlen(line);
        }
        sink = sink + characters;
    });
    char what[64];
    std::snprintf(what, sizeof what, "hex view, last %d of %d lines", VISIBLE_LINES, line_count);
    print_redraw(what, timing);
}

struct BenchLayout {
    const char* name;
    TileFormat format;
};
// clang-format off
const BenchLayout BENCH_LAYOUTS[] = {
    // name              bpp packed snes width height
    {"1bpp",             {1, 1,     0,   8,    8}},
    {"2bpp",             {2, 1,     0,   8,    8}},
    {"2planes",          {2, 0,     0,   8,    8}},
    {"4bpp",             {4, 1,     0,   8,    8}},
    {"4planes",          {4, 0,     0,   8,    8}},
    {"4planes Snes",     {4, 0,     1,   8,    8}},
    {"8bpp",             {8, 1,     0,   8,    8}},
    {"8bpp 16x16",       {8, 1,     0,   16,   16}},
};
// clang-format on

// Page Down from the start until the view stops, as a user holding the key would.
int32_t last_page_offset(const RomView& rom, const TileFormat& format, int* pages) {
    int32_t offset = clamp_view_on_entry(0, rom.size);
    *pages = 0;
    for (;;) {
        int32_t moved = move_view(MOVE_PAGE_ON, offset, rom.size, format);
        if (moved == offset) return offset;
        offset = moved;
        ++*pages;
    }
}

void time_tile_view(const RomView& rom) {
    static uint8_t pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH];
    for (const BenchLayout& layout : BENCH_LAYOUTS) {
        int pages = 0;
        int32_t offset = last_page_offset(rom, layout.format, &pages);
        bool drawn = true;
        RedrawTiming timing = time_redraw([&] {
            drawn = drawn && decode_tiles(rom.data, rom.buffer_length, uint32_t(offset),
                                          layout.format, pixels) == TILES_DRAWN;
            sink = sink + pixels[TILE_AREA_HEIGHT * TILE_AREA_WIDTH - 1];
        });
        char what[96];
        std::snprintf(what, sizeof what, "tiles %s at $%08X (%d pages on)%s", layout.name,
                      unsigned(offset), pages, drawn ? "" : " NOT DRAWN");
        print_redraw(what, timing);
    }
}

enum ReadRow {
    ROW_CAT_LIKE,
    ROW_LOAD,
    ROW_CAT_PROCESS,
    ROW_FRESH_MEMORY,
    ROW_READ_INTO_RESIDENT,
    READ_ROW_COUNT
};
const char* const READ_ROW_NAMES[READ_ROW_COUNT] = {
    "cat-like read (one 128 KiB buffer)",             // ROW_CAT_LIKE
    "load_rom_file",                                  // ROW_LOAD
    "cat FILE > /dev/null (process start too)",       // ROW_CAT_PROCESS
    "  inside a load: fresh memory from the kernel",  // ROW_FRESH_MEMORY
    "  inside a load: the copy into resident memory", // ROW_READ_INTO_RESIDENT
};
static_assert(sizeof(READ_ROW_NAMES) / sizeof(READ_ROW_NAMES[0]) == READ_ROW_COUNT,
              "one name per row");

int run_measurements(const char* path, size_t size, int repetitions) {
    if (cat_like_read(path, size).wall_ms < 0) return 1;

    MemoryFigures memory;
    if (!measure_memory(path, &memory)) {
        std::fprintf(stderr, "the memory measurement failed\n");
        return 1;
    }

    std::vector<double> wall[READ_ROW_COUNT], cpu[READ_ROW_COUNT], free_times;
    RomImage image = {nullptr, 0, 0};
    for (int r = 0; r < repetitions; r++) {
        // Each run frees the image first, so every load gets fresh memory as in the program.
        if (image.data != nullptr) {
            double start = now_ms();
            free_rom_image(&image);
            free_times.push_back(now_ms() - start);
        }
        Span measured[READ_ROW_COUNT];
        // Right after the free, as the load itself: memory the machine has just had back.
        measured[ROW_FRESH_MEMORY] = fresh_memory(size);
        measured[ROW_CAT_LIKE] = cat_like_read(path, size);
        measured[ROW_LOAD] = load(path, &image);
        if (measured[ROW_CAT_LIKE].wall_ms < 0 || measured[ROW_LOAD].wall_ms < 0) {
            free_rom_image(&image);
            return 1;
        }
        if (r == 0 && !image_matches_file(image, size)) {
            std::fprintf(stderr, "the loaded image differs from the file\n");
            free_rom_image(&image);
            return 1;
        }
        measured[ROW_CAT_PROCESS] = cat_process(path);
        measured[ROW_READ_INTO_RESIDENT] = read_into_resident(path, image);
        for (int row = 0; row < READ_ROW_COUNT; row++) {
            if (measured[row].wall_ms < 0) continue;
            wall[row].push_back(measured[row].wall_ms);
            cpu[row].push_back(measured[row].cpu_ms);
        }
    }

    double cat_like_wall = median(wall[ROW_CAT_LIKE]);
    double cat_like_cpu = median(cpu[ROW_CAT_LIKE]);
    std::printf("%-48s %9s %9s %9s %9s\n", "reading the whole file (medians)", "wall", "/cat-like",
                "cpu", "/cat-like");
    for (int row = 0; row < READ_ROW_COUNT; row++) {
        if (wall[row].empty()) continue;
        double wall_ms = median(wall[row]), cpu_ms = median(cpu[row]);
        std::printf("%-48s %7.1fms %8.2fx %7.1fms %8.2fx\n", READ_ROW_NAMES[row], wall_ms,
                    wall_ms / cat_like_wall, cpu_ms, cpu_ms / cat_like_cpu);
    }
    std::printf("cat-like read at %.0f MB/s, load_rom_file at %.0f MB/s (wall)\n",
                size / 1e3 / cat_like_wall, size / 1e3 / median(wall[ROW_LOAD]));
    if (!free_times.empty())
        std::printf("free_rom_image of the image: %.1f ms\n", median(free_times));
    double image_mib = size / 1048576.0;
    std::printf("\nmemory of a process holding one image: %.1f MiB before loading, peak %.1f "
                "MiB = %.2f copies of the %.1f MiB image + %.1f MiB\n",
                memory.before_mib, memory.peak_mib,
                (memory.peak_mib - memory.before_mib) / image_mib, image_mib,
                memory.peak_mib - image_mib);
    if (memory.huge_mib >= 0) std::printf("  of which %.1f MiB on 2 MiB pages\n", memory.huge_mib);

    std::printf("\n%-52s %9s %9s %9s\n", "work behind one redraw at the end (us)", "first",
                "median", "of 16 ms");
    RomView rom = rom_view(image);
    time_result_list(rom);
    time_hex_view(rom);
    time_tile_view(rom);
    free_rom_image(&image);
    return 0;
}

} // namespace

int run_load_bench(size_t mib, int repetitions) {
    size_t size = mib << 20;
    std::printf("load: %zu MiB file, median of %d runs, load average %s on %ld cores\n", mib,
                repetitions, load_average().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    if (!make_temp_file()) return 1;
    int status = 1;
    if (write_file(temp_file, size)) {
        status = run_measurements(temp_file, size, repetitions);
    } else {
        std::fprintf(stderr, "cannot write %s: %s\n", temp_file, std::strerror(errno));
    }
    remove_temp_file();
    std::printf("load average afterwards %s\n", load_average().c_str());
    return status;
}
