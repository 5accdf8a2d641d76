#!/usr/bin/env bash
# The window program's costs under a virtual X server (Xvfb), printed as figures:
#   first frame   milliseconds from the exec of build/tastopisarz to the first picture in its
#                 window (bench/window_probe.cpp polls the window's pixels every 0.5 ms),
#                 best and worst of 5 starts;                                 target < 150 ms
#   idle CPU      CPU time (user + system, all threads, from /proc) of 20 s waiting at the
#                 main menu, as a share of one core;                          target < 1 %
#   peak memory   the largest resident set the process had (VmHWM);         target < 40 MB
# The program runs in a fresh copy of the program folder with a standard TAST.CFG (made by
# the replay tool); the introduction that every start plays is driven through with Space
# (sent every second, about 90 s in all) until the menu bar's colour shows at its right end. Audio goes to SDL's dummy driver
# unless SDL_AUDIODRIVER says otherwise.
# Usage: bench/window_bench.sh [BUILD_DIR] (default: build, built first).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ $# -eq 0 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" >/dev/null
fi
build=$(cd "$build" && pwd)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

source tests/window/x_session.sh

${CXX:-c++} -O2 -std=c++20 -o "$work/window_probe" bench/window_probe.cpp -lX11

x_start 1

program_folder "$work/program"
printf 'wait 500\npress Del\nwait 300\npress Enter\n' >"$work/config.script"
"$build/tastopisarz-replay" "$work/program" "$work/config.script" >/dev/null
[ -s "$work/program/TAST.CFG" ] || { echo "no TAST.CFG was made"; exit 1; }

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The program is the helper's child, not the shell's: wait for it by its /proc entry.
stop_app() {
  kill -TERM "$app_pid" 2>/dev/null || true
  for _ in $(seq 100); do [ -e "/proc/$app_pid" ] || break; sleep 0.05; done
  app_pid=""
}

times=()
for run in 1 2 3 4 5; do
  { read -r ms; read -r app_pid; } < <("$work/window_probe" start "$work/program/tastopisarz")
  [ "$ms" != timeout ] || { echo "no picture within 10 s"; exit 1; }
  times+=("$ms")
  if [ "$run" -lt 5 ]; then stop_app; fi
done

# The last start stays up: through the introduction to the menu, where it idles for 20 s.
# The menu bar (standard colours) is green up to column 80; the introduction's title row is
# light grey, its other screens black there.
find_window Tastopisarz "$app_pid"
width=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, size, "x"); print size[1] }')
sleep 1
press_chord Down
for second in $(seq 240); do
  [ "$("$work/window_probe" colour "$app_pid" $((width - 2)) 2)" = 00aa00 ] && break
  [ "$second" -lt 240 ] || { echo "the menu did not come up"; exit 1; }
  press_chord Space
  sleep 1
done
sleep 2
hz=$(getconf CLK_TCK)
before=$(ticks_of "$app_pid")
sleep 20
after=$(ticks_of "$app_pid")
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status")
stop_app

sorted=$(printf '%s\n' "${times[@]}" | sort -g)
printf 'first frame:  best %s ms, worst %s ms (5 starts: %s)   target < 150 ms\n' \
  "$(head -1 <<<"$sorted")" "$(tail -1 <<<"$sorted")" "${times[*]}"
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {
  printf "idle CPU:     %.2f %% of one core (%d ticks of 1/%d s in 20 s)   target < 1 %%\n", 100 * t / hz / 20, t, hz }'
awk -v kb="$peak_kb" 'BEGIN { printf "peak memory:  %.1f MB resident   target < 40 MB\n", kb / 1024 }'
