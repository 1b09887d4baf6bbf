/*
 * Shared command plumbing. add_pointer_options runs before parsing, check_pointer_options after
 * it, and pointer_table only once the ROM is loaded, because the address map is built from its
 * bytes.
 */
#include "tools/vandrel_tool/text_command_support.h"

#include <algorithm>

#include "tools/vandrel_tool/command_support.h"
#include "tools/vandrel_tool/tool_command.h"

// A table that loads is still used after its warnings. Each warning is reported on its own line
// with its line number.
bool load_table(const std::string& path, TextTable* table, FILE* err) {
    std::vector<TableWarning> warnings;
    std::string problem;
    if (!read_text_table(path, table, &warnings, &problem)) {
        report(err, path, problem);
        return false;
    }
    for (const TableWarning& warning : warnings)
        report(err, path, "line " + std::to_string(warning.line) + ": " + warning.text);
    return true;
}

// The registration order is also the order in which the options are declared to the command.
void add_pointer_options(CLI::App* command, PointerArguments* arguments) {
    arguments->pointers = add_value_option(command, "--pointers", &arguments->pointers_text);
    arguments->count = add_value_option(command, "--count", &arguments->count_text);
    add_width_option(command, &arguments->pointer_format);
    add_endian_option(command, &arguments->pointer_format);
    add_map_option(command, &arguments->pointer_format);
}

bool check_pointer_options(PointerArguments* arguments, std::string* error) {
    arguments->given = arguments->pointers->count() > 0;
    if (!arguments->given) {
        const PointerFormatOptions& format = arguments->pointer_format;
        // Any of these given without --pointers is a usage error naming the first one found, for
        // example "--width needs --pointers".
        for (const CLI::Option* option :
             {arguments->count, format.width, format.endian, format.map}) {
            if (option->count() == 0) continue;
            *error = option->get_name() + " needs --pointers";
            return false;
        }
        return true;
    }
    // The checks run in this order: the offset, then whether --count is present, then its value,
    // then the format options.
    if (!number_argument("--pointers", arguments->pointers_text, &arguments->table_offset, error))
        return false;
    if (arguments->count->count() == 0) {
        *error = "missing --count (how many pointers the table holds)";
        return false;
    }
    if (!count_argument("--count", arguments->count_text, &arguments->pointer_count, error))
        return false;
    return check_pointer_format_options(arguments->pointer_format, &arguments->map_kind,
                                        &arguments->format, error);
}

PointerTable pointer_table(const PointerArguments& arguments, const uint8_t* rom, size_t size) {
    PointerTable table;
    table.map = make_address_map(arguments.map_kind, rom, size, -1, 0);
    table.format = arguments.format;
    // Values past 32 bits clamp to UINT32_MAX rather than wrapping; 0x100000010 becomes
    // 0xFFFFFFFF, not 0x10.
    table.table_offset = uint32_t(std::min<uint64_t>(arguments.table_offset, UINT32_MAX));
    table.count = uint32_t(std::min<uint64_t>(arguments.pointer_count, UINT32_MAX));
    return table;
}
