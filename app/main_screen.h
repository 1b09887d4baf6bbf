#pragma once
#include <allegro.h>

// The hub: result list, search field, loaded file, title line and the buttons.
extern DIALOG main_dialog[];

enum MainDialogRow {
    MAIN_CLEAR, MAIN_HEADING, MAIN_RESULT_LIST, MAIN_SEARCH_LABEL, MAIN_SEARCH_FIELD,
    MAIN_FILE_LABEL, MAIN_FILE_PATH, MAIN_CLOCK, MAIN_CHANGE_FILE, MAIN_SEARCH, MAIN_HEX_VIEW,
    MAIN_GFX_VIEW, MAIN_EXIT, MAIN_IDLE, MAIN_END
};
