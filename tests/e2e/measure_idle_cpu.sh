#!/usr/bin/env bash
# Measures how much CPU the program uses while it waits for input: on the about box, then
# on the main screen, the hex view, the tile view and the tile format dialog. Starts its own
# Xvfb and a fresh working directory and removes both.
# Usage: measure_idle_cpu.sh [program] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$(realpath "${1:-$root/build/bin/vandrel}")"
seconds="${2:-10}"
title="${TITLE:-^Vandrel\$}"

work="$(mktemp -d /tmp/vandrel-cpu-XXXXXX)"
xvfb_pid="" program_pid=""
cleanup() {
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts connections.
exec {display_fd}> "$work/display"
# -noreset: a server that resets when its last client leaves turns away a program that
# connects meanwhile.
Xvfb -noreset -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 500); do [[ -s "$work/display" ]] && break; sleep 0.01; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A small ROM named by the settings file, so that the tile view has something to show.
head -c 100000 /dev/urandom >"$work/rom.bin"
{ printf '%s' "$work/rom.bin"; head -c $((256 - ${#work} - 8)) /dev/zero;
  printf 'Sword'; head -c 251 /dev/zero; } >"$work/Vandrel2.ini"

(cd "$work" && exec "$program" >"$work/stdout" 2>&1) &
program_pid=$!
window=""
for _ in $(seq 500); do
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.01
done
[[ -n "$window" ]] || { echo "no window named $title" >&2; exit 1; }

# utime + stime of the process, all its threads included, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
# The same for each thread, a line "thread-id ticks" each: the main thread comes first, then
# the library's threads in the order they were started.
thread_ticks() {
    for stat in /proc/"$program_pid"/task/*/stat; do
        awk '{ print $1, $14 + $15 }' "$stat"
    done | sort
}
measure() {
    local before after ticks_per_second threads_before threads_after
    sleep 1 # let the screen settle
    ticks_per_second="$(getconf CLK_TCK)"
    before="$(cpu_ticks)"
    threads_before="$(thread_ticks)"
    sleep "$seconds"
    after="$(cpu_ticks)"
    threads_after="$(thread_ticks)"
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "%-12s %5.2f s of CPU in %d s: %5.1f%% of one core\n", what, t / hz, s, 100 * t / hz / s }'
    # Threads by start order, with the share each took.
    join <(echo "$threads_before") <(echo "$threads_after") | sort -n |
        awk -v hz="$ticks_per_second" -v s="$seconds" \
            '{ printf "%s thread %d %.1f%%", (NR == 1 ? "             by" : ","), NR, 100 * ($3 - $2) / hz / s }
             END { print "" }'
}

# The colour of one pixel of the window, as "r,g,b".
pixel() {
    xwd -silent -id "$window" | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -n1
}

measure "about box"
xdotool key --window "$window" Return 2>/dev/null
# The title line's red (31, 3, 3 in 6-bit components) shows the main screen is up.
for _ in $(seq 100); do [[ "$(pixel 0 0)" == "125,12,12" ]] && break; sleep 0.05; done
[[ "$(pixel 0 0)" == "125,12,12" ]] || { echo "the main screen did not come up" >&2; exit 1; }
measure "main screen"

# The pointer sits over no object, so the shortcut letters reach the buttons.
xdotool mousemove --window "$window" 600 470
xdotool key --window "$window" h 2>/dev/null   # the "no result" warning, then the hex view
sleep 0.5
xdotool key --window "$window" Return 2>/dev/null
measure "hex view"
xdotool key --window "$window" Escape 2>/dev/null
sleep 0.5
xdotool key --window "$window" g 2>/dev/null
sleep 1
measure "tile view"
xdotool mousemove --window "$window" 300 230
xdotool key --window "$window" m 2>/dev/null
measure "tile format"
