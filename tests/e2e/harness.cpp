#include "tests/e2e/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "data/app_font.h"
#include "tileview/tile_navigation.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef VANDREL_PROGRAM
#error "VANDREL_PROGRAM must name the program under test"
#endif
#ifndef E2E_SHOTS_DIR
#error "E2E_SHOTS_DIR must name the folder for screenshots of failing tests"
#endif

namespace e2e {

using Clock = std::chrono::steady_clock;

namespace {

// Every poll loop sleeps this long between looks.
constexpr Millis POLL_STEP{10};
// A second SIGTERM follows the first after this long, and SIGKILL after the grace period.
constexpr Millis SECOND_TERM_AFTER{300};
constexpr Millis TERM_GRACE{2000};
// One xdotool command; they take milliseconds.
constexpr Millis XDOTOOL_TIMEOUT{5000};
// The virtual screen; the program's window sits at its top-left corner.
constexpr int SCREEN_WIDTH = 1024, SCREEN_HEIGHT = 768;

// ---- Processes ----

struct SpawnRequest {
    std::string path;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string cwd;
    std::string out_file, err_file; // /dev/null when empty
    int pass_fd = -1;               // handed to the child as its fd 3
};

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

std::string find_in_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

int open_for_child(const std::string& path, bool output) {
    const std::string& target = path.empty() ? std::string("/dev/null") : path;
    int flags = output ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
    return open(target.c_str(), flags | O_CLOEXEC, 0644);
}

// Starts a child; -1 with `error` set when it could not be started. The child gets SIGKILL
// if the test process dies first, so nothing outlives a crashed or killed test.
pid_t spawn(SpawnRequest request, std::string* error) {
    std::vector<std::string> argv =
        request.argv.empty() ? std::vector<std::string>{request.path} : request.argv;
    std::vector<char*> c_argv = c_strings(argv);
    std::vector<char*> c_env = c_strings(request.env);
    std::string path = find_in_path(request.path);

    int in_fd = open_for_child("", false);
    int out_fd = open_for_child(request.out_file, true);
    int err_fd = open_for_child(request.err_file, true);
    int report[2]; // the child writes its exec errno here; EOF means exec succeeded
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || pipe2(report, O_CLOEXEC) != 0) {
        *error = "cannot prepare the files of " + path + ": " + std::strerror(errno);
        for (int fd : {in_fd, out_fd, err_fd})
            if (fd >= 0) close(fd);
        return -1;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (request.pass_fd >= 0) {
            if (request.pass_fd != 3) dup2(request.pass_fd, 3);
            fcntl(3, F_SETFD, 0);
        }
        for (int fd = request.pass_fd >= 0 ? 4 : 3; fd < 1024; ++fd)
            if (fd != report[1]) close(fd);
        if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0) {
            int e = errno;
            (void)!write(report[1], &e, sizeof e);
            _exit(127);
        }
        execve(path.c_str(), c_argv.data(), c_env.data());
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(in_fd);
    close(out_fd);
    close(err_fd);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        *error = std::string("fork failed: ") + std::strerror(errno);
        return -1;
    }
    int child_errno = 0;
    ssize_t got;
    do
        got = read(report[0], &child_errno, sizeof child_errno);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        waitpid(pid, nullptr, 0);
        *error =
            "cannot start " + path + " in '" + request.cwd + "': " + std::strerror(child_errno);
        return -1;
    }
    return pid;
}

int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// The status once the child has ended, polling until the deadline.
std::optional<int> wait_for_child(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int raw = 0;
        pid_t r = waitpid(pid, &raw, WNOHANG);
        if (r == pid) return decode_status(raw);
        if (r < 0 && errno != EINTR) return -1; // not our child any more; nothing left to wait for
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(Millis(2));
    }
}

// SIGTERM, then SIGKILL after the grace period; always reaps. The program puts off the end
// until an open box is answered and ends at once on a second request, which it gets soon.
void end_child(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (wait_for_child(pid, Clock::now() + SECOND_TERM_AFTER)) return;
    kill(pid, SIGTERM);
    if (wait_for_child(pid, Clock::now() + TERM_GRACE)) return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

RunResult run_to_end(const SpawnRequest& request, Millis timeout) {
    RunResult result;
    std::string error;
    pid_t pid = spawn(request, &error);
    if (pid < 0) {
        result.err = error;
        return result;
    }
    std::optional<int> status = wait_for_child(pid, Clock::now() + timeout);
    if (!status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    result.finished = status.has_value();
    result.status = status.value_or(-1);
    result.out = read_file(request.out_file);
    result.err = read_file(request.err_file);
    return result;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// ---- Screenshots of failing tests ----

std::string current_test_name() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no_test";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string next_shot_path(const std::string& note) {
    static std::map<std::string, int> shots_taken; // per test
    std::string dir = E2E_SHOTS_DIR;
    std::string partial;
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = dir.find('/', slash + 1);
        partial = dir.substr(0, slash);
        mkdir(partial.c_str(), 0755);
    }
    std::string test = current_test_name();
    std::string path = dir + "/" + test;
    if (int taken = shots_taken[test]++; taken > 0) path += "-" + std::to_string(taken + 1);
    if (!note.empty()) path += "-" + note;
    return path + ".png";
}

// ---- Glyphs ----

uint64_t pack_rows(const uint8_t rows[8]) {
    uint64_t key = 0;
    for (int r = 0; r < 8; ++r)
        key = (key << 8) | rows[r];
    return key;
}

const std::unordered_map<uint64_t, char>& glyph_codes() {
    static const std::unordered_map<uint64_t, char> codes = [] {
        std::unordered_map<uint64_t, char> map;
        // The first code with a pattern wins: the blank reads as 32, not 255.
        for (int code = APP_FONT_FIRST; code < APP_FONT_FIRST + APP_FONT_GLYPHS; ++code)
            map.emplace(pack_rows(app_font_glyph((unsigned char)code)), char(code));
        return map;
    }();
    return codes;
}

// One cell as 8 row bytes; false when it does not lie wholly on the screen.
bool cell_rows(const Screenshot& shot, int x, int y, Rgb fg, uint8_t rows[8]) {
    if (!shot.contains(x, y) || !shot.contains(x + 7, y + 7)) return false;
    for (int r = 0; r < 8; ++r) {
        uint8_t bits = 0;
        for (int c = 0; c < 8; ++c)
            if (shot.at(x + c, y + r) == fg) bits |= uint8_t(0x80 >> c);
        rows[r] = bits;
    }
    return true;
}

// The default handler ends the process. Errors come from a window that is going away; the call
// that meets one reports its own failure.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// ---- Colours ----

Rgb display_rgb(int red6, int green6, int blue6) {
    return {display_component(red6), display_component(green6), display_component(blue6)};
}

Rgb ui_rgb(UiColour colour) {
    for (const PaletteEntry& e : UI_COLOURS)
        if (e.index == colour) return display_rgb(e.red, e.green, e.blue);
    throw std::invalid_argument("not a UI colour: " + std::to_string(int(colour)));
}

int palette_index(Rgb colour, const PaletteEntry* entries, int count) {
    for (int i = 0; i < count; ++i)
        if (display_rgb(entries[i].red, entries[i].green, entries[i].blue) == colour)
            return entries[i].index;
    return -1;
}

int ui_palette_index(Rgb colour) {
    return palette_index(colour, UI_COLOURS, UI_COLOUR_COUNT);
}

bool save_png(const Screenshot& shot, const std::string& path) {
    if (shot.empty()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(shot.width);
    image.height = png_uint_32(shot.height);
    image.format = PNG_FORMAT_RGB;
    static_assert(sizeof(Rgb) == 3, "pixels are packed RGB triples");
    return png_image_write_to_file(&image, path.c_str(), 0, shot.pixels.data(), 0, nullptr) != 0;
}

// ---- Text ----

char glyph_for_rows(const uint8_t rows[8]) {
    auto found = glyph_codes().find(pack_rows(rows));
    return found == glyph_codes().end() ? '?' : found->second;
}

std::string read_text(const Screenshot& shot, int x, int y, int n_chars, Rgb fg) {
    std::string text;
    for (int i = 0; i < n_chars; ++i) {
        uint8_t rows[8];
        text += cell_rows(shot, x + 8 * i, y, fg, rows) ? glyph_for_rows(rows) : '?';
    }
    return text;
}

std::string read_line(const Screenshot& shot, int y, Rgb fg) {
    std::string text = read_text(shot, 0, y, shot.width / 8, fg);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

namespace {

bool text_at(const Screenshot& shot, const std::string& text, Rgb fg, int x, int y) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = app_font_glyph((unsigned char)text[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                bool set = shot.at(x + 8 * int(i) + c, y + r) == fg;
                if (set != bool(glyph[r] & (0x80 >> c))) return false;
            }
    }
    return true;
}

} // namespace

std::optional<Point> find_text(const Screenshot& shot, const std::string& text, Rgb fg,
                               int from_y) {
    if (text.empty()) return std::nullopt;
    const int n = int(text.size());
    for (int y = std::max(from_y, 0); y + 8 <= shot.height; ++y)
        for (int x = 0; x + 8 * n <= shot.width; ++x)
            if (text_at(shot, text, fg, x, y)) return Point{x, y};
    return std::nullopt;
}

std::optional<Point> find_lowest_text(const Screenshot& shot, const std::string& text, Rgb fg) {
    if (text.empty()) return std::nullopt;
    const int n = int(text.size());
    for (int y = shot.height - 8; y >= 0; --y)
        for (int x = 0; x + 8 * n <= shot.width; ++x)
            if (text_at(shot, text, fg, x, y)) return Point{x, y};
    return std::nullopt;
}

// ---- Files ----

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    nftw(
        path_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool copy_file(const std::string& from, const std::string& to) {
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return false;
    return write_file(to, read_file(from)) && chmod(to.c_str(), st.st_mode & 07777) == 0;
}

bool make_dir(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

RunResult run_program(const RunRequest& request) {
    TempDir outputs("vandrel-run");
    SpawnRequest s{request.program, request.argv,           request.env,
                   request.cwd,     outputs.file("stdout"), outputs.file("stderr")};
    return run_to_end(s, request.timeout);
}

std::string vandrel_program() {
    return VANDREL_PROGRAM;
}

std::string vandrel_data_file() {
    return dir_name(vandrel_program()) + "/Mornu.dat";
}

// ---- Session ----

Session::Session(SessionOptions options) : options_(std::move(options)) {
    work_dir_ = options_.work_dir.empty() ? root_.file("work") : options_.work_dir;
    out_dir_ = root_.file("out");
    make_dir(work_dir_);
    make_dir(out_dir_);
}

Session::~Session() {
    if (::testing::Test::HasFailure() && !shot_saved_ && display_) save_shot("end");
    stop_program();
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
    stop_xvfb();
}

bool Session::fail(const std::string& message) {
    ADD_FAILURE() << message;
    if (!shot_saved_ && display_ && window_) save_shot();
    return false;
}

bool Session::start(Millis timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (const auto& [name, bytes] : options_.files)
        if (!write_file(work_file(name), bytes)) return fail("cannot write " + work_file(name));

    const std::string name = base_name(options_.program);
    program_path_ = options_.program;
    if (options_.placement != Placement::build_dir) {
        std::string prog_dir = root_.file("prog");
        make_dir(prog_dir);
        program_path_ = prog_dir + "/" + name;
        bool placed = true;
        if (options_.placement == Placement::symlinked)
            placed = symlink(options_.program.c_str(), program_path_.c_str()) == 0;
        else
            placed = copy_file(options_.program, program_path_);
        if (options_.placement == Placement::copied)
            placed = placed && copy_file(vandrel_data_file(), prog_dir + "/Mornu.dat");
        if (!placed) return fail("cannot place the program in " + prog_dir);
    }

    if (!start_xvfb(timeout)) return false;
    // The pointer waits outside the window's place, so that the window does not open under it.
    if (!xdotool(
            {"mousemove", std::to_string(SCREEN_WIDTH - 1), std::to_string(SCREEN_HEIGHT - 1)}))
        return false;

    std::vector<std::string> argv{program_path_};
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());
    std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + root_.path(),
                                 "DISPLAY=" + display_name_};
    env.insert(env.end(), options_.extra_env.begin(), options_.extra_env.end());
    SpawnRequest request{program_path_,       argv, env, work_dir_, out_dir_ + "/stdout",
                         out_dir_ + "/stderr"};
    std::string error;
    program_pid_ = spawn(request, &error);
    if (program_pid_ < 0) return fail(error);
    return find_window(std::chrono::duration_cast<Millis>(deadline - Clock::now()));
}

bool Session::start_xvfb(Millis timeout) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail("pipe failed");
    // -noreset: by default the server resets whenever its last client leaves, and a program
    // that connects during the reset is turned away. Between two xdotool calls, before the
    // program has connected, that happened to a few starts in a hundred under load.
    SpawnRequest request{
        "Xvfb",
        {"Xvfb", "-noreset", "-displayfd", "3", "-screen", "0",
         std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24", "-nolisten",
         "tcp"},
        {"PATH=/usr/local/bin:/usr/bin:/bin"},
        "",
        "",
        out_dir_ + "/xvfb.log",
        fds[1]};
    std::string error;
    xvfb_pid_ = spawn(request, &error);
    close(fds[1]);
    if (xvfb_pid_ < 0) {
        close(fds[0]);
        return fail(error);
    }
    // Xvfb writes its display number and a newline once it accepts connections.
    std::string number;
    Clock::time_point deadline = Clock::now() + timeout;
    while (number.find('\n') == std::string::npos) {
        int left = int(std::chrono::duration_cast<Millis>(deadline - Clock::now()).count());
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buf[32];
        ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0) break;
        number.append(buf, size_t(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return fail("Xvfb gave no display number; its log:\n" + read_file(out_dir_ + "/xvfb.log"));
    display_name_ = ":" + number.substr(0, number.find('\n'));

    static bool handler_set = false;
    if (!handler_set) {
        XSetErrorHandler(ignore_x_error);
        handler_set = true;
    }
    display_ = XOpenDisplay(display_name_.c_str());
    if (!display_) return fail("cannot open display " + display_name_);
    return true;
}

bool Session::find_window(Millis timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (std::optional<int> status = exit_status())
            return fail("the program ended with status " + std::to_string(*status) +
                        " before its window appeared; stdout:\n" + program_stdout() +
                        "\nstderr:\n" + program_stderr());
        SpawnRequest request{"xdotool",
                             {"xdotool", "search", "--onlyvisible", "--name", options_.window_name},
                             {"DISPLAY=" + display_name_},
                             "",
                             out_dir_ + "/search.out",
                             ""};
        RunResult found = run_to_end(request, XDOTOOL_TIMEOUT);
        if (found.finished && found.status == 0 && !found.out.empty()) {
            window_ = std::stoul(found.out);
            return take_pointer(timeout);
        }
        if (Clock::now() >= deadline)
            return fail("no visible window named '" + options_.window_name + "' within " +
                        std::to_string(timeout.count()) + " ms");
        std::this_thread::sleep_for(POLL_STEP);
    }
}

bool Session::xdotool(const std::vector<std::string>& args, bool may_close_window) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    SpawnRequest request{"xdotool",
                         argv,
                         {"DISPLAY=" + display_name_},
                         "",
                         out_dir_ + "/xdotool.out",
                         out_dir_ + "/xdotool.err"};
    RunResult r = run_to_end(request, XDOTOOL_TIMEOUT);
    if (r.finished && r.status == 0) return true;
    // A key that closes the program takes its window away before xdotool sends the release;
    // xdotool then reports an error although the press arrived.
    if (may_close_window && r.finished && !window_exists()) return true;
    std::string command;
    for (const std::string& a : argv)
        command += a + " ";
    return fail(command +
                (r.finished ? "failed with status " + std::to_string(r.status) : "did not finish") +
                ": " + r.err);
}

bool Session::window_exists() {
    XWindowAttributes attrs;
    Display* d = static_cast<Display*>(display_);
    return d && window_ && XGetWindowAttributes(d, window_, &attrs);
}

bool Session::key(const std::string& keys) {
    return xdotool({"key", "--window", std::to_string(window_), keys}, true);
}

bool Session::type(const std::string& text) {
    return xdotool({"type", "--window", std::to_string(window_), text}, true);
}

bool Session::click(int x, int y) {
    // A press without a hold is often missed by the program's mouse polling; under load even
    // one with a hold can be.
    return xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x),
                    std::to_string(y), "mousedown", "1", "sleep", "0.08", "mouseup", "1"});
}

bool Session::click_button(int x, int y, int w, int h) {
    if (!move_mouse(x + w / 2, y + h / 2)) return false;
    Screenshot before = shot();
    // Pressed, the library's button swaps its colours: most of its inside changes. The pointer
    // and the focus frame change far less of it.
    auto drawn_pressed = [&](const Screenshot& now) {
        if (now.width != before.width || now.height != before.height) return false;
        int inside = 0, changed = 0;
        for (int py = y + 2; py < y + h - 2; ++py)
            for (int px = x + 2; px < x + w - 2; ++px) {
                if (!now.contains(px, py)) continue;
                ++inside;
                changed += now.at(px, py) != before.at(px, py);
            }
        return inside > 0 && 2 * changed >= inside;
    };
    return press_until(x + w / 2, y + h / 2, drawn_pressed,
                       "the button at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") to be drawn pressed");
}

bool Session::shows_within(const std::function<bool(const Screenshot&)>& shown, Millis timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        Screenshot s = shot();
        if (!s.empty() && shown(s)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL_STEP);
    }
}

// Now and then (about once in a hundred starts) the library takes no notice of a press at
// all, however long it is held, with its pointer drawn on the spot; the next press works. A
// press that shows nothing within a second is therefore let go and made again, as a user
// clicks again on a button that did not react.
bool Session::press_until(int x, int y, const std::function<bool(const Screenshot&)>& pressed,
                          const std::string& what) {
    constexpr int ATTEMPTS = 3;
    constexpr Millis RETRY_AFTER{1000};
    for (int attempt = 1;; ++attempt) {
        wait_out_double_click();
        if (!move_mouse(x, y) || !xdotool({"mousedown", "1"})) return false;
        bool last = attempt == ATTEMPTS;
        bool seen = last ? wait_until(pressed, what) : shows_within(pressed, RETRY_AFTER);
        bool released = xdotool({"mouseup", "1"}, true);
        last_release_ = Clock::now();
        if (!released || seen || last) return released && seen;
    }
}

bool Session::move_mouse(int x, int y) {
    return xdotool(
        {"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
}

bool Session::park_mouse() {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(static_cast<Display*>(display_), window_, &attrs))
        return fail("the window is gone");
    return move_mouse(attrs.width - 1, attrs.height - 1);
}

// Each mode switch puts the library's own pointer where the program asks (the program keeps
// its place on the picture; the first screen has it in the middle) and, for the next 25 ticks
// of its 10 ms input timer, makes it follow the X pointer only by relative motion; at the end
// of that time the library warps the X pointer onto its own. Until then a click can land
// elsewhere. So the X pointer enters the window at its top-left corner, where no test puts the
// pointer (a parked pointer is at the bottom-right one, and stays there across a switch), the
// harness waits for that warp, and from then on the two pointers agree and every move is
// followed exactly. The pointer stays where the program put it, as a user's would who has not
// touched the mouse.
bool Session::take_pointer(Millis timeout) {
    Display* d = static_cast<Display*>(display_);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, window_, &attrs)) return fail("the window is gone");
    const int corner_x = 0, corner_y = 0;
    // Leaving first makes the return an entry, which the library never follows by relative
    // motion: the pointer cannot slide into the corner and hide the warp. Straight through
    // Xlib, as the warp comes 250 ms after the switch.
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    XWarpPointer(d, None, window_, 0, 0, 0, 0, corner_x, corner_y);
    XSync(d, False);
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        Window root, child;
        int root_x, root_y, x, y;
        unsigned int mask;
        if (XQueryPointer(d, window_, &root, &child, &root_x, &root_y, &x, &y, &mask) &&
            (x != corner_x || y != corner_y))
            return true;
        if (Clock::now() >= deadline)
            return fail("the program did not take the pointer over within " +
                        std::to_string(timeout.count()) + " ms of its mode switch");
        std::this_thread::sleep_for(POLL_STEP);
    }
}

bool Session::wait_for_mode(int width, int height, Millis timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(static_cast<Display*>(display_), window_, &attrs) &&
            attrs.width == width && attrs.height == height)
            break;
        if (std::optional<int> status = exit_status())
            return fail("the program ended with status " + std::to_string(*status) +
                        " while waiting for the mode switch; stdout:\n" + program_stdout());
        if (Clock::now() >= deadline) {
            std::string path = save_shot();
            return fail("the window did not become " + std::to_string(width) + "x" +
                        std::to_string(height) + " within " + std::to_string(timeout.count()) +
                        " ms (screen saved to " + path + ")");
        }
        std::this_thread::sleep_for(Millis(2));
    }
    // The focus falls back to the root window on every switch.
    return take_pointer(timeout) && focus();
}

bool Session::focus() {
    return xdotool({"windowfocus", "--sync", std::to_string(window_)});
}

Screenshot Session::shot() {
    Screenshot shot;
    Display* d = static_cast<Display*>(display_);
    if (!d || !window_) return shot;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, window_, &attrs) || attrs.map_state != IsViewable) return shot;
    XImage* image = XGetImage(d, window_, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    auto shift_of = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask),
              bs = shift_of(image->blue_mask);
    shot.width = attrs.width;
    shot.height = attrs.height;
    shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] = {
                uint8_t((p & image->red_mask) >> rs), uint8_t((p & image->green_mask) >> gs),
                uint8_t((p & image->blue_mask) >> bs)};
        }
    XDestroyImage(image);
    return shot;
}

bool Session::wait_until(const std::function<bool(const Screenshot&)>& ready,
                         const std::string& what, Millis timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        Screenshot s = shot();
        if (!s.empty() && ready(s)) return true;
        if (std::optional<int> status = exit_status())
            return fail("the program ended with status " + std::to_string(*status) +
                        " while waiting for " + what + "; stdout:\n" + program_stdout());
        if (Clock::now() >= deadline) {
            std::string path = save_shot();
            return fail("timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                        what + " (screen saved to " + path + ")");
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
}

bool Session::wait_for_text(int x, int y, const std::string& expected, Rgb fg, Millis timeout) {
    std::string last;
    auto shows_text = [&](const Screenshot& s) {
        last = read_text(s, x, y, int(expected.size()), fg);
        return last == expected;
    };
    std::string what =
        "\"" + expected + "\" at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    if (wait_until(shows_text, what, timeout)) return true;
    ADD_FAILURE() << "last read there: \"" << last << "\"";
    return false;
}

std::optional<Point> Session::wait_for_text_anywhere(const std::string& text, Rgb fg,
                                                     Millis timeout) {
    std::optional<Point> where;
    auto shows_text = [&](const Screenshot& s) { return bool(where = find_text(s, text, fg)); };
    wait_until(shows_text, "\"" + text + "\" anywhere on the screen", timeout);
    return where;
}

std::string Session::save_shot(const std::string& note) {
    std::string path = next_shot_path(note);
    shot_saved_ = true;
    if (!save_png(shot(), path)) return "(no picture: the window could not be read)";
    return path;
}

std::optional<int> Session::exit_status() {
    if (!program_status_ && program_pid_ > 0)
        program_status_ = wait_for_child(program_pid_, Clock::now());
    return program_status_;
}

// No thread of the process has the signal pending any more.
static bool signal_taken(int pid, int number) {
    const unsigned long long bit = 1ull << (number - 1);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
            return false;
    }
    return true;
}

bool Session::send_signal(int number, Millis timeout) {
    if (kill(program_pid_, number) != 0) return fail("the program cannot be sent a signal");
    const auto deadline = Clock::now() + timeout;
    while (!signal_taken(program_pid_, number)) {
        if (Clock::now() >= deadline) return fail("the program did not take the signal");
        std::this_thread::sleep_for(POLL_STEP);
    }
    return true;
}

bool Session::wait_until_stopped(Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The state is the first field after the command's closing parenthesis.
        std::string stat = read_file("/proc/" + std::to_string(program_pid_) + "/stat");
        size_t paren = stat.rfind(')');
        if (paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'T')
            return true;
        if (Clock::now() >= deadline) return fail("the program did not stop");
        std::this_thread::sleep_for(POLL_STEP);
    }
}

std::optional<int> Session::wait_exit(Millis timeout) {
    if (!program_status_ && program_pid_ > 0)
        program_status_ = wait_for_child(program_pid_, Clock::now() + timeout);
    if (!program_status_)
        fail("the program did not end within " + std::to_string(timeout.count()) + " ms");
    return program_status_;
}

std::string Session::program_stdout() const {
    return read_file(out_dir_ + "/stdout");
}

std::string Session::program_stderr() const {
    return read_file(out_dir_ + "/stderr");
}

void Session::stop_program() {
    if (program_pid_ > 0 && !program_status_) end_child(program_pid_);
    program_pid_ = -1;
}

void Session::stop_xvfb() {
    end_child(xvfb_pid_);
    xvfb_pid_ = -1;
}

// ---- Vandrel's own screens ----

bool open_main_screen(Session& session) {
    // Keys sent before the box is drawn are lost.
    std::optional<Point> heading = session.wait_for_text_anywhere("Vandrel v2.10", white());
    if (!heading) return false;
    // Enter goes to the button that has the focus, and the focus follows the pointer: it must
    // rest on "OK", 40x16 pixels, centred under the 13-character heading, four lines down.
    const int ok_centre_x = heading->x + 13 * 8 / 2, ok_centre_y = heading->y + 4 * 8 + 8;
    return session.move_mouse(ok_centre_x, ok_centre_y) && session.key("Return") &&
           session.wait_for_text(0, 0, " Vandrel v2.10", light_yellow()) && session.park_mouse();
}

bool Session::key_times(const std::string& key, int times) {
    if (times <= 0) return true;
    return xdotool({"key", "--window", std::to_string(window_), "--repeat", std::to_string(times),
                    "--delay", "4", key});
}

void Session::wait_out_double_click() {
    std::this_thread::sleep_until(last_release_ + DOUBLE_CLICK_GAP);
}

bool Session::click_button_apart(int x, int y, int w, int h) {
    wait_out_double_click();
    bool clicked = click_button(x, y, w, h);
    last_release_ = Clock::now();
    return clicked;
}

bool Session::click_until(int x, int y, const std::function<bool(const Screenshot&)>& pressed,
                          const std::string& what) {
    return press_until(x, y, pressed, what);
}

// ---- The tile view, alerts and the file selector ----

namespace {

constexpr int TILE_AREA_X = 64;
constexpr int OFFSET_TEXT_X = 0, OFFSET_TEXT_Y = 80;
// Button rectangles: x, y, w, h.
constexpr int GFX_VIEW[4] = {240, 420, 72, 16};   // "&Gfx View" on the main screen
constexpr int TILE_BACK[4] = {0, 180, 48, 16};    // "&Back" on the tile view
constexpr int CHANGE_FILE[4] = {8, 400, 120, 16}; // "Change &File" on the main screen
// The file selector's path field at 640x480: its text starts here.
constexpr int PATH_FIELD_X = 46, PATH_FIELD_Y = 62;
constexpr int PATH_FIELD_CHARS = 66;
// The edit field's cursor behind the text is a solid cell: the full block's glyph.
const std::string EDIT_CURSOR = "\xDB";

} // namespace

std::vector<Rgb> tile_view_colours() {
    uint8_t rgb[256][3];
    build_tile_palette(rgb);
    std::vector<Rgb> colours;
    for (const auto& entry : rgb)
        colours.push_back(display_rgb(entry[0], entry[1], entry[2]));
    return colours;
}

std::string noise(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    uint32_t x = seed; // xorshift32: never 0 for a seed other than 0
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x >> 24);
    }
    return bytes;
}

std::vector<uint8_t> rom_buffer(const std::string& file_bytes) {
    std::vector<uint8_t> buffer(file_bytes.begin(), file_bytes.end());
    if (buffer.size() < 65536) buffer.resize(65536, 0);
    return buffer;
}

std::string tile_area_mismatch(const Screenshot& shot, const std::vector<uint8_t>& buffer,
                               uint32_t offset, const TileFormat& format) {
    if (shot.width != 320 || shot.height != 240)
        return "the screen is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
    static const std::vector<Rgb> colours = tile_view_colours();
    std::vector<uint8_t> pixels(size_t(TILE_AREA_WIDTH) * TILE_AREA_HEIGHT);
    if (decode_tiles(buffer.data(), buffer.size(), offset, format, pixels.data()) != TILES_DRAWN)
        return "the decoder draws nothing in this format";
    auto text = [](Rgb c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    for (int y = 0; y < TILE_AREA_HEIGHT; ++y)
        for (int x = 0; x < TILE_AREA_WIDTH; ++x) {
            uint8_t index = pixels[size_t(y) * TILE_AREA_WIDTH + size_t(x)];
            Rgb seen = shot.at(TILE_AREA_X + x, y);
            if (seen != colours[index])
                return "pixel (" + std::to_string(TILE_AREA_X + x) + ", " + std::to_string(y) +
                       ") shows " + text(seen) + " where the decoder gives index " +
                       std::to_string(index) + " (" + text(colours[index]) + ")";
        }
    return "";
}

std::string offset_text(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "$%06X", offset);
    return text;
}

bool wait_for_tile_view(Session& session, const std::vector<uint8_t>& buffer, uint32_t offset,
                        const TileFormat& format, Millis timeout) {
    const std::string expected = offset_text(offset);
    std::string text_seen, picture;
    auto shows = [&](const Screenshot& shot) {
        text_seen =
            read_text(shot, OFFSET_TEXT_X, OFFSET_TEXT_Y, int(expected.size()), light_yellow());
        picture = tile_area_mismatch(shot, buffer, offset, format);
        return text_seen == expected && picture.empty();
    };
    if (session.wait_until(shows, "the tile view at " + expected, timeout)) return true;
    ADD_FAILURE() << "the offset text reads \"" << text_seen << "\""
                  << (picture.empty() ? "" : "; in the tile area " + picture);
    return false;
}

bool open_tile_view(Session& session) {
    return session.click_button_apart(GFX_VIEW[0], GFX_VIEW[1], GFX_VIEW[2], GFX_VIEW[3]) &&
           session.wait_for_mode(320, 240) &&
           session.move_mouse(TILE_VIEW_REST_X, TILE_VIEW_REST_Y);
}

bool leave_tile_view(Session& session) {
    return session.click_button_apart(TILE_BACK[0], TILE_BACK[1], TILE_BACK[2], TILE_BACK[3]) &&
           session.wait_for_mode(640, 480) && session.park_mouse();
}

bool dismiss_about_box(Session& session) {
    std::optional<Point> heading = session.wait_for_text_anywhere("Vandrel v2.10", white());
    if (!heading) return false;
    // As in open_main_screen: "OK" lies centred under the heading, four lines down.
    return session.move_mouse(heading->x + 13 * 8 / 2, heading->y + 4 * 8 + 8) &&
           session.key("Return");
}

bool click_alert_button(Session& session, const std::string& label, size_t longest_label) {
    // With a blank cell on each side, as inside the button: not a word of a path line.
    std::optional<Point> text = session.wait_for_text_anywhere(" " + label + " ", white());
    if (!text) return false;
    text->x += 8;
    const int width = int(longest_label + 3) * 8, label_width = int(label.size()) * 8;
    return session.click_button_apart(text->x + label_width / 2 - width / 2, text->y - 4, width,
                                      16);
}

bool wait_for_texts(Session& session, const std::vector<std::string>& texts, Rgb fg,
                    Millis timeout) {
    std::string missing;
    auto all_shown = [&](const Screenshot& shot) {
        for (const std::string& text : texts)
            if (!find_text(shot, text, fg)) {
                missing = text;
                return false;
            }
        return true;
    };
    if (session.wait_until(all_shown, "\"" + texts.front() + "\" and the rest of its box", timeout))
        return true;
    ADD_FAILURE() << "not on the screen: \"" << missing << "\"";
    return false;
}

std::string settings_bytes(const std::string& rom_path, const std::string& search_text) {
    std::string field1 = rom_path.substr(0, 255), field2 = search_text.substr(0, 255);
    field1.resize(256, '\0');
    field2.resize(256, '\0');
    return field1 + field2;
}

std::string place_rom(Session& session, const std::string& name, const std::string& bytes,
                      const std::string& search_text) {
    const std::string path = session.work_file(name);
    EXPECT_TRUE(write_file(path, bytes) &&
                write_file(session.work_file("Vandrel2.ini"), settings_bytes(path, search_text)));
    return path;
}

bool choose_file(Session& session, size_t field_length, const std::string& path, Confirm confirm) {
    // The pointer stays on the button, below the selector's file list: there it gives the
    // focus to nothing, and the typed keys reach the path field.
    if (!session.click_button_apart(CHANGE_FILE[0], CHANGE_FILE[1], CHANGE_FILE[2],
                                    CHANGE_FILE[3]) ||
        !session.wait_for_text_anywhere("Select a file", white()) ||
        !session.key_times("BackSpace", int(field_length)) || !session.type(path))
        return false;
    // A short path shows whole from the field's left edge; a long one scrolls to its end.
    if (path.size() < size_t(PATH_FIELD_CHARS)) {
        if (!session.wait_for_text(PATH_FIELD_X, PATH_FIELD_Y, path + EDIT_CURSOR, white()))
            return false;
    } else if (!session.wait_for_text_anywhere(path.substr(path.size() - 40) + EDIT_CURSOR,
                                               white())) {
        return false;
    }
    if (confirm == Confirm::enter) return session.key("Return");
    std::optional<Point> ok = find_text(session.shot(), "OK", white());
    if (!ok) {
        ADD_FAILURE() << "the file selector shows no \"OK\"";
        return false;
    }
    // The selector's buttons are 80x16 with their text centred.
    return session.click_button_apart(ok->x + 8 - 40, ok->y - 4, 80, 16);
}

// ---- The window's close button, a click in two halves ----

bool Session::close_window() {
    Display* d = static_cast<Display*>(display_);
    if (!d || !window_) return fail("there is no window to close");
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom* listed = nullptr;
    int count = 0;
    bool takes_part = false;
    if (XGetWMProtocols(d, window_, &listed, &count)) {
        takes_part = std::find(listed, listed + count, delete_window) != listed + count;
        XFree(listed);
    }
    if (!takes_part)
        return fail("the window does not list WM_DELETE_WINDOW in WM_PROTOCOLS: a window "
                    "manager would destroy it instead of asking the program to close");
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(d, window_, False, NoEventMask, &event))
        return fail("the close request could not be sent");
    XSync(d, False);
    return true;
}

std::optional<Point> Session::pointer_position() {
    Display* d = static_cast<Display*>(display_);
    Window root, child;
    int root_x, root_y, x, y;
    unsigned int mask;
    if (!d || !window_ ||
        !XQueryPointer(d, window_, &root, &child, &root_x, &root_y, &x, &y, &mask))
        return std::nullopt;
    return Point{x, y};
}

bool Session::mouse_down(int x, int y) {
    return xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x),
                    std::to_string(y), "mousedown", "1"});
}

bool Session::mouse_up() {
    return xdotool({"mouseup", "1"}, true);
}

} // namespace e2e
