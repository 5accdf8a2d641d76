#!/usr/bin/env bash
# The real window under a virtual X server (Xvfb), driven by xdotool.
#   window_test.sh screen BUILD_DIR SCRIPT  the window program gets the script's keys; its
#                                            window must show the same picture as the shared
#                                            renderer's drawing of the scripted machine's
#                                            screen after the same keys, again after F11 and
#                                            a resize; closing it then ends the program with
#                                            exit code 0
#   window_test.sh keys BUILD_DIR           left and right Shift, Alt and Ctrl arrive as their
#                                            own set-1 bytes; a held key repeats its make code
#   window_test.sh menu BUILD_DIR SCRIPT    past the introduction (Space until the menu bar
#                                            shows), then Down: the window must show the main
#                                            menu with "Poziom I" open as the renderer draws
#                                            SCRIPT's screen
# Keys go out by X keycode (xdotool by key name may press a second key, e.g. Shift_R also
# presses the left Shift), so the window sees the same physical keys as the script names.
# Exit status 77 (skipped) only when no X server can be started.
set -uo pipefail
# Under the leak checker: SDL's D-Bus connection is never freed, by design of that library.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mode=$1
build=$(cd "$2" && pwd)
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

# TASTO_WINDOW_TEST_KEEP=DIR keeps the window dumps and the reference picture of a failure.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${TASTO_WINDOW_TEST_KEEP:-}" ]; then
    mkdir -p "$TASTO_WINDOW_TEST_KEEP" && cp "$work"/*.xwd "$work"/*.ppm "$TASTO_WINDOW_TEST_KEEP/" 2>/dev/null
  fi
  exit 1
}

start_x() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  # Xvfb picks a free display itself and writes its number to the given descriptor.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    echo "SKIP: Xvfb could not start"
    exit 77
  fi
  export DISPLAY=":$(head -1 "$work/display")"
}

# Waits for the window of the given title, puts the pointer and the focus on it, prints its id.
find_window() {
  local id
  id=$(timeout 10 xdotool search --sync --name "^$1\$" | head -1) || true
  [ -n "$id" ] || fail "no window \"$1\" appeared"
  xdotool mousemove --window "$id" 20 20
  timeout 5 xdotool windowfocus --sync "$id" || fail "cannot give the window the focus"
  echo "$id"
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
  [ -n "$code" ] || fail "the window test has no keycode for key \"$2\""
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

play_script() {
  local command rest
  while read -r command rest; do
    case "$command" in
      "" | "#"*) ;;
      press) for chord in $rest; do press_chord "$chord"; done ;;
      down) x_key keydown "$rest" ;;
      up) x_key keyup "$rest" ;;
      wait) sleep "$(awk "BEGIN { print $rest / 1000 }")" ;;
      pace) pace_ms=$rest ;;
      screen | attrs | sounds) ;;
      *) fail "the window test cannot play \"$command\"" ;;
    esac
  done <"$1"
}

# A program folder: the executable and the files the build puts beside it.
program_folder() {
  mkdir -p "$1"
  cp "$build/tastopisarz" "$1/"
  for file in "$build"/TAST.*; do [ -e "$file" ] && cp "$file" "$1/"; done
}

# Compares the window dump NAME.xwd with the rendering of the script's screen, played in a
# fresh program folder of its own (the program writes its files there as it runs).
check_dump() {
  program_folder "$work/reference-$1"
  "$build/tests/tasto-screen-check" "$work/reference-$1" "$2" "$work/$1.xwd" "$work/$1.ppm"
}

screen_test() {
  local script=$1
  program_folder "$work/window"
  SDL_AUDIODRIVER=dummy "$work/window/tastopisarz" >"$work/program.log" 2>&1 &
  app_pid=$!
  local id
  id=$(find_window Tastopisarz)
  play_script "$script"
  # Let the last key take effect and the window redraw.
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
  xwd -id "$id" -silent >"$work/shot.xwd" || fail "no window dump"
  check_dump shot "$script" || fail "the window does not show what the renderer draws"
  # A smaller window: the display at the whole scale that fits (1), centred on black.
  # F11 on the way belongs to the window (full screen, which needs a window manager to
  # happen) and must never reach the program, whose screen would then differ.
  x_key keydown F11
  x_key keyup F11
  x_key keydown F11
  x_key keyup F11
  xdotool windowsize "$id" 1000 700
  sleep 0.5
  xwd -id "$id" -silent >"$work/small.xwd" || fail "no window dump"
  check_dump small "$script" || fail "at 1000 x 700 the window does not show what the renderer draws"
  # The window manager's close asks SDL to quit, as the termination signal does: the
  # program must shut down as "Koniec" does.
  kill -TERM "$app_pid"
  local code
  wait "$app_pid"
  code=$?
  app_pid=""
  [ $code -eq 0 ] || fail "closing the window ended the program with exit code $code"
  echo "PASS: the window shows the renderer's picture, at scale 2 and 1; closing it exits with 0"
}

# The rows of the window's text, read off a dump by their glyphs.
read_rows() {
  xwd -id "$1" -silent >"$work/rows.xwd" || fail "no window dump"
  convert "$work/rows.xwd" "$work/rows.ppm" || fail "cannot convert the window dump"
  shift
  "$build/tests/tasto-screen-read" "$work/rows.ppm" "$@"
}

menu_test() {
  local script=$1
  program_folder "$work/window"
  SDL_AUDIODRIVER=dummy "$work/window/tastopisarz" >"$work/program.log" 2>&1 &
  app_pid=$!
  local id
  id=$(find_window Tastopisarz)
  # A new program folder: Del creates TAST.CFG, Enter takes the software Polish font.
  sleep 0.5
  press_chord Del
  sleep 0.3
  press_chord Enter
  sleep 1.5
  local tries
  for tries in $(seq 240); do
    read_rows "$id" 1 | grep -q "Poziom III" && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    press_chord Space
    sleep 0.5
  done
  read_rows "$id" 1 | grep -q "Poziom III" || fail "the main menu never came up"
  press_chord Down
  sleep 0.5
  xwd -id "$id" -silent >"$work/menu.xwd" || fail "no window dump"
  check_dump menu "$script" || fail "the window's menu is not what the renderer draws"
  echo "PASS: the main menu with its first list open, as the renderer draws it"
}

keys_test() {
  SDL_AUDIODRIVER=dummy "$build/tests/tasto-key-probe" >"$work/bytes" 2>"$work/probe.log" &
  app_pid=$!
  find_window tasto-key-probe >/dev/null
  local key
  for key in LShift RShift LAlt RAlt LCtrl RCtrl; do
    x_key keydown "$key"
    x_key keyup "$key"
  done
  # Held past the typematic delay, a key repeats its make code; one break ends it.
  x_key keydown a
  sleep 1.2
  x_key keyup a
  x_key keydown Esc
  x_key keyup Esc
  local code
  timeout 10 tail --pid="$app_pid" -f /dev/null
  wait "$app_pid"
  code=$?
  app_pid=""
  local got want
  got=$(tr '\n' ' ' <"$work/bytes")
  want="2A AA 36 B6 38 B8 E0 38 E0 B8 1D 9D E0 1D E0 9D (1E ){3,}9E 01 81 "
  [ $code -eq 0 ] || fail "the probe ended with $code; bytes: $got"
  [[ "$got" =~ ^$want$ ]] || fail "bytes: $got; expected: $want"
  echo "PASS: $got"
}

start_x
case "$mode" in
  screen) screen_test "$3" ;;
  keys) keys_test ;;
  menu) menu_test "$3" ;;
  *) fail "unknown mode $mode" ;;
esac
