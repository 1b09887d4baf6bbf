#pragma once
// Driving and reading Vandrel's own screens in the end-to-end tests: the two list boxes (the
// result list and the hex view), alert boxes, the search field and the file selector.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data/app_font.h"
#include "tests/e2e/harness.h"

namespace e2e {

// Names each case of a parametrized test after its `name` field.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// One way of doing something to the running program, as a case of a parametrized test.
struct NamedStep {
    const char* name;
    std::function<bool(Session&)> run;
};

inline void PrintTo(const NamedStep& step, std::ostream* out) {
    *out << step.name;
}

// The buttons of the 640x480 screens, in pixels.
struct Button {
    int x, y, w, h;
};
constexpr Button CHANGE_FILE_BUTTON{8, 400, 120, 16};
constexpr Button SEARCH_BUTTON{8, 420, 72, 16};
constexpr Button HEX_VIEW_BUTTON{160, 420, 72, 16};
constexpr Button GFX_VIEW_BUTTON{240, 420, 72, 16};
constexpr Button EXIT_BUTTON{8, 440, 48, 16};
constexpr Button HEX_BACK_BUTTON{8, 440, 48, 16};

constexpr const char* MAIN_HEADING =
    " Offset        Hex Data          Ascii Text   Rel.Offsets   Rel.Text";
constexpr const char* HEX_TITLES =
    " Offset                      Hex Data                      Relative Text";
constexpr int HEADING_X = 8, HEADING_Y = 80;

// Presses a button: drawn pressed (filled white) while the mouse button is down on it, it acts
// when the mouse button comes up.
inline bool press_button(Session& session, Button b) {
    auto pressed = [&](const Screenshot& s) { return s.at(b.x + 3, b.y + 3) == white(); };
    return session.click_until(b.x + b.w / 2, b.y + b.h / 2, pressed,
                               "the button at (" + std::to_string(b.x) + ", " +
                                   std::to_string(b.y) + ") to be drawn pressed");
}

// ---- The list boxes ----

// Both lists lie at (8, 90). The library draws row i's text at (18, 92 + 8 i), behind an
// 8-pixel margin painted in the row's background; 25 rows fit.
constexpr int LIST_TEXT_X = 18, LIST_TEXT_Y = 92, LIST_ROWS = 25;
// Cells read per row: the longest line (a hex line) is 75 characters.
constexpr int LIST_ROW_CHARS = 75;

// What the lists show when there is nothing to list.
inline const std::string NO_MATCHES_ROW = std::string(31, ' ') + "<No Matches>";
inline const std::string NO_FILE_ROW = std::string(24, ' ') + "<No File Loaded>";

inline int list_row_y(int row) {
    return LIST_TEXT_Y + 8 * row;
}

inline Point list_row_point(int row) {
    return {100, list_row_y(row) + 4};
}

// The selected row is black on white; its margin shows the white.
inline bool row_highlighted(const Screenshot& shot, int row) {
    return shot.at(LIST_TEXT_X - 4, list_row_y(row) + 4) == white();
}

// The selected row's text is black on white, all eight pixel rows of it (the library's own list
// hid the top and bottom row under a dotted frame); the others are white on black.
inline Rgb row_text_colour(const Screenshot& shot, int row) {
    return row_highlighted(shot, row) ? black() : white();
}

// What a row shows, for messages.
inline std::string read_list_row(const Screenshot& shot, int row) {
    return read_text(shot, LIST_TEXT_X, list_row_y(row), LIST_ROW_CHARS,
                     row_text_colour(shot, row));
}

// Whether the row shows `expected` and nothing behind it, highlighted or not.
inline bool row_shows(const Screenshot& shot, int row, const std::string& expected) {
    std::string padded = expected;
    padded.resize(std::max(padded.size(), size_t(LIST_ROW_CHARS)), ' ');
    return read_text(shot, LIST_TEXT_X, list_row_y(row), int(padded.size()),
                     row_text_colour(shot, row)) == padded;
}

// Whether rows first.. show `expected` in order and the row after them is empty.
inline bool rows_show(const Screenshot& shot, const std::vector<std::string>& expected,
                      int first = 0) {
    for (size_t i = 0; i < expected.size(); ++i)
        if (!row_shows(shot, first + int(i), expected[i])) return false;
    int after = first + int(expected.size());
    return after >= LIST_ROWS || (!row_highlighted(shot, after) && row_shows(shot, after, ""));
}

// Waits until the list shows `expected` from row `first` on; on a timeout the test fails with
// what each of those rows showed.
inline bool wait_for_rows(Session& session, const std::vector<std::string>& expected,
                          int first = 0) {
    if (session.wait_until([&](const Screenshot& s) { return rows_show(s, expected, first); },
                           "the list rows", DEFAULT_WAIT))
        return true;
    Screenshot shot = session.shot();
    for (size_t i = 0; i <= expected.size() && first + int(i) < LIST_ROWS; ++i)
        ADD_FAILURE() << "row " << first + int(i)
                      << (row_highlighted(shot, first + int(i)) ? " (highlighted)" : "")
                      << "\n  expected \"" << (i < expected.size() ? expected[i] : "")
                      << "\"\n  shows    \"" << read_list_row(shot, first + int(i)) << "\"";
    return false;
}

// Waits until row `row` alone of the list is highlighted; -1 for none.
inline bool wait_for_highlight(Session& session, int row) {
    return session.wait_until(
        [&](const Screenshot& s) {
            for (int r = 0; r < LIST_ROWS; ++r)
                if (row_highlighted(s, r) != (r == row)) return false;
            return true;
        },
        "row " + std::to_string(row) + " alone to be highlighted");
}

// The search field draws its cursor, a cell with a white background, only while it has the
// keyboard focus; the gap pixel at the bottom right of each cell shows it.
inline bool search_field_focused(const Screenshot& shot) {
    for (int i = 0; i < 16; ++i)
        if (shot.at(SEARCH_FIELD_X + 8 * i + 7, SEARCH_FIELD_Y + 7) == white()) return true;
    return false;
}

// Inside the search field's box, below its line of text.
constexpr Point SEARCH_FIELD_BELOW_TEXT{200, 395};

// Selects a row of the result list as a user does: a click on it (at `x`), held until the row is
// drawn highlighted. A row that is highlighted already is left as it is, since nothing would show
// the click. While the button is down the list follows the pointer in a loop of its own, which
// a quick next press would run into, and a key sent at once is lost; so then a click (made no
// sooner than a user's next click) gives the keyboard to the search field, which the dialog does
// only once the list has let go, and the field's cursor shows it. The pointer then rests below
// the field's text, clear of the rows.
inline bool select_row(Session& session, int row, int x = list_row_point(0).x) {
    if (row_highlighted(session.shot(), row)) return true;
    return session.click_until(
               x, list_row_y(row) + 4,
               [&](const Screenshot& s) {
                   return row_highlighted(s, row) && !search_field_focused(s);
               },
               "row " + std::to_string(row) + " to be highlighted") &&
           session.click_until(SEARCH_FIELD_BELOW_TEXT.x, SEARCH_FIELD_BELOW_TEXT.y,
                               search_field_focused, "the search field to take the focus");
}

// ---- Alert boxes ----

// Waits for an alert box whose lines read `lines` one under the other and which has a
// button labelled `button` below them. Alerts are white on black.
inline bool wait_for_alert(Session& session, const std::vector<std::string>& lines,
                           const std::string& button) {
    auto shows_alert = [&](const Screenshot& shot) {
        std::optional<Point> first = find_text(shot, lines[0], white());
        if (!first) return false;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::optional<Point> line = find_text(shot, lines[i], white());
            if (!line || line->y != first->y + 8 * int(i)) return false;
        }
        return find_text(shot, button, white(), first->y + 8 * int(lines.size())).has_value();
    };
    std::string what = "an alert \"" + lines[0] + "\"";
    for (size_t i = 1; i < lines.size(); ++i)
        what += " / \"" + lines[i] + "\"";
    return session.wait_until(shows_alert, what + " with the button \"" + button + "\"");
}

// Enter picks the alert's first button; waits until the box is gone.
inline bool dismiss_alert(Session& session, const std::string& first_line) {
    return session.key("Return") &&
           session.wait_until(
               [&](const Screenshot& s) { return !find_text(s, first_line, white()); },
               "the alert \"" + first_line + "\" to close");
}

// The warning of a search that stopped at 1024 matches: waits for it and dismisses it.
inline bool dismiss_table_full_warning(Session& session) {
    return wait_for_alert(session,
                          {"Warning:", "1024 matches found. All", "further matches are ignored!"},
                          "Who Cares?") &&
           dismiss_alert(session, "1024 matches found. All");
}

// The warning "Hex View" gives without a result: waits for it and dismisses it.
inline bool dismiss_no_result_warning(Session& session) {
    return wait_for_alert(session, {"Warning:", "No Result Selected or", "no file loaded."},
                          "Who Cares?") &&
           dismiss_alert(session, "No Result Selected or");
}

// ---- The main screen ----

inline bool main_screen_shown(const Screenshot& shot) {
    return read_text(shot, HEADING_X, HEADING_Y, 68, light_yellow()) == MAIN_HEADING;
}

inline bool hex_view_shown(const Screenshot& shot) {
    return read_text(shot, HEADING_X, HEADING_Y, 72, light_yellow()) == HEX_TITLES;
}

// The cursor of a focused edit field at the end of its text: a blank drawn inverted, which
// reads as the full block.
constexpr char EDIT_CURSOR = '\xDB';

// The search field shows at most 16 characters; the cursor is left out.
inline std::string search_field_text(const Screenshot& shot) {
    std::string text = read_text(shot, SEARCH_FIELD_X, SEARCH_FIELD_Y, 16, white());
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && text.back() == EDIT_CURSOR) text.pop_back();
    return text;
}

// Clicks into the search field below its line of text (so that the pointer hides none of it),
// erases what the field holds and types `text`, at most 16 characters so that the whole of it
// can be read back.
inline bool replace_search_text(Session& session, const std::string& text) {
    const int length = int(search_field_text(session.shot()).size());
    return session.click_until(SEARCH_FIELD_BELOW_TEXT.x, SEARCH_FIELD_BELOW_TEXT.y,
                               search_field_focused, "the search field to take the focus") &&
           session.key("End") && session.key_times("BackSpace", length) && session.type(text) &&
           session.wait_until([&](const Screenshot& s) { return search_field_text(s) == text; },
                              "the search field to read \"" + text + "\"");
}

// ---- The file selector ----

// Waits for the file selector titled `title` showing `shown_path` in its path field, and
// replaces that path with `path`. The selector is left open.
inline bool type_into_open_selector(Session& session, const std::string& title,
                                    const std::string& shown_path, const std::string& path) {
    if (!session.wait_for_text_anywhere(title, white())) return false;
    std::optional<Point> field = session.wait_for_text_anywhere(shown_path, white());
    if (!field) return false;
    // The path field has the keyboard when the selector opens.
    if (!session.key("End") || !session.key_times("BackSpace", int(shown_path.size())) ||
        !session.type(path) || !session.park_mouse())
        return false;
    // A long path scrolls in the field, its end in view.
    const std::string tail = path.substr(path.size() > 40 ? path.size() - 40 : 0);
    return session.wait_until(
        [&](const Screenshot& s) {
            std::optional<Point> at = find_text(s, tail + EDIT_CURSOR, white());
            return at && at->y == field->y;
        },
        "the path field to end in \"" + tail + "\"");
}

// Presses "Change &File", then as type_into_open_selector.
inline bool type_into_file_selector(Session& session, const std::string& shown_path,
                                    const std::string& path) {
    return press_button(session, CHANGE_FILE_BUTTON) &&
           type_into_open_selector(session, "Select a file", shown_path, path);
}

// Presses the selector's button labelled `label` ("OK", "Cancel"), held until it is drawn
// pressed: filled white from two pixels above its label on. The buttons are the selector's
// lowest row; the path above them may hold the same letters.
inline bool press_selector_button(Session& session, const std::string& label) {
    std::optional<Point> where = find_lowest_text(session.shot(), label, white());
    if (!where) {
        ADD_FAILURE() << "the file selector has no button \"" << label << "\"";
        return false;
    }
    const Point inside{where->x - 3, where->y - 2};
    return session.click_until(
        where->x + 4, where->y + 4,
        [&](const Screenshot& s) { return s.at(inside.x, inside.y) == white(); },
        "the button \"" + label + "\" to be drawn pressed");
}

// The loaded-file line shows up to 65 characters, one cell short of the screen's right edge; a
// longer path shows "..." and its last 62, which name the file.
constexpr size_t LOADED_FILE_CHARS = 65;

inline std::string loaded_file_shown(const std::string& path) {
    if (path.size() <= LOADED_FILE_CHARS) return path;
    return "..." + path.substr(path.size() - (LOADED_FILE_CHARS - 3));
}

inline bool wait_for_loaded_file(Session& session, const std::string& path) {
    std::string expected = loaded_file_shown(path);
    expected.resize(std::min(LOADED_FILE_CHARS + 1, expected.size() + 1), ' ');
    return session.wait_for_text(LOADED_FILE_X, LOADED_FILE_Y, expected, light_yellow());
}

// The settings file: the ROM path and the search text, each in a 256-byte field.
inline std::string settings_file(const std::string& rom_path, const std::string& search_text) {
    std::string bytes = rom_path;
    bytes.resize(256, '\0');
    bytes += search_text;
    bytes.resize(512, '\0');
    return bytes;
}

} // namespace e2e
