#!/usr/bin/env bash
# Lesson 23 typed in the real window under a virtual X server (Xvfb), key by key with
# xdotool by X keycode: the drill is read off the window, every character is typed with
# the Shift of the other hand, and the first two capitals are first typed with the left
# Shift. The result page must count exactly those two presses as errors.
#   lesson23_window_test.sh BUILD_DIR
# Exit status 77 (skipped) only when no X server can be started.
set -uo pipefail
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../window" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

build=$(cd "$1" && pwd)
work=$(mktemp -d)
xvfb_pid=""
app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "SKIP: Xvfb could not start"; exit 77; }
export DISPLAY=":$(head -1 "$work/display")"

# X keycodes (evdev, as Xvfb's keymap has them) of the keys a drill of lesson 23 uses.
declare -A keycode=(
  [1]=10 [2]=11 [3]=12 [4]=13 [5]=14 [6]=15 [7]=16 [8]=17 [9]=18 [0]=19 [-]=20 [=]=21
  [Backspace]=22 [q]=24 [w]=25 [e]=26 [r]=27 [t]=28 [y]=29 [u]=30 [i]=31 [o]=32 [p]=33
  [\[]=34 [\]]=35 [Enter]=36 [a]=38 [s]=39 [d]=40 [f]=41 [g]=42 [h]=43 [j]=44 [k]=45
  [l]=46 [\;]=47 [\']=48 [LShift]=50 [z]=52 [x]=53 [c]=54 [v]=55 [b]=56 [n]=57
  [m]=58 [,]=59 [.]=60 [/]=61 [RShift]=62 [Space]=65 [Right]=114 [Down]=116
)

key() {  # keydown|keyup NAME
  local code=${keycode[$2]:-}
  [ -n "$code" ] || fail "no keycode for \"$2\""
  xdotool "$1" "$code"
  sleep 0.04
}

chord() {  # NAME or MODIFIER+NAME
  if [[ "$1" == *?+?* ]]; then
    key keydown "${1%%+*}"
    key keydown "${1#*+}"
    key keyup "${1#*+}"
    key keyup "${1%%+*}"
  else
    key keydown "$1"
    key keyup "$1"
  fi
}

# What the window shows on the given rows, read off a dump of it.
read_rows() {
  xwd -id "$window" -silent >"$work/shot.xwd" || fail "no window dump"
  convert "$work/shot.xwd" "$work/shot.ppm" || fail "cannot convert the window dump"
  "$build/tests/tasto-screen-read" "$work/shot.ppm" "$@"
}

mkdir -p "$work/program"
cp "$build/tastopisarz" "$work/program/"
for file in "$build"/TAST.*; do [ -e "$file" ] && cp "$file" "$work/program/"; done
# The first run's answers on the scripted machine write the configuration: a new file with
# the standard settings, Polish letters shown as plain letters.
if [ ! -e "$work/program/TAST.CFG" ]; then
  printf 'press Del\npress 2\n' >"$work/first-run.script"
  "$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
  [ -e "$work/program/TAST.CFG" ] || fail "the first run wrote no configuration"
fi

SDL_AUDIODRIVER=dummy "$work/program/tastopisarz" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(timeout 10 xdotool search --sync --name "^Tastopisarz\$" | head -1) || true
[ -n "$window" ] || fail "no window appeared"
xdotool mousemove --window "$window" 20 20
timeout 5 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"

# Past the introduction (Space moves it on) until the menu bar stands on row 1; then
# "Poziom II", its second item: the page of lesson 23.
for _ in $(seq 240); do
  read_rows 1 | grep -q "Poziom III" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  chord Space
  sleep 0.5
done
read_rows 1 | grep -q "Poziom III" || fail "the main menu never came up"
for k in Right Enter Down Enter; do
  chord "$k"
  sleep 0.2
done
sleep 0.5
read_rows 14 | grep -q "Lekcja 23" || fail "lesson 23 did not open: $(read_rows 14 15)"
chord Space
sleep 0.5

# The drill stands on row 17, a character in every second column.
drill=$(read_rows 17)
chords=()
wrong_shift=0
for ((i = 0; i < 40; i++)); do
  c=${drill:$((2 * i)):1}
  case "$c" in
    [a-z0-9\;\',./\[\]=-]) chords+=("$c") ;;
    [QWERTASDFGZXCVB]) lower=${c,,}
      if [ $wrong_shift -lt 2 ]; then chords+=("LShift+$lower" "pause"); wrong_shift=$((wrong_shift + 1)); fi
      chords+=("RShift+$lower") ;;
    " ") chords+=(Space) ;;
    "←") chords+=(Backspace) ;;
    "◄") chords+=(Enter) ;;
    *) fail "cannot type \"$c\" of the drill \"$drill\"" ;;
  esac
done
[ $wrong_shift -eq 2 ] || fail "the drill has fewer than two capitals: \"$drill\""
for c in "${chords[@]}"; do
  if [ "$c" = pause ]; then sleep 0.25; else chord "$c"; sleep 0.03; fi
done
sleep 0.5

result=$(read_rows 17 18 19 22)
echo "$result"
grep -q "Koniec nauki" <<<"$result" || fail "no result page"
grep -q "ilosc znakow: 40" <<<"$result" || fail "wrong character count"
grep -q "ilosc bledow: 2" <<<"$result" || fail "the left Shift presses were not the only errors"
grep -q "ocena: mierna" <<<"$result" || fail "two errors must grade \"mierna\""
kill -TERM "$app_pid"
wait "$app_pid"
code=$?
app_pid=""
[ $code -eq 0 ] || fail "closing the window ended the program with exit code $code"
echo "PASS: lesson 23 in the window: right Shift counted right, left Shift counted as errors"
