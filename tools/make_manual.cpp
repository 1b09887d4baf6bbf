// Writes the manual pages vandrel.1 and vandrel-tool.1 and the bash completions of both from the
// programs' own help texts and option tables, so that they say what --help says.
// Usage: make_manual OUTPUT_DIR VERSION DATE
#include <cstdio>
#include <string>

#include "app/start_arguments.h"
#include "manual/bash_completion.h"
#include "manual/help_text.h"
#include "manual/man_page.h"
#include "tools/vandrel_tool/tool_reference.h"

namespace {

// What the window's page tells beyond its --help: where it keeps its files.
const char VANDREL_FILES[] =
    "  Mornu.dat      the resource data file: beside the program, or in ../share/vandrel/\n"
    "                 seen from the program's folder (/usr/share/vandrel/ once installed)\n"
    "  Vandrel2.ini   the settings: the last ROM and the last search text\n"
    "  Vandrel2.opt   the window's other choices\n"
    "\n"
    "Started from a shell, Vandrel keeps Vandrel2.ini and Vandrel2.opt in the current\n"
    "directory. Started from the desktop menu (--from-menu), it keeps them in\n"
    "~/.config/vandrel/ ($XDG_CONFIG_HOME/vandrel/ when that is set), made when missing.\n";

bool write_text(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR VERSION DATE\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const ManPageTitle title{"1", argv[3], std::string("Vandrel ") + argv[2], "User Commands"};

    const ProgramReference tool = vandrel_tool_reference();
    ProgramReference window;
    window.name = "vandrel";
    window.help = read_start_arguments({"--help"}).out;
    window.options = help_options(window.help);
    window.sections = {{"FILES", VANDREL_FILES}};

    const std::pair<std::string, std::string> outputs[] = {
        {dir + "/vandrel.1", man_page(window, title, {"vandrel-tool(1)"})},
        {dir + "/vandrel-tool.1", man_page(tool, title, {"vandrel(1)"})},
        {dir + "/vandrel-tool", bash_completion(tool)},
        {dir + "/vandrel", bash_completion(window)},
    };
    for (const auto& [path, text] : outputs)
        if (!write_text(path, text)) {
            std::perror(path.c_str());
            return 1;
        }
    return 0;
}
