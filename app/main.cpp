// Start-up and shutdown.
#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/data_path.h"
#include "app/main_screen.h"
#include "app/settings.h"
#include "app/start_arguments.h"
#include "rom/rom_screen.h"
#include "ui/app_font_allegro.h"
#include "ui/app_state.h"
#include "ui/display.h"
#include "ui/gui.h"
#include "ui/palette.h"
#include "ui/title_line.h"

static void on_close_button() { close_requested = true; }

// Set when the end was asked for by signal: the terminal may be gone and nobody may be looking
// at the window, so a failure to keep the settings is told on standard error instead.
static volatile sig_atomic_t ended_by_signal = 0;

// A request to end (kill, Ctrl+C, the terminal closing) ends the program as "Exit" does, and
// the settings are kept: a box or file selector that is open closes as Esc would close it, then
// every screen. A second request ends it at once. The library's own handler would tear the
// display down from inside the signal, which can leave the program dead of an abort and never
// writes the settings.
static void on_end_signal(int number) {
    ended_by_signal = 1;
    if (close_requested.exchange(true)) {
        signal(number, SIG_DFL);
        raise(number);
    }
}

static void take_end_signals() {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action = {};
        action.sa_handler = on_end_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

// The program's own path, however long it is. Without a display the library runs with no
// system driver, which cannot tell; the kernel's link to the running executable can.
static std::string program_path(bool library_started) {
    std::vector<char> buffer(1024);
    for (;;) {
        std::string path;
        if (library_started) {
            get_executable_name(buffer.data(), int(buffer.size()));
            path = buffer.data();
        } else {
            ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0) return "";
            path.assign(buffer.data(), size_t(length));
        }
        if (path.size() + 1 < buffer.size()) return path;
        buffer.resize(buffer.size() * 2);
    }
}

// The settings file's full path, as the user is told it.
static std::string settings_file_path() {
    std::vector<char> directory(4096);
    if (!getcwd(directory.data(), directory.size())) return SETTINGS_FILE_NAME;
    return std::string(directory.data()) + "/" + SETTINGS_FILE_NAME;
}

// The settings could not be kept; the old file is as it was. The user hears why before the
// window closes, or on standard error when the end came by signal.
static void tell_settings_not_saved(const std::string& reason) {
    const std::string path = settings_file_path();
    if (ended_by_signal) {
        fputs(settings_not_saved_line(path, reason).c_str(), stderr);
        return;
    }
    // The window's close button asked for the end: the box must still wait for its answer. A
    // request to end while it is open closes it.
    close_requested = false;
    SettingsNotSaved alert_lines = settings_not_saved_alert(path, reason);
    show_message(alert_lines.line1.c_str(), alert_lines.line2.c_str(), alert_lines.line3.c_str(),
                 "OK");
}

// The background picture tiled two by two; the upper copies start 16 rows into it.
static void draw_background(BITMAP* picture) {
    blit(picture, screen, 0, 16, 0, 0, 320, 240);
    blit(picture, screen, 0, 16, 320, 0, 320, 240);
    blit(picture, screen, 0, 0, 0, 240, 320, 240);
    blit(picture, screen, 0, 0, 320, 240, 320, 240);
}

int main(int argc, char** argv) {
    const StartRequest start =
        read_start_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!start.run) {
        fputs(start.out.c_str(), stdout);
        fputs(start.err.c_str(), stderr);
        return start.exit_status;
    }
    // Bytes 0x80..0xFF are characters of the font, not parts of UTF-8 sequences.
    set_uformat(U_ASCII);
    allow_late_wakeups(); // before the library starts its threads, which inherit it
    // Without a display the library cannot start its drivers; the data file can still be
    // checked first, and the missing display is then reported as the missing screen mode.
    bool have_display = allegro_init() == 0;
    if (have_display) {
        take_end_signals();
        install_keyboard();
        install_mouse();
        install_timer();
        configure_dialogs();
    } else {
        install_allegro(SYSTEM_NONE, &errno, atexit);
    }

    set_color_depth(8);
    std::string data_path = data_file_path(program_path(have_display));
    DATAFILE* data = load_datafile(data_path.c_str());
    if (!data) {
        printf("Error Loading: %s!\n", DATA_FILE_NAME);
        return 1;
    }

    set_window_title("Vandrel");
    if (!have_display) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
                 "No X display could be opened: is DISPLAY set?");
        fail_screen_mode(MAIN_SCREEN_W, MAIN_SCREEN_H);
    }
    if (!set_screen_mode(MAIN_SCREEN_W, MAIN_SCREEN_H))
        fail_screen_mode(MAIN_SCREEN_W, MAIN_SCREEN_H);
    set_close_button_callback(on_close_button);

    write_ui_colours(app_palette);
    FONT* app_font = make_app_font();
    if (app_font) font = app_font; // out of memory: the library's own font still reads


    apply_palette((RGB*)data[1].dat);
    draw_background((BITMAP*)data[0].dat);
    alert(PRODUCT_TITLE, "Relative search, hex and tile views", "for ROM translators", "OK",
          NULL, 0, 0);
    apply_palette(app_palette);

    bool have_settings = read_settings(SETTINGS_FILE_NAME, rom_path, search_text);
    if (!start.options.rom_file.empty())
        open_rom_file(start.options.rom_file.c_str());
    else if (have_settings)
        reload_rom();

    show_mouse(screen);
    do_dialog(main_dialog, MAIN_RESULT_LIST); // the first arrow key moves the selection

    free_rom_image(&rom);
    std::string reason;
    if (!write_settings(SETTINGS_FILE_NAME, rom_path, search_text, &reason))
        tell_settings_not_saved(reason);
    unload_datafile(data);
    destroy_app_font(app_font);
    return 0;
}
END_OF_MAIN()
