// Every command of vandrel-tool: one row each, in the order the tool's help lists them.
// The first rows are the commands ToolCommand names, in its order.
#include "tools/vandrel_tool/tool_command.h"

extern const ToolCommandRow SEARCH_COMMAND;
extern const ToolCommandRow HEX_COMMAND;
extern const ToolCommandRow TILES_COMMAND;
extern const ToolCommandRow TABLE_COMMAND;
extern const ToolCommandRow DEINTERLEAVE_COMMAND;
extern const ToolCommandRow DUMP_COMMAND;
extern const ToolCommandRow INSERT_COMMAND;
extern const ToolCommandRow VALUES_COMMAND;
extern const ToolCommandRow GREP_COMMAND;
extern const ToolCommandRow TILES_IMPORT_COMMAND;
extern const ToolCommandRow POINTERS_COMMAND;
extern const ToolCommandRow PATCH_COMMAND;
extern const ToolCommandRow APPLY_COMMAND;

const ToolCommandRow* const TOOL_COMMANDS[] = {
    &SEARCH_COMMAND,       // COMMAND_SEARCH, commands/search_command.cpp
    &HEX_COMMAND,          // COMMAND_HEX
    &TILES_COMMAND,        // COMMAND_TILES
    &TABLE_COMMAND,        // COMMAND_TABLE
    &DEINTERLEAVE_COMMAND, // COMMAND_DEINTERLEAVE
    &DUMP_COMMAND,         // commands/dump_command.cpp
    &INSERT_COMMAND,       // commands/insert_command.cpp
    &GREP_COMMAND,         // commands/grep_command.cpp
    &VALUES_COMMAND,       // commands/values_command.cpp
    &TILES_IMPORT_COMMAND, // commands/tiles_import_command.cpp
    &POINTERS_COMMAND,     // commands/pointers_command.cpp
    &PATCH_COMMAND,        // commands/patch_command.cpp
    &APPLY_COMMAND,        // commands/apply_command.cpp
};
const int TOOL_COMMAND_COUNT = int(sizeof TOOL_COMMANDS / sizeof TOOL_COMMANDS[0]);
