#!/usr/bin/env bash
# The window program side by side with two other typing tutors of Debian (TIPP10 and
# Klavaro, where installed; as root the script installs them), in one virtual X server
# (Xvfb, 1920 x 1080), the programs' turns interleaved. For each program:
#   start warm / cold   milliseconds from exec to the first drawing of its window that shows
#                       two colours (bench/x_probe.cpp, XDamage), median of 5 starts; cold:
#                       the files the program maps dropped from the page cache first (3 starts)
#   RSS in a lesson     VmRSS in the middle of a lesson
#   idle CPU            CPU time of all its threads (/proc schedstat) over 20 s as a share of
#                       one core: at the menu before any key, and in the lesson from 10 to 30 s
#                       after the last key typed there
#   key -> drawn        from an XTest key press to the server's report that the window was
#                       drawn on (the key held until then), median and 90th percentile of
#                       KEYS keys (4 rounds, programs in turn)
# and the ratio ours / peer of each figure. Ours is measured at scale 1 (720 x 400), at
# scale 2 (1440 x 800, the size it opens at here) and at full screen (1920 x 1080, scale
# 2.667); TIPP10 at its own size and at full screen; the full-screen rows compare the two
# there, and ours at full screen with ours at scale 1.
# With PEER_BENCH_BEFORE=BUILD_DIR an earlier build of ours ("before") takes its turns too.
#
# The lessons: ours lesson 1 (Poziom I, keys lit on the keyboard picture) pressed with keys
# it does not ask for (j k l ;), each of which it shows lit as a wrong key; TIPP10 lesson 1
# (asdf jkl;) with its standard settings (a wrong key is shown and blocked); Klavaro's
# adaptability exercise. The keys cycle through a s d f j k l ; for the peers.
# Audio goes to SDL's dummy driver for ours. Peers get a fresh HOME.
#
# Usage: bench/peer_bench.sh [BUILD_DIR] [KEYS]   (default: build, built first; 100 keys)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
keys_total=${2:-100}
if [ $# -eq 0 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j8 >/dev/null
fi
build=$(cd "$build" && pwd)
before_build=${PEER_BENCH_BEFORE:+$(cd "$PEER_BENCH_BEFORE" && pwd)}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# The peers and the headers x_probe needs; only root can install.
wanted=()
for p in tipp10 klavaro libxdamage-dev libxtst-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || wanted+=("$p")
done
if [ ${#wanted[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
  echo "installing ${wanted[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wanted[@]}" >/dev/null
fi

source tests/window/x_session.sh
${CXX:-c++} -O2 -std=c++20 -o "$work/x_probe" bench/x_probe.cpp -lX11 -lXdamage -lXtst
probe=$work/x_probe
export X_PROBE_LOG=$work/programs.log
x_screen=1920x1080x24
x_start 1

programs=(ours)
[ -z "$before_build" ] || programs+=(before)
command -v tipp10 >/dev/null && programs+=(tipp10)
command -v klavaro >/dev/null && programs+=(klavaro)

export HOME=$work/home
mkdir -p "$HOME/.config/TIPP10"
# TIPP10 without its welcome window.
printf '[main]\ncheck_illustration=false\n' >"$HOME/.config/TIPP10/TIPP10.conf"

program_folder "$work/program"
printf 'press Del\npress 2\n' >"$work/first-run.script"
"$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
[ -s "$work/program/TAST.CFG" ] || { echo "no TAST.CFG was made"; exit 1; }
if [ -n "$before_build" ]; then
  build=$before_build program_folder "$work/before"
  cp "$work/program/TAST.CFG" "$work/before/"
fi
ours_like() { [ "$1" = ours ] || [ "$1" = before ]; }

command_of() {
  case "$1" in
    ours) echo "$work/program/tastopisarz" ;;
    before) echo "$work/before/tastopisarz" ;;
    tipp10) echo tipp10 ;;
    klavaro) echo klavaro ;;
  esac
}

# The process's files (executable, libraries, fonts), for the cold starts.
declare -A mapped
# Ends a program by its process id (x_probe's children are left to init, which may not
# reap them here: a zombie is gone too).
gone() { [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 100); do gone "$1" && return 0; sleep 0.05; done
  kill -KILL "$1" 2>/dev/null || true
}
start_once() {  # sets $started_ms and $started_pid
  local out
  out=$("$probe" start $(command_of "$1") "${@:2}")
  started_pid=$(tail -1 <<<"$out")
  started_ms=$(head -1 <<<"$out")
}

declare -A warm cold
# A first start of each (TIPP10 makes its database then), not counted.
for p in "${programs[@]}"; do
  start_once "$p"
  sleep 1
  mapped[$p]=$(awk '$6 ~ /^\// { print $6 }' "/proc/$started_pid/maps" | sort -u | tr '\n' ' ')
  stop "$started_pid"
done
for round in 1 2 3 4 5; do
  for p in "${programs[@]}"; do
    start_once "$p"
    warm[$p]+="$started_ms "
    stop "$started_pid"
    sleep 0.3
  done
done
for round in 1 2 3; do
  for p in "${programs[@]}"; do
    # shellcheck disable=SC2086
    "$probe" evict ${mapped[$p]}
    start_once "$p"
    cold[$p]+="$started_ms "
    stop "$started_pid"
    sleep 0.3
  done
done

median() { tr ' ' '\n' | { grep -Ev '^-?$' || true; } | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
percentile90() { tr ' ' '\n' | { grep -Ev '^-?$' || true; } | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else { i = int(0.9 * (NR - 1)) + 1; print v[i] } }'; }

# All programs up at their menus, together.
declare -A pid window_of
for p in "${programs[@]}"; do
  if ours_like "$p"; then start_once "$p" --no-intro; else start_once "$p"; fi
  pid[$p]=$started_pid
done
app_pid=${pid[ours]}
window=""
for p in ours before; do
  [ -n "${pid[$p]:-}" ] || continue
  # (xdotool's search by name and process matches either, so not by it: there may be two.)
  window_of[$p]=$("$probe" window "${pid[$p]}")
  [ -n "${window_of[$p]}" ] || fail "no window of $p"
done
# Side by side, none over another: ours at scale 1 on the left, the peers on the right.
declare -A place=([ours]="0 0" [before]="0 500" [tipp10]="800 0" [klavaro]="800 500")
for p in ours before; do
  [ -n "${pid[$p]:-}" ] || continue
  # shellcheck disable=SC2086
  xdotool windowsize "${window_of[$p]}" 720 400 windowmove "${window_of[$p]}" ${place[$p]}
done
for p in tipp10 klavaro; do
  [ -n "${pid[$p]:-}" ] || continue
  window_of[$p]=$("$probe" window "${pid[$p]}")
  # shellcheck disable=SC2086
  xdotool windowmove "${window_of[$p]}" ${place[$p]}
done
sleep 0.5
[ -z "${PEER_BENCH_SHOT:-}" ] || xwd -root -silent >"$PEER_BENCH_SHOT"
for p in ours before; do
  [ -n "${pid[$p]:-}" ] || continue
  window=${window_of[$p]} app_pid=${pid[$p]} wait_for_menu
done

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
declare -A idle_menu idle_lesson rss
idle_all() {  # NAME_OF_ARRAY: 20 s of every program at once
  local -n into=$1
  local -A before
  local p
  for p in "${programs[@]}"; do before[$p]=$(cpu_ns "${pid[$p]}"); done
  sleep 20
  for p in "${programs[@]}"; do
    into[$p]=$(awk -v d=$(($(cpu_ns "${pid[$p]}") - before[$p])) 'BEGIN { printf "%.3f", d / 1e9 / 20 * 100 }')
  done
}
sleep 2
idle_all idle_menu

# Into a lesson.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; sleep 0.2; }
for p in ours before; do
  [ -n "${pid[$p]:-}" ] || continue
  focus "${window_of[$p]}"
  for k in Enter Enter Space; do press_chord "$k"; sleep 0.4; done
done
if [ -n "${pid[tipp10]:-}" ]; then
  # Its "Start Training" button, then Space.
  xdotool mousemove --window "${window_of[tipp10]}" 695 498 click 1
  sleep 1.5
  window_of[tipp10]=$("$probe" window "${pid[tipp10]}")
  # shellcheck disable=SC2086
  xdotool windowmove "${window_of[tipp10]}" ${place[tipp10]}
  focus "${window_of[tipp10]}"
  xdotool key space
  sleep 1
fi
if [ -n "${pid[klavaro]:-}" ]; then
  focus "${window_of[klavaro]}"
  xdotool mousemove --window "${window_of[klavaro]}" 207 161 click 1
  sleep 1.5
  window_of[klavaro]=$("$probe" window "${pid[klavaro]}")
  # shellcheck disable=SC2086
  xdotool windowmove "${window_of[klavaro]}" ${place[klavaro]}
  focus "${window_of[klavaro]}"
  xdotool key space
  sleep 1
fi
sleep 1
[ -z "${PEER_BENCH_SHOT:-}" ] || xwd -root -silent >"$PEER_BENCH_SHOT.lesson"
for p in "${programs[@]}"; do rss[$p]=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/${pid[$p]}/status"); done

# Key to drawing, in rounds: ours at scale 2, full screen and scale 1; TIPP10 at its own
# size and full screen; Klavaro at its own.
tipp10_size=""
[ -z "${pid[tipp10]:-}" ] || tipp10_size=$(xdotool getwindowgeometry "${window_of[tipp10]}" |
  awk '/Geometry:/ { sub("x", " ", $2); print $2 }')
declare -A latency
ours_keys=(44 45 46 47)
peer_keys=(38 39 40 41 44 45 46 47)
per_round=$((keys_total / 4))
run_keys() {  # PROGRAM LABEL KEYCODE...
  focus "${window_of[$1]}"
  latency[$2]+="$("$probe" keys "${pid[$1]}" 250 "${@:3}" | tr '\n' ' ')"
}
sized() {  # PROGRAM WIDTH HEIGHT X Y: the window at that size and place, over the others
  xdotool windowsize "${window_of[$1]}" "$2" "$3" windowmove "${window_of[$1]}" "$4" "$5" windowraise "${window_of[$1]}"
  sleep 0.5
}
for round in 1 2 3 4; do
  codes=()
  for ((i = 0; i < per_round; i++)); do codes+=("${ours_keys[i % 4]}"); done
  for p in ours before; do
    [ -n "${pid[$p]:-}" ] || continue
    # shellcheck disable=SC2086
    sized "$p" 1440 800 ${place[$p]}
    run_keys "$p" "${p}2" "${codes[@]}"
    sized "$p" 1920 1080 0 0
    run_keys "$p" "${p}full" "${codes[@]}"
    # shellcheck disable=SC2086
    sized "$p" 720 400 ${place[$p]}
    run_keys "$p" "${p}1" "${codes[@]}"
  done
  codes=()
  for ((i = 0; i < per_round; i++)); do codes+=("${peer_keys[i % 8]}"); done
  if [ -n "${pid[tipp10]:-}" ]; then
    # shellcheck disable=SC2086
    sized tipp10 $tipp10_size ${place[tipp10]}
    run_keys tipp10 tipp10 "${codes[@]}"
    sized tipp10 1920 1080 0 0
    run_keys tipp10 tipp10full "${codes[@]}"
    # shellcheck disable=SC2086
    sized tipp10 $tipp10_size ${place[tipp10]}
  fi
  if [ -n "${pid[klavaro]:-}" ]; then
    xdotool windowraise "${window_of[klavaro]}"
    run_keys klavaro klavaro "${codes[@]}"
  fi
done
# Idle in the lesson from 10 to 30 s after the last key (sounds, flashes and their devices
# have had their time to end).
sleep 10
idle_all idle_lesson

for p in "${programs[@]}"; do stop "${pid[$p]}"; done
app_pid=""

printf '\n%-26s' ""
labels=(ours)
for p in "${programs[@]}"; do [ "$p" = ours ] || labels+=("$p"); done
for p in "${labels[@]}"; do printf '%14s' "$p"; done
for p in "${labels[@]}"; do [ "$p" = ours ] || printf '%14s' "ours/$p"; done
printf '\n'
row() {  # TITLE then one value a program
  local title=$1
  shift
  local -a values=("$@")
  printf '%-26s' "$title"
  local v
  for v in "${values[@]}"; do printf '%14s' "$v"; done
  local i
  for ((i = 1; i < ${#values[@]}; i++)); do
    awk -v a="${values[0]}" -v b="${values[i]}" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) printf "%14s", "-"; else printf "%14.2f", a / b }'
  done
  printf '\n'
}
values_of() {  # EXPRESSION over $p
  local p
  local -a out=()
  for p in "${labels[@]}"; do out+=("$(eval "$1")"); done
  printf '%s\n' "${out[@]}"
}
mapfile -t v < <(values_of 'median <<<"${warm[$p]}"'); row "start warm, median ms" "${v[@]}"
mapfile -t v < <(values_of 'median <<<"${cold[$p]}"'); row "start cold, median ms" "${v[@]}"
mapfile -t v < <(values_of 'echo "${rss[$p]}"'); row "RSS in a lesson, MiB" "${v[@]}"
mapfile -t v < <(values_of 'echo "${idle_menu[$p]}"'); row "idle CPU at the menu, %" "${v[@]}"
mapfile -t v < <(values_of 'echo "${idle_lesson[$p]}"'); row "idle CPU 10-30 s after, %" "${v[@]}"
for size in 1 2 full; do
  # The peers at their own size in the rows of scale 1 and 2; TIPP10 at full screen in the
  # full-screen rows (Klavaro is not measured there).
  peer_label() { if ours_like "$1"; then echo "$1$size"; elif [ "$size" = full ]; then echo "${1}full"; else echo "$1"; fi; }
  mapfile -t v < <(values_of 'median <<<"${latency[$(peer_label $p)]:-}"')
  row "key->drawn median ms, $size" "${v[@]}"
  mapfile -t v < <(values_of 'percentile90 <<<"${latency[$(peer_label $p)]:-}"')
  row "key->drawn 90% ms, $size" "${v[@]}"
done
for p in ours before; do
  [ -n "${latency[${p}full]:-}" ] || continue
  awk -v a="$(median <<<"${latency[${p}full]}")" -v b="$(median <<<"${latency[${p}1]}")" -v p="$p" \
    'BEGIN { printf "%s: key->drawn median at full screen / at 720 x 400: %.2f\n", p, a / b }'
done
for p in ours1 ours2 oursfull before1 before2 beforefull tipp10 tipp10full klavaro; do
  [ -n "${latency[$p]:-}" ] || continue
  missing=$(tr ' ' '\n' <<<"${latency[$p]}" | grep -c '^-$' || true)
  [ "$missing" -eq 0 ] || echo "$p: $missing keys drew nothing within 1 s"
done
echo "(1: ours at 720 x 400, 2: at 1440 x 800, the peers at their own size in both; full: 1920 x 1080; 5 warm and 3 cold starts, $keys_total keys each)"
