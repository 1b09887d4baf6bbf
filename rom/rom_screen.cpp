#include "rom/rom_screen.h"

#include <cstring>

#include "rom/genesis.h"
#include "ui/app_state.h"
#include "ui/gui.h"
#include "ui/text_fit.h"

// Offers to convert an interleaved Genesis image; asked again at every load.
static void genesis_check() {
    if (!genesis_detect(rom.data, rom.buffer_length)) return;
    std::string path = fit_to_width(rom_path, ALERT_LINE_MAX);
    if (alert(path.c_str(), "Looks like an interleaved Genesis ROM", "Deinterleave the ROM?", "Yes",
              "No", 0, 0) != 1)
        return;
    if (genesis_deinterleave(rom.data, rom.buffer_length, &rom.size))
        show_message("Successfully Deinterleaved!", "(512 byte header also removed)", "", "Thanks");
}

// Replaces the image only once the new one is read whole; a failure keeps the old one.
static LoadStatus replace_rom(const char* path) {
    RomImage loaded;
    LoadStatus status = load_rom_file(path, &loaded);
    if (status != LOAD_OK) return status;
    free_rom_image(&rom);
    rom = loaded;
    return LOAD_OK;
}

// A path rom_path cannot hold is refused, never cut.
static bool path_fits(const char* path) {
    if (strlen(path) < ROM_PATH_SIZE) return true;
    std::string shown = fit_to_width(path, ALERT_LINE_MAX);
    show_message("Path is too long:", shown.c_str(), "", "OK");
    return false;
}

// Loads the file rom_path names; every failure is said in an alert.
static void load_rom_path() {
    LoadStatus status = replace_rom(rom_path);
    if (status != LOAD_OK) {
        std::string path = fit_to_width(rom_path, ALERT_LINE_MAX);
        LoadMessage message = load_failure_message(status, path.c_str());
        show_message(message.line1, message.line2, message.line3, "OK");
        return;
    }
    view_offset = 0;
    genesis_check();
}

static void change_file() {
    // The selector's field takes one character less than its buffer holds, and Enter cuts the
    // path one character shorter still. Two bytes more than rom_path let a path that fills
    // rom_path through whole, and a longer one arrive longer, to be refused, never cut.
    char chosen[ROM_PATH_SIZE + 2] = {};
    memcpy(chosen, rom_path, ROM_PATH_SIZE);
    if (!file_select_ex("Select a file", chosen, NULL, sizeof chosen, 0, 0)) return;
    if (!path_fits(chosen)) return;
    memcpy(rom_path, chosen, sizeof rom_path);
    load_rom_path();
}

void open_rom_file(const char* path) {
    if (!path_fits(path)) return;
    strcpy(rom_path, path);
    load_rom_path();
}

int change_file_proc(int msg, DIALOG* d, int c) { return button_action(msg, d, c, change_file); }

void reload_rom() {
    if (replace_rom(rom_path) != LOAD_OK) {
        free_rom_image(&rom);
        rom_path[0] = 0;
        return;
    }
    genesis_check();
}
