#include "ui/list.h"

#include <cstdint>

using ListGetter = const char* (*)(int index, int* list_size);

// The library's layout of a list box: a frame, a one-pixel gap, then rows of text behind an
// 8-pixel margin; with more lines than rows, a 12-pixel scroll bar along the right edge.
static const int LIST_INSET = 2;            // frame and gap, all round
static const int ROW_MARGIN = 8;            // painted in the row's background, left of the text
static const int BAR_TRACK_FROM_RIGHT = 11; // the thumb's left edge, from the right edge
static const int BAR_THUMB_WIDTH = 9;

static int line_count(const DIALOG* d) {
    int count = 0;
    reinterpret_cast<ListGetter>(d->dp)(-1, &count);
    return count;
}

static int rows_shown(const DIALOG* d) {
    return (d->h - 4) / text_height(font);
}

static int text_colour(const DIALOG* d) {
    return (d->flags & D_DISABLED) ? gui_mg_color : d->fg;
}

// The selected line drawn again as the library draws it (text in the list's background on
// its text colour, cut where the library cuts it), this time without the dotted frame.
static void draw_selected_line(BITMAP* target, const DIALOG* d, int count, int rows) {
    const int row = d->d1 - d->d2;
    if (d->d1 < 0 || d->d1 >= count || row < 0 || row >= rows) return;
    const bool bar = count > rows;
    const int height = text_height(font);
    const int top = d->y + LIST_INSET + row * height;
    const int right = d->x + (bar ? d->w - 15 : d->w - 3);
    const int highlight = text_colour(d);

    char text[1024];
    ustrzcpy(text, sizeof text, reinterpret_cast<ListGetter>(d->dp)(d->d1, NULL));
    const int max_width = MAX(d->w - 1 - (bar ? 22 : 10), 1);
    for (int length = ustrlen(text); length > 0 && text_length(font, text) >= max_width;)
        usetat(text, --length, 0);

    rectfill(target, d->x + LIST_INSET, top, right, top + height - 1, highlight);
    textout_ex(target, font, text, d->x + LIST_INSET + ROW_MARGIN, top, d->bg, highlight);
}

// The scroll bar's track as the library fills it, with its arithmetic in 64 bits: the part
// above the thumb in the background, the thumb in a checkered pattern, the rest background.
static void draw_scroll_bar(BITMAP* target, const DIALOG* d, int count, int rows) {
    if (count <= rows) return;
    const int fg = text_colour(d), bg = d->bg;
    const int64_t track = d->h - 5;
    const int thumb = int((track * rows + count / 2) / count);
    const int left = d->x + d->w - BAR_TRACK_FROM_RIGHT, right = left + BAR_THUMB_WIDTH - 1;
    const int bottom = d->y + d->h - 3;
    int top = d->y + LIST_INSET;
    if (d->d2 > 0) {
        const int above = int((track * d->d2 + count / 2) / count);
        rectfill(target, left, top, right, top + above, bg);
        top += above;
    }
    BITMAP* pattern = create_bitmap(2, 2);
    if (!pattern) return;
    putpixel(pattern, 0, 0, fg);
    putpixel(pattern, 1, 1, fg);
    putpixel(pattern, 0, 1, bg);
    putpixel(pattern, 1, 0, bg);
    drawing_mode(DRAW_MODE_COPY_PATTERN, pattern, 0, 0);
    rectfill(target, left, top, right, MIN(top + thumb, bottom), 0);
    solid_mode();
    if (top + thumb < bottom) rectfill(target, left, top + thumb + 1, right, bottom, bg);
    destroy_bitmap(pattern);
}

int list_proc(int msg, DIALOG* d, int c) {
    if (msg != MSG_DRAW) return d_list_proc(msg, d, c);
    BITMAP* target = gui_get_screen();
    // Whatever the library's scroll bar arithmetic gives, it draws nothing outside the list.
    int clip_left, clip_top, clip_right, clip_bottom;
    get_clip_rect(target, &clip_left, &clip_top, &clip_right, &clip_bottom);
    set_clip_rect(target, MAX(clip_left, d->x), MAX(clip_top, d->y),
                  MIN(clip_right, d->x + d->w - 1), MIN(clip_bottom, d->y + d->h - 1));
    int result = d_list_proc(msg, d, c);
    const int count = line_count(d), rows = rows_shown(d);
    draw_selected_line(target, d, count, rows);
    draw_scroll_bar(target, d, count, rows);
    set_clip_rect(target, clip_left, clip_top, clip_right, clip_bottom);
    return result;
}
