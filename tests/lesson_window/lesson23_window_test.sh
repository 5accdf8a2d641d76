#!/usr/bin/env bash
# Lesson 23 typed in the real window under a virtual X server (Xvfb), key by key with
# xdotool by X keycode: the drill is read off the window, every character is typed with
# the Shift of the other hand, and the first two capitals are first typed with the left
# Shift. The result page must count exactly those two presses as errors.
#   lesson23_window_test.sh BUILD_DIR
# Exit status 77 (skipped) only when no X server can be started.
set -uo pipefail
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"

build=$(cd "$1" && pwd)
x_start 77

program_folder "$work/program"
# The first run's answers on the scripted machine write the configuration: a new file with
# the standard settings, Polish letters shown as plain letters.
if [ ! -e "$work/program/TAST.CFG" ]; then
  printf 'press Del\npress 2\n' >"$work/first-run.script"
  "$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
  [ -e "$work/program/TAST.CFG" ] || fail "the first run wrote no configuration"
fi

# Without the introduction (the menu test of tests/window passes it in the window), straight
# to the menu; then "Poziom II", its second item: the page of lesson 23.
start_program "$work/program" --no-intro
wait_for_menu
for k in Right Enter Down Enter; do
  press_chord "$k"
  sleep 0.2
done
sleep 0.5
read_rows 14 | grep -q "Lekcja 23" || fail "lesson 23 did not open: $(read_rows 14 15)"
press_chord Space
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
  if [ "$c" = pause ]; then sleep 0.25; else press_chord "$c"; sleep 0.03; fi
done
sleep 0.5

result=$(read_rows 17 18 19 22)
echo "$result"
grep -q "Koniec nauki" <<<"$result" || fail "no result page"
grep -q "ilosc znakow: 40" <<<"$result" || fail "wrong character count"
grep -q "ilosc bledow: 2" <<<"$result" || fail "the left Shift presses were not the only errors"
grep -q "ocena: mierna" <<<"$result" || fail "two errors must grade \"mierna\""
close_program
echo "PASS: lesson 23 in the window: right Shift counted right, left Shift counted as errors"
