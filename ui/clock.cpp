#include "ui/clock.h"

#include <ctime>

#include "ui/palette.h"
#include "ui/title_line.h"

// The time the title line shows; one record for every screen that has the clock.
static struct tm clock_shown;

static struct tm local_time_now() {
    time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    return local;
}

int clock_proc(int msg, DIALOG* d, int c) {
    (void)c;
    switch (msg) {
    case MSG_START: clock_shown = local_time_now(); break;
    // Its box is not where it draws: clicks there belong to what lies under it (the lists).
    case MSG_WANTMOUSE:
        return D_DONTWANTMOUSE;
    case MSG_IDLE: {
        struct tm now = local_time_now();
        if (now.tm_sec == clock_shown.tm_sec && now.tm_min == clock_shown.tm_min &&
            now.tm_hour == clock_shown.tm_hour)
            break;
        clock_shown = now;
        // The pointer is drawn into the screen: lift it so the new text does not cut it.
        show_mouse(NULL);
        d->proc(MSG_DRAW, d, 0);
        show_mouse(screen);
        break;
    }
    case MSG_DRAW: {
        char line[128];
        format_title_line(line, sizeof line, clock_shown.tm_hour, clock_shown.tm_min,
                          clock_shown.tm_sec);
        textout_ex(screen, font, line, 0, 0, UI_LIGHT_YELLOW, UI_RED);
        break;
    }
    }
    return D_O_K;
}
