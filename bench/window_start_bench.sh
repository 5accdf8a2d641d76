#!/usr/bin/env bash
# The window program's start beside the plainest SDL program that opens one 720 x 400 window
# (bench/minimal_window.cpp) and TIPP10 (where installed), in one virtual X server, the
# starts interleaved: milliseconds from exec to the first drawing of the window that shows
# two colours (bench/x_probe.cpp, XDamage), median of STARTS warm starts each, and the
# ratios. Ours opens at 720 x 400 here (the screen is 1000 x 700: scale 1) and without the
# introduction's pauses (--no-intro: the menu is its first picture).
# Ours is started twice a round: to the menu (--no-intro) and to the introduction's first
# screen (a plain start). Then the dynamic linker's share of ours (LD_DEBUG=statistics).
# Usage: bench/window_start_bench.sh [BUILD_DIR] [STARTS]   (default: build, built first; 15)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
starts=${2:-15}
if [ $# -eq 0 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j6 >/dev/null
fi
build=$(cd "$build" && pwd)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

source tests/window/x_session.sh
${CXX:-c++} -O2 -std=c++20 -o "$work/x_probe" bench/x_probe.cpp -lX11 -lXdamage -lXtst
probe=$work/x_probe
x_screen=1000x700x24
x_start 1

export HOME=$work/home
mkdir -p "$HOME/.config/TIPP10"
printf '[main]\ncheck_illustration=false\n' >"$HOME/.config/TIPP10/TIPP10.conf"
program_folder "$work/program"
printf 'press Del\npress 2\n' >"$work/first-run.script"
"$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null

declare -A command=([ours]="$work/program/tastopisarz --no-intro" [ours-intro]="$work/program/tastopisarz"
  [minimal]="$build/tasto-bench-minimal-window")
programs=(ours ours-intro minimal)
if command -v tipp10 >/dev/null; then
  command[tipp10]=tipp10
  programs+=(tipp10)
fi
gone() { [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 100); do gone "$1" && return 0; sleep 0.05; done
  kill -KILL "$1" 2>/dev/null || true
}
declare -A times
# One start each first (caches, TIPP10's database), not counted.
for round in $(seq 0 "$starts"); do
  for p in "${programs[@]}"; do
    # shellcheck disable=SC2086
    out=$("$probe" start ${command[$p]}) || true
    stop "$(tail -1 <<<"$out")"
    [ "$round" -eq 0 ] || times[$p]+="$(head -1 <<<"$out") "
    sleep 0.2
  done
done
median() { tr ' ' '\n' | { grep -Ev '^-?$|timeout' || true; } | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A med
for p in "${programs[@]}"; do
  med[$p]=$(median <<<"${times[$p]}")
  printf '%-10s start to first picture, median of %d: %7.2f ms   (%s)\n' "$p" "$starts" "${med[$p]}" "${times[$p]}"
done
for p in minimal tipp10; do
  [ -n "${med[$p]:-}" ] || continue
  for o in ours ours-intro; do
    awk -v a="${med[$o]}" -v b="${med[$p]}" -v o="$o" -v p="$p" 'BEGIN { printf "%s / %s: %.2f\n", o, p, a / b }'
  done
done

# The dynamic linker's share of ours (one start, --version: linking and relocation only).
echo
echo "dynamic linking of ours (LD_DEBUG=statistics, one start):"
LD_DEBUG=statistics LD_DEBUG_OUTPUT=$work/ld "$work/program/tastopisarz" --version >/dev/null 2>&1 || true
grep -h -E "total startup time|time needed for relocation|number of relocations:" "$work"/ld.* | sed 's/^ *[0-9]*: */  /' | head -3
