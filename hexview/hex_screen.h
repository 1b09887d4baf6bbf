#pragma once
#include <allegro.h>

// "Hex View": the whole image, 16 bytes a line, decoded through the result at
// `selected_result` of the result list, opened at its line. A selection that is no result
// (no search, none found, or past the last) warns and opens at the top without bases.
void open_hex_view(int selected_result);

// The hex list's getter.
const char* hex_list_getter(int index, int* list_size);
