#pragma once
// End-to-end harness: the real program in its own Xvfb, driven by xdotool, its window read back
// through XGetImage and its text decoded cell by cell through the program's own glyph table.
//
// Every wait polls against a deadline. A wait that runs out fails the current test with a
// message and saves a PNG of the window into the build's tests/e2e-shots/ folder.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tileview/tile_decode.h"
#include "ui/palette.h"

namespace e2e {

using Millis = std::chrono::milliseconds;

// The default bound of every wait for the screen or the program. Waits poll, so a long bound
// costs nothing while the program keeps up. It was 5 s, and two tests failed now and then
// on a machine shared with a dozen builds, passing alone: the sanitized program can be that
// slow there.
constexpr Millis DEFAULT_WAIT{15000};

// ---- Colours and screenshots ----

struct Rgb {
    uint8_t r, g, b;
};
inline bool operator==(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(Rgb a, Rgb b) {
    return !(a == b);
}

// A 6-bit palette component as a 24-bit display shows it: 15 -> 60, 31 -> 125, 63 -> 255.
inline uint8_t display_component(int c6) {
    return uint8_t((c6 << 2) | (c6 >> 4));
}
Rgb display_rgb(int red6, int green6, int blue6);

// The display colour of one of the five UI colours.
Rgb ui_rgb(UiColour colour);

// The palette index whose 6-bit components show as `colour`, searching `entries` in order;
// -1 when none does.
int palette_index(Rgb colour, const PaletteEntry* entries, int count);
// The same over the five UI colours.
int ui_palette_index(Rgb colour);

struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // row-major, width * height

    bool empty() const { return pixels.empty(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Writes an RGB PNG; false when the file cannot be written.
bool save_png(const Screenshot& shot, const std::string& path);

// ---- Reading text off the screen ----

// The glyph code whose 8 rows equal `rows`, or '?' when no glyph of the font has that pattern.
// Blank cells read as ' '.
char glyph_for_rows(const uint8_t rows[8]);

// Reads `n_chars` 8x8 cells starting at pixel (x, y), left to right. A pixel is set when it has
// exactly the colour `fg`. A cell that does not lie wholly on the screen reads as '?'.
std::string read_text(const Screenshot& shot, int x, int y, int n_chars, Rgb fg);

// Reads the whole width at pixel row y from x 0, trailing blanks dropped.
std::string read_line(const Screenshot& shot, int y, Rgb fg);

struct Point {
    int x, y;
};
// The top-left pixel of the first place (top to bottom, left to right, from pixel row `from_y`
// on) where `text` is drawn in `fg`; used for boxes the library centres itself (alerts, the file
// selector).
std::optional<Point> find_text(const Screenshot& shot, const std::string& text, Rgb fg,
                               int from_y = 0);
// As find_text, but the lowest place (bottom to top): a dialog's buttons lie below any path it
// shows, and a path may hold a button's label.
std::optional<Point> find_lowest_text(const Screenshot& shot, const std::string& text, Rgb fg);

// ---- Files and processes ----

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "vandrel-e2e");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

bool write_file(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Copies contents and permission bits.
bool copy_file(const std::string& from, const std::string& to);
bool make_dir(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

// A program run to its end without a display.
struct RunRequest {
    std::string program;           // path of the executable
    std::vector<std::string> argv; // argv[0] included; {program} when empty
    std::vector<std::string> env;  // the whole environment, "NAME=value"
    std::string cwd;               // current directory; the harness's own when empty
    Millis timeout{5000};          // then the program is killed and the run fails
};

struct RunResult {
    bool finished = false; // false when it had to be killed at the deadline
    int status = -1;       // exit status, or 128 + signal number
    std::string out, err;
};

RunResult run_program(const RunRequest& request);

// The program under test, from the build.
std::string vandrel_program();
// The resource data file that lies beside the program under test.
std::string vandrel_data_file();

// ---- A session: Xvfb plus the program in a window ----

enum class Placement {
    build_dir,    // run the program where the build put it
    copied,       // program and data file copied into <session>/prog
    copied_alone, // only the program copied into <session>/prog
    symlinked,    // <session>/prog/<name> is a symbolic link to the program in the build
};

struct SessionOptions {
    std::string program = vandrel_program();
    std::string window_name = "^Vandrel$";                  // xdotool --name regular expression
    std::vector<std::pair<std::string, std::string>> files; // name in the working dir, bytes
    Placement placement = Placement::build_dir;
    std::vector<std::string> args;      // after argv[0]
    std::vector<std::string> extra_env; // "NAME=value", added to PATH, HOME and DISPLAY
    // The program's current directory; a fresh one of the session's own when empty. Two
    // sessions given the same directory are two instances sharing one settings file.
    std::string work_dir;
};

class Session {
  public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts Xvfb and the program and waits for the window. On false the test has failed.
    bool start(Millis timeout = DEFAULT_WAIT);

    // The program's current directory, holding the option files.
    const std::string& work_dir() const { return work_dir_; }
    // The program's HOME: holds work_dir().
    const std::string& home_dir() const { return root_.path(); }
    std::string work_file(const std::string& name) const { return work_dir_ + "/" + name; }
    // Where the program was started from.
    const std::string& program_path() const { return program_path_; }
    unsigned long window() const { return window_; }
    int pid() const { return program_pid_; }
    int xvfb_pid() const { return xvfb_pid_; }

    // Input through xdotool, addressed to the window. On false the test has failed. A key that
    // makes the program close its window counts as delivered.
    bool key(const std::string& keys); // "Escape", "alt+l", "Return"
    bool type(const std::string& text);
    // An 80 ms hold: for places that show no pressed state. A program starved of the CPU for
    // longer can miss it.
    bool click(int x, int y);
    // Presses the button whose rectangle is given, holds it until the screen shows it pressed
    // and releases it: never missed.
    bool click_button(int x, int y, int w, int h);
    bool move_mouse(int x, int y);
    // Moves the pointer to the window's bottom-right pixel, so that the program's own pointer
    // covers nothing else: before reading what lies under it. After start() it rests where the
    // program put it, in the middle of the window; after wait_for_mode() where it was on the
    // picture before the switch.
    bool park_mouse();
    bool focus();
    // Waits for the window to take the size of a new screen mode, then takes the pointer over
    // and gives the window the focus again: call it after every mode switch before any click.
    bool wait_for_mode(int width, int height, Millis timeout = DEFAULT_WAIT);

    // The window's pixels; empty while it cannot be read (not mapped, gone).
    Screenshot shot();
    // Re-shoots until `ready` holds. `what` names the awaited state in the failure message.
    bool wait_until(const std::function<bool(const Screenshot&)>& ready, const std::string& what,
                    Millis timeout = DEFAULT_WAIT);
    bool wait_for_text(int x, int y, const std::string& expected, Rgb fg,
                       Millis timeout = DEFAULT_WAIT);
    // Waits for `text` anywhere on the screen and returns where it is drawn.
    std::optional<Point> wait_for_text_anywhere(const std::string& text, Rgb fg,
                                                Millis timeout = DEFAULT_WAIT);
    // Saves the current screen as a PNG named after the test; returns its path.
    std::string save_shot(const std::string& note = "");

    // Sends the program a signal and waits until its handler has been entered: two signals of
    // a kind sent while the first still waits would count as one.
    bool send_signal(int number, Millis timeout = DEFAULT_WAIT);

    // The program's exit status (or 128 + signal) once it has ended by itself.
    std::optional<int> exit_status();
    std::optional<int> wait_exit(Millis timeout = DEFAULT_WAIT);
    std::string program_stdout() const;
    std::string program_stderr() const;

  private:
    bool start_xvfb(Millis timeout);
    bool find_window(Millis timeout);
    bool xdotool(const std::vector<std::string>& args, bool may_close_window = false);
    bool window_exists();
    bool take_pointer(Millis timeout);
    void stop_program();
    void stop_xvfb();
    bool fail(const std::string& message);

    SessionOptions options_;
    TempDir root_;
    std::string work_dir_, out_dir_, program_path_;
    std::string display_name_;
    void* display_ = nullptr; // Display*, kept out of this header
    int xvfb_pid_ = -1;
    int program_pid_ = -1;
    std::optional<int> program_status_;
    unsigned long window_ = 0;
    bool shot_saved_ = false;

  public:
    // The same key pressed `times` times, a few milliseconds apart.
    bool key_times(const std::string& key, int times);
    // The library takes a press that comes within about 200 ms of the last release for the
    // second half of a double click, which push buttons and radio buttons ignore. The two
    // clicks below come no sooner than DOUBLE_CLICK_GAP after the previous one of either, as
    // a user's next click does.
    static constexpr Millis DOUBLE_CLICK_GAP{300};
    // click_button, apart from the previous click.
    bool click_button_apart(int x, int y, int w, int h);
    // Presses the mouse button at (x, y), holds it until `pressed` sees the press on the
    // screen and releases it: for widgets other than push buttons, such as radio buttons.
    bool click_until(int x, int y, const std::function<bool(const Screenshot&)>& pressed,
                     const std::string& what);

    // Presses the window's close button as a window manager passes it on: a WM_DELETE_WINDOW
    // client message, sent only when the window lists that protocol (otherwise a window
    // manager would destroy the window). On false the test has failed.
    bool close_window();
    // The two halves of a click, for a test that holds the button until the screen shows
    // that the program saw the press: a busy program can miss a press shorter than its pause.
    bool mouse_down(int x, int y);
    bool mouse_up();

    // Waits until the program is stopped (SIGSTOP). On false the test has failed.
    bool wait_until_stopped(Millis timeout = DEFAULT_WAIT);

    // Where the pointer is in the window; nothing when it cannot be asked.
    std::optional<Point> pointer_position();

    // Whether `shown` holds within `timeout`, without failing the test when it does not.
    bool shows_within(const std::function<bool(const Screenshot&)>& shown, Millis timeout);

  private:
    bool press_until(int x, int y, const std::function<bool(const Screenshot&)>& pressed,
                     const std::string& what);
    void wait_out_double_click();
    std::chrono::steady_clock::time_point last_release_{};
};

// ---- Vandrel's own screens ----

// The UI colours as the display shows them.
inline Rgb black() {
    return ui_rgb(UI_BLACK);
}
inline Rgb dark_red() {
    return ui_rgb(UI_DARK_RED);
}
inline Rgb red() {
    return ui_rgb(UI_RED);
}
inline Rgb light_yellow() {
    return ui_rgb(UI_LIGHT_YELLOW);
}
inline Rgb white() {
    return ui_rgb(UI_WHITE);
}

// Where the main screen is drawn, in pixels.
constexpr int TITLE_TIME_X = 552; // "HH:MM:SS" on the title line at y 0
constexpr int SEARCH_FIELD_X = 112, SEARCH_FIELD_Y = 360;
constexpr int LOADED_FILE_X = 112, LOADED_FILE_Y = 380;

// Waits for the about box that every start shows, dismisses it with Enter, waits for the
// main screen's title line and parks the pointer. On false the test has failed.
bool open_main_screen(Session& session);

// ---- The tile view, alerts and the file selector ----

// The tile view palette as the display shows it, by palette index.
std::vector<Rgb> tile_view_colours();

// `length` bytes without structure, the same for the same seed: every offset of such a ROM
// shows a picture of its own.
std::string noise(size_t length, uint32_t seed);

// The ROM buffer the program holds for a file of these bytes: zero-filled up to 64 KiB.
std::vector<uint8_t> rom_buffer(const std::string& file_bytes);

// The first pixel of the 320x240 screen's tile area (x 64..319, y 0..239) whose colour is not
// the tile view colour of what decode_tiles gives over `buffer` from `offset`; "" when none.
std::string tile_area_mismatch(const Screenshot& shot, const std::vector<uint8_t>& buffer,
                               uint32_t offset, const TileFormat& format);

// "$%06X", the tile view's offset text.
std::string offset_text(uint32_t offset);

// Waits until the tile view shows `offset` as its offset text and the tile area holds the
// decoder's picture of `buffer` from there. On false the test has failed.
bool wait_for_tile_view(Session& session, const std::vector<uint8_t>& buffer, uint32_t offset,
                        const TileFormat& format, Millis timeout = DEFAULT_WAIT);

// Where the pointer rests on the tile view: in the left column below "&Back", clear of the
// buttons, the offset text and the tile area.
constexpr int TILE_VIEW_REST_X = 40, TILE_VIEW_REST_Y = 212;

// "&Gfx View" on the main screen, then the 320x240 mode; the pointer rests in the left column.
bool open_tile_view(Session& session);
// "&Back" on the tile view, then the 640x480 mode; the pointer is parked.
bool leave_tile_view(Session& session);

// The first half of open_main_screen, for a start that shows a question before the main
// screen: waits for the about box and dismisses it with Enter, the pointer on its button.
bool dismiss_about_box(Session& session);

// Clicks the button labelled `label` of the alert on the screen. An alert's buttons are all as
// wide as the longest label, `longest_label` characters, plus three blanks.
bool click_alert_button(Session& session, const std::string& label, size_t longest_label);

// Waits until every one of `texts` is drawn somewhere in `fg` (an alert's lines and buttons).
bool wait_for_texts(Session& session, const std::vector<std::string>& texts, Rgb fg,
                    Millis timeout = DEFAULT_WAIT);

// The 512 bytes of a settings file: the ROM path field, then the search text field, each
// NUL-terminated and zero-filled to 256 bytes.
std::string settings_bytes(const std::string& rom_path, const std::string& search_text);

// Writes `bytes` as `name` into the session's working directory and a settings file that names
// it, so that the program loads it at start-up. Returns the file's path.
std::string place_rom(Session& session, const std::string& name, const std::string& bytes,
                      const std::string& search_text = "Sword");

enum class Confirm { enter, ok_button };

// "Change &File", then in the file selector: deletes the `field_length` characters the path
// field holds, types `path` and confirms it. The field shows the path's last characters
// before the confirmation is sent. On false the test has failed.
bool choose_file(Session& session, size_t field_length, const std::string& path,
                 Confirm confirm = Confirm::enter);

} // namespace e2e
