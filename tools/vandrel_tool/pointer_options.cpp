/*
 * Registers --map, --width and --endian as plain text options and later turns their text into an
 * address map kind and a pointer format. The format starts as the map's natural one, and each
 * option that was given overrides one part of it.
 */
#include "tools/vandrel_tool/pointer_options.h"

#include "tools/vandrel_tool/tool_command.h"

void add_map_option(CLI::App* command, PointerFormatOptions* options) {
    // The stored Option pointer lets the check tell through count() whether the option appeared at
    // all.
    options->map = add_value_option(command, "--map", &options->map_text);
}

void add_width_option(CLI::App* command, PointerFormatOptions* options) {
    options->width = add_value_option(command, "--width", &options->width_text);
}

void add_endian_option(CLI::App* command, PointerFormatOptions* options) {
    options->endian = add_value_option(command, "--endian", &options->endian_text);
}

bool check_pointer_format_options(const PointerFormatOptions& options, AddressMapKind* kind,
                                  PointerFormat* format, std::string* error) {
    *kind = MAP_LINEAR;
    // An absent --map leaves the linear default in place.
    if (options.map->count() && !parse_address_map_kind(options.map_text, kind)) {
        *error = "--map must be one of " + address_map_names() + ", not '" + options.map_text + "'";
        return false;
    }
    *format = natural_pointer_format(*kind);
    // --width replaces only the width and keeps the map's byte order.
    if (options.width->count()) {
        const std::string& width = options.width_text;
        if (width != "2" && width != "3" && width != "4") {
            *error = "--width must be 2, 3 or 4, not '" + width + "'";
            return false;
        }
        // Only "2", "3" and "4" reach this line, so one digit converts directly; "3" gives 3.
        format->width = width[0] - '0';
    }
    if (options.endian->count()) {
        const std::string& endian = options.endian_text;
        if (endian != "little" && endian != "big") {
            *error = "--endian must be little or big, not '" + endian + "'";
            return false;
        }
        format->endian = endian == "big" ? POINTER_BIG : POINTER_LITTLE;
    }
    return true;
}
