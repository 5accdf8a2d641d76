#!/usr/bin/env bash
# Lesson 28 typed in the real window under Xvfb with the preferences file of a portable
# folder saying polish_letters = right-alt and intro = never: the program starts at the menu
# without an option, every Polish letter of the drill is typed with the right Alt (AltGr),
# and the first letter that the course types with the left Alt is first typed so. The result
# page must count exactly that press as an error.
#   lesson28_right_alt_window_test.sh BUILD_DIR
# Exit status 77 (skipped) only when no X server can be started.
set -uo pipefail
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"

build=$(cd "$1" && pwd)
x_start 77

program_folder "$work/program"
# The first run's answers on the scripted machine: a new file with the standard settings,
# Polish letters in the program's own font (lesson 28 needs them shown).
printf 'press Del\npress Enter\n' >"$work/first-run.script"
"$build/tastopisarz-replay" "$work/program" "$work/first-run.script" >/dev/null
[ -e "$work/program/TAST.CFG" ] || fail "the first run wrote no configuration"
printf '# typed as on the Polish programmer'"'"'s keyboard\npolish_letters = right-alt\nintro = never\n' \
  >"$work/program/tastopisarz.ini"

start_program "$work/program"
wait_for_menu
# "Poziom II", its seventh item: the page of lesson 28.
for k in Right Enter Down Down Down Down Down Down Enter; do
  press_chord "$k"
  sleep 0.2
done
sleep 0.5
read_rows 14 | grep -q "Lekcja 28" || fail "lesson 28 did not open: $(read_rows 14 15)"
press_chord Space
sleep 0.5

declare -A polish_key=([ą]=a [ć]=c [ę]=e [ł]=l [ń]=n [ó]=o [ś]=s [ź]=x [ż]=z)
drill=$(read_rows 17)
chords=()
wrong_alt=0
for ((i = 0; i < 40; i++)); do
  c=${drill:$((2 * i)):1}
  case "$c" in
    [a-z0-9\;\',./\[\]=-]) chords+=("$c") ;;
    [QWERTASDFGZXCVB]) chords+=("RShift+${c,,}") ;;
    [YUIOPHJKLNM]) chords+=("LShift+${c,,}") ;;
    [ąćęłńóśźż]) key=${polish_key[$c]}
      # The course's left Alt (ó ł ń) once: an error under the right-Alt rule.
      if [ $wrong_alt -eq 0 ] && [[ "$c" == [ółń] ]]; then chords+=("LAlt+$key" pause); wrong_alt=1; fi
      chords+=("RAlt+$key") ;;
    " ") chords+=(Space) ;;
    "←") chords+=(Backspace) ;;
    "◄") chords+=(Enter) ;;
    *) fail "cannot type \"$c\" of the drill \"$drill\"" ;;
  esac
done
[ $wrong_alt -eq 1 ] || fail "the drill has no letter of the course's left Alt: \"$drill\""
for c in "${chords[@]}"; do
  if [ "$c" = pause ]; then sleep 0.25; else press_chord "$c"; sleep 0.03; fi
done
sleep 0.5

result=$(read_rows 17 18 19 22)
echo "$result"
grep -q "Koniec nauki" <<<"$result" || fail "no result page"
grep -q "ilość znaków: 40" <<<"$result" || fail "wrong character count"
grep -q "ilość błędów: 1" <<<"$result" || fail "the left Alt press was not the only error"
close_program
echo "PASS: lesson 28 in the window under polish_letters = right-alt: AltGr right, the left Alt an error"
