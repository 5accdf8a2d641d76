# shellcheck shell=bash
# An X session for the scripts that drive the real window (sourced, not run):
#   $work            a temporary folder, removed on exit, with Xvfb and the program ended
#   $xvfb_pid, $app_pid  what that clean-up ends; a script sets app_pid when it starts a program
#   fail MESSAGE     says FAIL and exits 1 (a script may define its own after sourcing)
#   x_start STATUS   Xvfb on a free display (its screen $x_screen, 1600x1000x24 unless set),
#                    DISPLAY exported; when no X server can be started it says why and exits
#                    with STATUS (77 is "skipped" to ctest, and says SKIP)
#   find_window TITLE [PID]  waits for the window, gives it the pointer and the focus, sets $window
#   x_key keydown|keyup NAME  one key by its X keycode, then $pace_ms milliseconds of pause
#   press_chord CHORD         a chord of the replay scripts (Space, LShift+a): downs, then ups
#                             in reverse order
#   program_folder DIR        the executable and the lesson files the build puts beside it ($build)
#   start_program DIR [ARG...]  runs DIR/tastopisarz ARG... (output in $work/program.log), finds
#                             its window
#   read_rows ROW...          the text of the window's rows, read off a dump by their glyphs
#   pass_introduction         Space until the menu bar stands on row 1
#   wait_for_menu             waits (10 s at most) until the menu bar stands on row 1, for a
#                             program started with --no-intro
#   close_program             the termination signal, as the window manager's close: exit 0 or fail
# Keys go out by X keycode: xdotool by key name may press a second key (Shift_R also presses
# the left Shift), and the window must see the same physical keys as the script names.

# Under the leak checker: SDL's D-Bus connection is never freed, by design of that library.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
window=""

# Written to run to its end under set -e as well (the bench script uses it).
x_cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap x_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

x_start() {
  local status=$1 reason=""
  if ! command -v Xvfb >/dev/null; then
    reason="Xvfb is not installed"
  else
    # Xvfb picks a free display itself and writes its number to the given descriptor.
    Xvfb -displayfd 3 -screen 0 "${x_screen:-1600x1000x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
      cat "$work/xvfb.log" >&2
      reason="Xvfb could not start"
    fi
  fi
  if [ -n "$reason" ]; then
    if [ "$status" = 77 ]; then echo "SKIP: $reason"; else echo "$reason"; fi
    exit "$status"
  fi
  export DISPLAY=":$(head -1 "$work/display")"
}

# Sets $window in this shell (not in a command substitution), so that a failure here ends
# the script.
find_window() {
  local -a by_pid=()
  [ $# -lt 2 ] || by_pid=(--pid "$2")
  window=$(timeout 10 xdotool search --sync "${by_pid[@]}" --name "^$1\$" | head -1) || true
  [ -n "$window" ] || fail "no window \"$1\" appeared"
  xdotool mousemove --window "$window" 20 20
  timeout 5 xdotool windowfocus --sync "$window" || fail "cannot give the window the focus"
}

# X keycodes of the key names of the replay scripts (the evdev keycodes of Xvfb's keymap).
declare -A keycode=(
  [Esc]=9 [1]=10 [2]=11 [3]=12 [4]=13 [5]=14 [6]=15 [7]=16 [8]=17 [9]=18 [0]=19 [-]=20 [=]=21
  [Backspace]=22 [Tab]=23 [q]=24 [w]=25 [e]=26 [r]=27 [t]=28 [y]=29 [u]=30 [i]=31 [o]=32 [p]=33
  [\[]=34 [\]]=35 [Enter]=36 [LCtrl]=37 [a]=38 [s]=39 [d]=40 [f]=41 [g]=42 [h]=43 [j]=44 [k]=45
  [l]=46 [\;]=47 [\']=48 [\`]=49 [LShift]=50 [\\]=51 [z]=52 [x]=53 [c]=54 [v]=55 [b]=56 [n]=57
  [m]=58 [,]=59 [.]=60 [/]=61 [RShift]=62 [LAlt]=64 [Space]=65 [F1]=67 [F2]=68 [F3]=69 [F4]=70
  [F5]=71 [F6]=72 [F7]=73 [F8]=74 [F9]=75 [F10]=76 [F11]=95 [F12]=96 [RCtrl]=105 [RAlt]=108
  [Home]=110 [Up]=111 [PgUp]=112 [Left]=113 [Right]=114 [End]=115 [Down]=116 [PgDn]=117
  [Ins]=118 [Del]=119
)
pace_ms=40

# xdotool reads a one-digit argument as a key name, not a keycode: Esc (9) goes by name.
x_key() {
  local code=${keycode[$2]:-}
  [ -n "$code" ] || fail "no keycode for key \"$2\""
  [ "$code" = 9 ] && code=Escape
  xdotool "$1" "$code"
  sleep "$(awk "BEGIN { print $pace_ms / 1000 }")"
}

press_chord() {
  local -a parts
  IFS='+' read -r -a parts <<<"$1"
  [ "${1: -1}" = "+" ] && parts+=("+")
  local i
  for ((i = 0; i < ${#parts[@]}; i++)); do x_key keydown "${parts[i]}"; done
  x_key keyup "${parts[-1]}"
  for ((i = ${#parts[@]} - 2; i >= 0; i--)); do x_key keyup "${parts[i]}"; done
}

# Only the lesson files: a TAST.CFG or TAST.BAK in the build folder is a developer's own,
# from running the program there.
program_folder() {
  mkdir -p "$1"
  cp "$build/tastopisarz" "$1/"
  local file
  for file in "$build"/TAST.L3?; do
    if [ -e "$file" ]; then cp "$file" "$1/"; fi
  done
  # The messages' catalogues, found beside the program as in the build folder.
  if [ -d "$build/locale" ]; then cp -r "$build/locale" "$1/"; fi
}

start_program() {
  local folder=$1
  shift
  SDL_AUDIODRIVER=dummy "$folder/tastopisarz" "$@" >"$work/program.log" 2>&1 &
  app_pid=$!
  find_window Tastopisarz
}

read_rows() {
  xwd -id "$window" -silent >"$work/rows.xwd" || fail "no window dump"
  convert "$work/rows.xwd" "$work/rows.ppm" || fail "cannot convert the window dump"
  "$build/tests/tasto-screen-read" "$work/rows.ppm" "$@"
}

# The menu bar's "Poziom III" tells the menu from every screen of the introduction.
pass_introduction() {
  for _ in $(seq 240); do
    read_rows 1 | grep -q "Poziom III" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    press_chord Space
    sleep 0.5
  done
  read_rows 1 | grep -q "Poziom III" || fail "the main menu never came up"
}

wait_for_menu() {
  for _ in $(seq 50); do
    read_rows 1 | grep -q "Poziom III" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    sleep 0.2
  done
  fail "the main menu did not come up: $(read_rows 1 2 3)"
}

# The window manager's close asks SDL to quit, as the termination signal does: the program
# must shut down as "Koniec" does.
close_program() {
  kill -TERM "$app_pid"
  local code
  wait "$app_pid"
  code=$?
  app_pid=""
  [ $code -eq 0 ] || fail "closing the window ended the program with exit code $code"
}
