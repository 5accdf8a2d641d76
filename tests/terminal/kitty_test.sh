#!/usr/bin/env bash
# The terminal edition in a real kitty under a virtual X server (Xvfb), keys sent as
# physical keys by X keycode with xdotool, the screen read back with kitty's remote control.
#   kitty_test.sh keys BUILD_DIR    left and right Shift, Alt and Ctrl arrive as their own
#                                   set-1 bytes, a held key repeats its make code, and under a
#                                   German layout the physical keys still count (the key that
#                                   types z there is the PC's y)
#   kitty_test.sh lesson BUILD_DIR  the program (without the introduction) in kitty: lesson 23
#                                   typed with the Shift of the other hand, the first two
#                                   capitals first with the left Shift: 2 errors; then "Koniec"
#                                   ends it with exit code 0. After a dozen keys the screen (its
#                                   characters and colours) is the one a whole new frame draws:
#                                   the keys lit and put out in place, the arrow moved on
#   kitty_test.sh state BUILD_DIR   the terminal's state (settings, protocol flags, modes) is
#                                   the same after the program as before it, after a window too
#                                   small (the request to enlarge it) and back, a SIGTSTP and a
#                                   SIGCONT, and SIGTERM (exit code 0)
# Exit status 77 (skipped) when there is no X server or no kitty.
set -uo pipefail
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"

mode=$1
build=$(cd "$2" && pwd)
if ! command -v kitty >/dev/null; then
  echo "SKIP: kitty is not installed"
  exit 77
fi
x_start 77
export LIBGL_ALWAYS_SOFTWARE=1
socket="unix:$work/kitty.socket"

# Runs a command in a new kitty window of 80 x 25 cells, with remote control on $socket.
start_kitty() {
  kitty --config NONE -o allow_remote_control=yes --listen-on "$socket" \
    -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no \
    -o window_padding_width=0 --title tasto-kitty "$@" >"$work/kitty.log" 2>&1 &
  app_pid=$!
  find_window tasto-kitty
}

# The rows of kitty's screen (numbered from 1) as text.
screen_rows() {
  local all
  all=$(kitty @ --to "$socket" get-text 2>/dev/null) || return 1
  local row
  for row in "$@"; do sed -n "${row}p" <<<"$all"; done
}

# kitty's screen with its colours, a cell a word: the character, the foreground (- for a
# blank, which shows none) and the background, as the SGR numbers of kitty's --ansi text.
screen_cells() {
  kitty @ --to "$socket" get-text --ansi 2>/dev/null | python3 -c '
import re, sys
for line in sys.stdin.read().split("\n"):
    fg, bg, cells = "39", "49", []
    for sgr, text in re.findall(r"\x1b\[([0-9;:]*)m|(.)", line):
        if text:
            cells.append("%s/%s/%s" % (text, "-" if text in " \u00a0" else fg, bg))
            continue
        for n in (sgr or "0").split(";"):
            n = int(n or 0)
            if n == 0: fg, bg = "39", "49"
            elif 30 <= n <= 39 or 90 <= n <= 97: fg = str(n)
            elif 40 <= n <= 49: bg = str(n)
    print(" ".join(cells))'
}

wait_for_text() {
  local row=$1 text=$2
  for _ in $(seq 50); do
    screen_rows "$row" | grep -q "$text" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "kitty ended: $(cat "$work/kitty.log")"
    sleep 0.1
  done
  fail "\"$text\" never showed on row $row: $(screen_rows 1 2 3)"
}

wait_for_screen() {
  for _ in $(seq 50); do
    kitty @ --to "$socket" get-text 2>/dev/null | grep -q "$1" && return 0
    sleep 0.1
  done
  fail "\"$1\" never showed: $(kitty @ --to "$socket" get-text 2>/dev/null)"
}

keys_test() {
  start_kitty "$build/tests/tasto-terminal-key-probe" "$work/bytes"
  wait_for_text 1 "tasto-terminal-key-probe"
  local key
  for key in LShift RShift LAlt RAlt LCtrl RCtrl; do
    x_key keydown "$key"
    x_key keyup "$key"
  done
  # Held past the typematic delay, a key repeats its make code; one break ends it.
  x_key keydown a
  sleep 1.2
  x_key keyup a
  # A German layout: the key that types z is the PC's y, the one that types ö its ;.
  setxkbmap de || fail "setxkbmap cannot set a German layout"
  sleep 0.5
  x_key keydown y
  x_key keyup y
  x_key keydown ";"
  x_key keyup ";"
  setxkbmap us
  x_key keydown Esc
  x_key keyup Esc
  timeout 10 tail --pid="$app_pid" -f /dev/null
  app_pid=""
  local got want
  got=$(tr '\n' ' ' <"$work/bytes")
  want="2A AA 36 B6 38 B8 E0 38 E0 B8 1D 9D E0 1D E0 9D (1E ){3,}9E 15 95 27 A7 01 81 "
  [[ "$got" =~ ^$want$ ]] || fail "bytes: $got; expected: $want"
  echo "PASS: $got"
}

lesson_test() {
  program_folder "$work/program"
  printf 'press Del\npress 2\n' >"$work/first-run.script"
  "$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
  [ -e "$work/program/TAST.CFG" ] || fail "the first run wrote no configuration"
  start_kitty sh -c "'$work/program/tastopisarz' --terminal --no-intro; echo \$? >'$work/exit'"
  wait_for_text 1 "Poziom III"
  for k in Right Enter Down Enter; do
    press_chord "$k"
    sleep 0.2
  done
  wait_for_text 14 "Lekcja 23"
  # The keyboard picture as kitty shows it (its boxes drawn in the line drawing set, runs as
  # repeats): the same characters as the lesson page's golden screen.
  local picture
  picture=$(screen_rows 2 3 4 5 6 7 8 9 10 11 12)
  [ "$picture" = "$(sed -n 2,12p "$(dirname "$0")/../data/golden/lesson01_page.txt")" ] ||
    fail "the keyboard picture in kitty differs from the golden one: $picture"
  press_chord Space
  sleep 0.5
  # The drill stands on row 17, a character in every second column.
  local drill c lower i
  drill=$(screen_rows 17)
  local -a chords=()
  local wrong_shift=0
  for ((i = 0; i < 40; i++)); do
    c=${drill:$((2 * i)):1}
    case "$c" in
      [a-z0-9\;\',./\[\]=-]) chords+=("$c") ;;
      [QWERTASDFGZXCVB]) lower=${c,,}
        if [ $wrong_shift -lt 2 ]; then chords+=("LShift+$lower" "pause"); wrong_shift=$((wrong_shift + 1)); fi
        chords+=("RShift+$lower") ;;
      " " | "") chords+=(Space) ;;
      "←") chords+=(Backspace) ;;
      "◄") chords+=(Enter) ;;
      *) fail "cannot type \"$c\" of the drill \"$drill\"" ;;
    esac
  done
  [ $wrong_shift -eq 2 ] || fail "the drill has fewer than two capitals: \"$drill\""
  pace_ms=20
  local typed=0 pid drawn whole
  for c in "${chords[@]}"; do
    if [ "$c" = pause ]; then sleep 0.25; else press_chord "$c"; fi
    typed=$((typed + 1))
    [ $typed = 12 ] || continue
    # The screen as the answers to the keys left it, then as a whole frame draws it (the
    # terminal given back and taken again: everything drawn anew, no rectangle recoloured).
    sleep 0.3
    drawn=$(screen_cells) || fail "cannot read kitty's screen"
    grep -q "│/96/44" <<<"$drawn" || fail "no key lit in the lit key's colours: $drawn"
    pid=$(program_pid)
    [ -n "$pid" ] || fail "no program in kitty's window"
    kill -TSTP "$pid"
    sleep 0.3
    kill -CONT "$pid"
    sleep 0.5
    whole=$(screen_cells) || fail "cannot read kitty's screen"
    [ "$drawn" = "$whole" ] || fail "the keys' answers left a screen other than the whole frame's:
$(diff <(tr ' ' '\n' <<<"$drawn") <(tr ' ' '\n' <<<"$whole"))"
  done
  sleep 0.5
  local result
  result=$(screen_rows 17 18 19 22)
  echo "$result"
  grep -q "Koniec nauki" <<<"$result" || fail "no result page: $(kitty @ --to "$socket" get-text)"
  grep -q "ilosc znakow: 40" <<<"$result" || fail "wrong character count"
  grep -q "ilosc bledow: 2" <<<"$result" || fail "the left Shift presses were not the only errors"
  # Esc leaves the result page for the menu; Esc then Enter there ends the program.
  pace_ms=40
  for k in Esc Esc Enter; do
    press_chord "$k"
    sleep 0.5
  done
  timeout 10 tail --pid="$app_pid" -f /dev/null
  app_pid=""
  [ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "the program did not end with 0: $(cat "$work/exit" 2>/dev/null)"
  echo "PASS: lesson 23 in kitty: right Shift counted right, left Shift counted as errors; Koniec exits 0"
}

# The pid of the program running in kitty's window.
program_pid() {
  kitty @ --to "$socket" ls | python3 -c '
import json, sys
for os_window in json.load(sys.stdin):
    for tab in os_window["tabs"]:
        for window in tab["windows"]:
            for process in window["foreground_processes"]:
                if process["cmdline"] and process["cmdline"][0].endswith("/tastopisarz"):
                    print(process["pid"])'
}

state_test() {
  program_folder "$work/program"
  printf 'press Del\npress 2\n' >"$work/first-run.script"
  "$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
  local probe
  probe="python3 '$(cd "$(dirname "$0")" && pwd)/terminal_state.py'"
  start_kitty sh -c "$probe >'$work/before'; '$work/program/tastopisarz' --terminal --no-intro; \
    echo \$? >'$work/exit'; $probe >'$work/after'; sleep 30"
  wait_for_text 1 "Poziom III"
  local pid
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program in kitty's window"
  xdotool windowsize "$window" 400 300
  wait_for_text 1 "Okno terminala ma"
  xdotool windowsize "$window" 1000 600
  wait_for_screen "Poziom III"
  # Here the program's group has no job control (sh -c): the stop is not carried out, the
  # terminal is given back and taken again at once.
  kill -TSTP "$pid"
  sleep 0.3
  kill -CONT "$pid"
  sleep 0.3
  wait_for_screen "Poziom III"
  kill -TERM "$pid"
  for _ in $(seq 50); do [ -s "$work/after" ] && break; sleep 0.1; done
  [ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "SIGTERM ended the program with \"$(cat "$work/exit" 2>/dev/null)\""
  grep -q "^flags 0$" "$work/before" || fail "the state before: $(cat "$work/before")"
  diff "$work/before" "$work/after" >&2 || fail "the terminal's state changed"
  echo "PASS: the terminal's state after the program is the state before it: $(tr '\n' ' ' <"$work/after" | cut -c1-40)..."
}

case "$mode" in
  keys) keys_test ;;
  lesson) lesson_test ;;
  state) state_test ;;
  *) fail "unknown mode $mode" ;;
esac
