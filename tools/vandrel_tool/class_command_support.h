#pragma once
// What search, values, table and hex share for the widened search.
#include <cstdio>
#include <string>

#include "tools/vandrel_tool/class_report.h"
#include "tools/vandrel_tool/command_support.h"

// Prints the matches as search does: the result list's first MAX_MATCHES (with the weak-text
// and full-table warnings on err) or, with `all`, every one; lines or JSON. Reports when
// there is none. Returns a ToolExit.
int print_class_matches(const std::string& rom_path, const std::string& what, const RomView& rom,
                        const ClassSearch& search, const ClassQuery& query, bool all, bool json,
                        FILE* out, FILE* err);

// Loads the ROM, prepares the text search of `options` and finds match `number`; reports
// and gives the ToolExit in *status otherwise.
bool choose_class_match(const std::string& rom_path, const std::string& text,
                        const ClassOptions& options, uint64_t number, const RomView& rom,
                        ClassSearch* search, FoundClassMatch* found, FILE* err);
