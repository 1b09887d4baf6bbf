// The walk README shows, from a found word to a BPS patch of the translated ROM, run with the
// built tool on the small NES image of walk_rom.h: once step by step with each result
// checked, and once replayed from README's own session so that its outputs stay true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/tool_run.h"
#include "tests/cli/walk_rom.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

void write_text(const std::string& path, const std::string& text, bool append = false) {
    std::ofstream out(path, append ? std::ios::binary | std::ios::app : std::ios::binary);
    out << text;
}

// Runs a program other than the tool (the fixture's maker) and returns its exit status.
int run_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The strings of the fixture in the order of their pointers, each as dump writes it.
std::string script_of(const std::vector<std::string>& texts_by_pointer,
                      const std::vector<uint32_t>& offsets_by_pointer) {
    std::string script;
    for (size_t k = 0; k < texts_by_pointer.size(); k++) {
        char header[32];
        std::snprintf(header, sizeof header, "@%06X #%zu\n", unsigned(offsets_by_pointer[k]), k);
        script += header + texts_by_pointer[k] + "\n";
    }
    return script;
}

uint32_t pointer_at(const std::string& rom, uint32_t k) {
    const uint32_t at = walk_rom::POINTER_TABLE + 2 * k;
    return uint8_t(rom[at]) | uint32_t(uint8_t(rom[at + 1])) << 8;
}

// The file offset a pointer of bank 0 stands for.
uint32_t bank0_offset(uint32_t address) {
    return address - 0x8000 + walk_rom::HEADER_SIZE;
}

std::string encoded(const std::string& text) {
    std::string bytes;
    for (char c : text)
        bytes += char(walk_rom::encode(c));
    return bytes + '\xFF';
}

// The English of each pointer's string; #2 grows from "Gute Reise!" (11) to 13 letters.
const std::vector<std::string> ENGLISH = {"Welcome to Bergheim!",
                                          "Take the sword.\nThe road is long.", "Safe travels!",
                                          "Farewell, brave friend!"};

TEST(ToolWalk, FromAFoundWordToABpsPatchOfTheTranslatedRom) {
    TempFolder folder("vandrel-walk");
    const std::string rom = folder.path("quest.nes"), table = folder.path("quest.tbl");
    const std::string script = folder.path("quest.txt"), translated = folder.path("quest-en.nes");
    const std::string bps = folder.path("quest-en.bps"), applied = folder.path("check.nes");
    const std::string original = walk_rom::image();
    ASSERT_EQ(run_program(MAKE_WALK_ROM_PATH, {rom}), 0);
    ASSERT_EQ(file_text(rom), original);
    const std::vector<uint32_t> offsets = walk_rom::string_offsets();
    std::vector<uint32_t> offset_of(walk_rom::POINTER_COUNT);
    std::vector<std::string> german(walk_rom::POINTER_COUNT);
    for (size_t k = 0; k < offsets.size(); k++) {
        offset_of[size_t(walk_rom::STRINGS[k].pointer)] = offsets[k];
        german[size_t(walk_rom::STRINGS[k].pointer)] = walk_rom::STRINGS[k].text;
    }
    auto run = [&](const std::vector<std::string>& args) { return run_tool_in(folder.dir, args); };

    // 1. The word is found once, in the string of pointer #1, in the game's encoding.
    const uint32_t word = offset_of[1] + uint32_t(german[1].find("Schwert"));
    ToolRun step = run({"search", rom, "Schwert"});
    ASSERT_EQ(step.status, 0) << step.err;
    char where[16];
    std::snprintf(where, sizeof where, "%06X: ", unsigned(word));
    EXPECT_EQ(step.out, std::string(where) +
                            "1C 26 2B 3A 28 35 37 3F [.&+:(57?] a=24 A=0A 1=?? [Schwert.]\n");

    // 2. Its table: every letter, in byte order; then what a translator adds by hand.
    step = run({"table", rom, "Schwert", "-o", table});
    ASSERT_EQ(step.status, 0) << step.err;
    std::string letters;
    for (int c = 0; c < 52; c++) {
        const char letter = char(c < 26 ? 'A' + c : 'a' + c - 26);
        char line[16];
        std::snprintf(line, sizeof line, "%02X=%c\n", walk_rom::encode(letter), letter);
        letters += line;
    }
    EXPECT_EQ(file_text(table), letters);
    write_text(table, "3E= \n3F=.\n40=!\n41=,\n*FE\n/FF=<end>\n", true);

    // 3. Through the table the text reads whole, and the string of the word starts after an
    // end token.
    step = run({"hex", rom, "--table", table, "--from", "0x1030", "--lines", "1"});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.err, "");
    EXPECT_NE(step.out.find("[n Bergheim!\u25A0Nimm]"), std::string::npos) << step.out;
    ASSERT_EQ(offset_of[1], 0x103Cu);

    // 4. The pointer to that string, where the console's CPU sees bank 0 ($8000).
    step = run({"pointers", rom, "0x103C", "--map", "nes"});
    ASSERT_EQ(step.status, 0) << step.err;
    char pointer_line[64];
    std::snprintf(pointer_line, sizeof pointer_line, "%06X: %02X %02X  $%04X\n",
                  unsigned(walk_rom::POINTER_TABLE + 2), unsigned((offset_of[1] - 0x10) & 0xFF),
                  unsigned((0x8000 + offset_of[1] - 0x10) >> 8),
                  unsigned(0x8000 + offset_of[1] - 0x10));
    EXPECT_EQ(step.out, pointer_line);

    // 5. The script of the whole pointer table, in its order.
    const std::vector<std::string> nes = {"--pointers", "0x1010", "--count", "4", "--map", "nes"};
    std::vector<std::string> args = {"dump", rom, "--table", table, "-o", script};
    args.insert(args.end(), nes.begin(), nes.end());
    step = run(args);
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.out, "");
    EXPECT_EQ(file_text(script), script_of(german, offset_of));

    // 6. Translated: every string fits its room but #2's, which moves into what #3 left free.
    write_text(script, script_of(ENGLISH, offset_of));
    args = {"insert", rom, script, "--table", table, "-o", translated};
    args.insert(args.end(), nes.begin(), nes.end());
    step = run(args);
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.err, "");
    const std::string result = file_text(translated);
    ASSERT_EQ(result.size(), original.size());
    const uint32_t moved_to = bank0_offset(pointer_at(result, 2));
    EXPECT_EQ(moved_to, offset_of[3] + encoded(ENGLISH[3]).size()); // after "Farewell..."
    char moved_line[128];
    std::snprintf(moved_line, sizeof moved_line,
                  "line 6: the string at 0x%06X moved to 0x%06X; pointer #2 now holds $%04X\n",
                  unsigned(offset_of[2]), unsigned(moved_to), unsigned(pointer_at(result, 2)));
    EXPECT_EQ(step.out, std::string(moved_line) + translated + ": 32784 bytes\n");
    for (uint32_t k = 0; k < walk_rom::POINTER_COUNT; k++) {
        const uint32_t at = bank0_offset(pointer_at(result, k));
        EXPECT_EQ(result.substr(at, encoded(ENGLISH[k]).size()), encoded(ENGLISH[k])) << k;
        if (k != 2) {
            EXPECT_EQ(pointer_at(result, k), pointer_at(original, k)) << k;
        }
    }
    // Outside the text, nothing changed.
    const size_t text_end = offsets.back() + encoded(german[3]).size();
    EXPECT_EQ(result.substr(0, walk_rom::POINTER_TABLE),
              original.substr(0, walk_rom::POINTER_TABLE));
    EXPECT_EQ(result.substr(text_end), original.substr(text_end));
    // Dumped again, the new ROM reads as the translation, #2 at its new place.
    std::vector<uint32_t> new_offsets = offset_of;
    new_offsets[2] = moved_to;
    args = {"dump", translated, "--table", table};
    args.insert(args.end(), nes.begin(), nes.end());
    step = run(args);
    EXPECT_EQ(step.out, script_of(ENGLISH, new_offsets));

    // 7. The patch, applied to the original, gives the translated ROM byte for byte.
    step = run({"patch", rom, translated, "-o", bps});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.out.rfind(bps + ": BPS patch, ", 0), 0u) << step.out;
    EXPECT_EQ(file_text(bps).substr(0, 4), "BPS1");
    step = run({"apply", rom, bps, "-o", applied});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(step.out, applied + ": 32784 bytes\n");
    EXPECT_EQ(file_text(applied), result);
    EXPECT_EQ(file_text(rom), original);
}

// README's example session, replayed: each "$ " line is run in a folder of its own and what
// follows it, up to the next command or remark, is what it must print (trailing blanks
// aside). The session may use the fixture's maker, vandrel-tool, `cat` and `head` to show a
// file, `cat > FILE <<'EOF'` and `cat >> FILE <<'EOF'` to write one, and `cmp`.
const char SESSION_START[] = "$ path/to/vandrel/build/tests/make_walk_rom quest.nes";

std::string rstrip(std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The lines of README's session block, from its first command to the block's end.
std::vector<std::string> readme_session() {
    std::ifstream in(VANDREL_SOURCE_DIR "/README.md");
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside && line == SESSION_START) inside = true;
        if (!inside) continue;
        if (line.rfind("```", 0) == 0) break;
        lines.push_back(line);
    }
    return lines;
}

// What a shown command printed, its file read back as the shell would show it.
std::string shown_output(const std::vector<std::string>& words, const TempFolder& folder,
                         int* status) {
    *status = 0;
    if (words[0] == "vandrel-tool") {
        const ToolRun run = run_tool_in(folder.dir, {words.begin() + 1, words.end()});
        *status = run.status;
        return run.err + run.out;
    }
    if (words[0] == "path/to/vandrel/build/tests/make_walk_rom" && words.size() == 2) {
        *status = run_program(MAKE_WALK_ROM_PATH, {words[1]});
        return "";
    }
    if (words[0] == "cat" && words.size() == 2) return file_text(words[1]);
    if (words[0] == "head" && words.size() == 3 && words[1].rfind("-", 0) == 0) {
        std::istringstream in(file_text(words[2]));
        std::string shown;
        int count = std::atoi(words[1].c_str() + 1);
        for (std::string line; count-- > 0 && std::getline(in, line);)
            shown += line + "\n";
        return shown;
    }
    if (words[0] == "cmp" && words.size() == 3) {
        if (file_text(words[1]) != file_text(words[2]))
            return words[1] + " " + words[2] + " differ\n";
        return "";
    }
    *status = -1;
    return "README's session has a command this test cannot replay\n";
}

TEST(ToolWalk, ReadmeSessionShowsWhatTheToolPrints) {
    const std::vector<std::string> session = readme_session();
    ASSERT_FALSE(session.empty()) << "README.md has no line \"" << SESSION_START << "\"";
    TempFolder folder("vandrel-walk");
    const fs::path was = fs::current_path();
    fs::current_path(folder.dir);   // the session's paths are relative
    std::vector<std::string> shown; // the commands, by their first words
    for (size_t at = 0; at < session.size();) {
        const std::string& line = session[at++];
        if (line.empty() || line[0] == '#') continue;
        ASSERT_EQ(line.rfind("$ ", 0), 0u) << "output without a command: " << line;
        std::string command = line.substr(2);
        while (!command.empty() && command.back() == '\\' && at < session.size())
            command = command.substr(0, command.size() - 1) + session[at++];
        const std::vector<std::string> words = words_of(command);
        shown.push_back(words[0] == "vandrel-tool" && words.size() > 1 ? words[1] : words[0]);
        // A file written from the lines up to EOF.
        if (words.size() == 4 && words[0] == "cat" && (words[1] == ">" || words[1] == ">>") &&
            words[3] == "<<'EOF'") {
            std::string text;
            while (at < session.size() && session[at] != "EOF")
                text += session[at++] + "\n";
            ASSERT_LT(at, session.size()) << command << ": no EOF line";
            ++at;
            write_text(words[2], text, words[1] == ">>");
            continue;
        }
        std::string expected;
        while (at < session.size() && !session[at].empty() && session[at][0] != '#' &&
               session[at].rfind("$ ", 0) != 0)
            expected += rstrip(session[at++]) + "\n";
        int status = 0;
        std::string printed;
        for (const std::string& printed_line : lines_of(shown_output(words, folder, &status)))
            printed += rstrip(printed_line) + "\n";
        EXPECT_EQ(status, 0) << command;
        EXPECT_EQ(printed, expected) << command;
    }
    fs::current_path(was);
    // The whole road is shown, in its order.
    const std::vector<std::string> road = {"search", "table", "pointers", "dump",
                                           "insert", "patch", "apply",    "cmp"};
    auto from = shown.begin();
    for (const std::string& step : road) {
        from = std::find(from, shown.end(), step);
        EXPECT_NE(from, shown.end()) << "README's session does not show " << step << " in order";
    }
}

} // namespace
