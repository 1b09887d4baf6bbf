#pragma once
// The one place that decides where the window keeps its settings file (Vandrel2.ini) and its
// options file (Vandrel2.opt): both always lie in the same directory.
//
// Started from a shell, that is the current directory, as it always was, so settings files
// kept beside ROM folders go on working. Started from the desktop menu (the desktop entry
// passes --from-menu), the current directory is wherever the desktop happens to be, so the
// files live in the user's configuration folder, ~/.config/vandrel/, made when missing.
#include <string>

enum class StartedFrom { shell, menu };

// "" for a shell start (relative names: the current directory). For a menu start
// "$XDG_CONFIG_HOME/vandrel/" when that variable holds an absolute path, otherwise
// "$HOME/.config/vandrel/"; "" when neither is known. Either variable may be null.
std::string config_directory(StartedFrom started_from, const char* xdg_config_home,
                             const char* home);

// Makes `directory` and its missing parents (new ones readable by the user alone). True when
// it exists as a directory afterwards, or is "" (the current directory); otherwise false with
// a message naming the path in *error.
bool make_config_directory(const std::string& directory, std::string* error);

// The directory chosen at start-up, "" (the current directory) until one is set; it ends in
// '/' unless it is "".
void set_config_directory(const std::string& directory);
const std::string& current_config_directory();

// A file of that directory: config_file_path(SETTINGS_FILE_NAME) is the settings file.
std::string config_file_path(const std::string& file_name);
// The options file, config_file_path(OPTIONS_FILE_NAME).
std::string options_file_path();
