#include "tools/vandrel_tool/command_support.h"

#include "rom/genesis.h"
#include "search/match_table.h"
#include "tools/vandrel_tool/rom_input.h"

const char WEAK_TEXT_WARNING[] = "Warning: This string may produce too many matches!\n";
const char TABLE_FULL_WARNING[] = "Warning: 1024 matches found. All further matches are ignored!\n";

void report(FILE* err, const std::string& path, const std::string& problem) {
    std::fprintf(err, "vandrel-tool: %s: %s\n", path.c_str(), problem.c_str());
}

bool open_rom(const std::string& path, bool deinterleave, LoadedRom* rom, FILE* err) {
    std::string problem;
    if (!load_tool_rom(path, &rom->image, &problem)) {
        report(err, path, problem);
        return false;
    }
    RomImage& image = rom->image;
    const bool interleaved = genesis_detect(image.data, image.buffer_length);
    if (interleaved && deinterleave) {
        genesis_deinterleave(image.data, image.buffer_length, &image.size);
    } else if (interleaved) {
        report(err, path,
               "looks like an interleaved Genesis ROM; used as it is (--deinterleave converts it)");
    } else if (deinterleave) {
        report(err, path, "not an interleaved Genesis ROM; used as it is");
    }
    return true;
}

bool check_offset(const std::string& rom_path, const char* what, uint64_t offset, uint32_t rom_size,
                  FILE* err) {
    if (offset < rom_size) return true;
    char problem[160];
    std::snprintf(problem, sizeof problem,
                  "%s %llu (0x%llX) is past the end of the image (%lu bytes, last offset 0x%lX)",
                  what, (unsigned long long)offset, (unsigned long long)offset,
                  (unsigned long)rom_size, (unsigned long)rom_size - 1);
    report(err, rom_path, problem);
    return false;
}

bool choose_match(const std::string& rom_path, const std::string& text, uint64_t number,
                  const RomView& rom, FoundMatch* found, FILE* err) {
    TextAnalysis analysis;
    analyse_text(text.c_str(), &analysis);
    if (is_weak_text(analysis)) std::fputs(WEAK_TEXT_WARNING, err);
    uint64_t count = 0;
    if (find_nth_match(rom, analysis, number, found, &count)) return true;
    const std::string quoted = "\"" + text + "\"";
    std::string problem =
        count == 0 ? "no match of " + quoted
                   : "no match " + std::to_string(number) + " of " + quoted + ": there " +
                         (count == 1 ? "is only 1" : "are only " + std::to_string(count));
    report(err, rom_path, problem);
    return false;
}

bool refuse_to_overwrite_rom(const char* command, const std::string& rom_path,
                             const std::string& out_path, FILE* err) {
    if (out_path.empty() || !is_same_file(rom_path, out_path)) return false;
    std::fprintf(err, "vandrel-tool %s: %s is the ROM itself; the ROM is never overwritten\n",
                 command, out_path.c_str());
    return true;
}
