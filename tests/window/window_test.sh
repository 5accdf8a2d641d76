#!/usr/bin/env bash
# The real window under a virtual X server (Xvfb), driven by xdotool.
#   window_test.sh screen BUILD_DIR SCRIPT  the window program gets the script's keys; its
#                                            window must show the same picture as the shared
#                                            renderer's drawing of the scripted machine's
#                                            screen after the same keys, again after F11 and
#                                            resizes (scaled to fit, and scale 1); closing it then ends the program with
#                                            exit code 0
#   window_test.sh keys BUILD_DIR           left and right Shift, Alt and Ctrl arrive as their
#                                            own set-1 bytes; a held key repeats its make code
#   window_test.sh menu BUILD_DIR SCRIPT    past the introduction (Space until the menu bar
#                                            shows), then Down: the window must show the main
#                                            menu with "Poziom I" open as the renderer draws
#                                            SCRIPT's screen
#   window_test.sh stop BUILD_DIR           a broken lesson file: the window stays on its
#                                            message, its title says the program has ended
#                                            (UTF-8 _NET_WM_NAME, plain WM_NAME),
#                                            the message is on standard error; a key ends it
#                                            with exit code 1
#   window_test.sh nodisplay BUILD_DIR      without a display: one line and exit code 1, at
#                                            once
#   window_test.sh noproc BUILD_DIR         without /proc (a mount namespace of its own, as
#                                            root): the program does not trust argv[0] but
#                                            stops with a clear line and exit code 1
# Exit status 77 (skipped) only when no X server can be started (noproc: when no mount
# namespace can be made).
set -uo pipefail
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"

mode=$1
build=$(cd "$2" && pwd)

# TASTO_WINDOW_TEST_KEEP=DIR keeps the window dumps and the reference picture of a failure.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${TASTO_WINDOW_TEST_KEEP:-}" ]; then
    mkdir -p "$TASTO_WINDOW_TEST_KEEP" && cp "$work"/*.xwd "$work"/*.ppm "$TASTO_WINDOW_TEST_KEEP/" 2>/dev/null
  fi
  exit 1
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

# Compares the window dump NAME.xwd with the rendering of the script's screen, played in a
# fresh program folder of its own (the program writes its files there as it runs).
check_dump() {
  program_folder "$work/reference-$1"
  "$build/tests/tasto-screen-check" "$work/reference-$1" "$2" "$work/$1.xwd" "$work/$1.ppm"
}

screen_test() {
  local script=$1
  program_folder "$work/window"
  start_program "$work/window"
  play_script "$script"
  # Let the last key take effect and the window redraw.
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
  xwd -id "$window" -silent >"$work/shot.xwd" || fail "no window dump"
  check_dump shot "$script" || fail "the window does not show what the renderer draws"
  # Other window sizes: the picture as large as fits, centred on black; at 720 x 400 dot for
  # dot. F11 on the way belongs to the window (full screen, which needs a window manager to
  # happen) and must never reach the program, whose screen would then differ.
  x_key keydown F11
  x_key keyup F11
  x_key keydown F11
  x_key keyup F11
  local size
  for size in 1000x700 1366x768 720x400; do
    xdotool windowsize "$window" "${size%x*}" "${size#*x}"
    sleep 0.5
    xwd -id "$window" -silent >"$work/size-$size.xwd" || fail "no window dump"
    check_dump "size-$size" "$script" || fail "at $size the window does not show what the renderer draws"
  done
  close_program
  echo "PASS: the window shows the renderer's picture at scale 2, scaled to 1000 x 700 and 1366 x 768, and at scale 1; closing it exits with 0"
}

menu_test() {
  local script=$1
  program_folder "$work/window"
  start_program "$work/window"
  # A new program folder: Del creates TAST.CFG, Enter takes the software Polish font.
  sleep 0.5
  press_chord Del
  sleep 0.3
  press_chord Enter
  sleep 1.5
  pass_introduction
  press_chord Down
  sleep 0.5
  xwd -id "$window" -silent >"$work/menu.xwd" || fail "no window dump"
  check_dump menu "$script" || fail "the window's menu is not what the renderer draws"
  echo "PASS: the main menu with its first list open, as the renderer draws it"
}

keys_test() {
  SDL_AUDIODRIVER=dummy "$build/tests/tasto-key-probe" >"$work/bytes" 2>"$work/probe.log" &
  app_pid=$!
  find_window tasto-key-probe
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

# Waits up to 10 s for the program to end; sets $code.
wait_for_end() {
  timeout 10 tail --pid="$app_pid" -f /dev/null
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end: $(cat "$work/program.log")"
  wait "$app_pid"
  code=$?
  app_pid=""
}

stop_test() {
  program_folder "$work/window"
  printf 'ala\r\nma\r\n' >"$work/window/TAST.L32"
  local message="Blad w pliku TAST.L32 - za malo linii (3 to minimum)."
  SDL_AUDIODRIVER=dummy "$work/window/tastopisarz" >"$work/program.log" 2>&1 &
  app_pid=$!
  find_window "Tastopisarz – program zakończył działanie" "$app_pid"
  # The title in both properties a window manager may show: UTF-8 in _NET_WM_NAME, and a
  # plain one (ASCII, Latin-1's common part) in WM_NAME.
  local names
  names=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME WM_NAME)
  grep -qxF '_NET_WM_NAME(UTF8_STRING) = "Tastopisarz – program zakończył działanie"' <<<"$names" ||
    fail "the title's _NET_WM_NAME: $names"
  grep -qxF 'WM_NAME(STRING) = "Tastopisarz - program zakonczyl dzialanie"' <<<"$names" ||
    fail "the title's WM_NAME: $names"
  # Long past the moment the window used to close.
  sleep 1.5
  kill -0 "$app_pid" 2>/dev/null || fail "the window closed on its own: $(cat "$work/program.log")"
  read_rows 3 | grep -qF "$message" || fail "the window does not show the message: $(read_rows 1 2 3 4)"
  grep -qxF "tastopisarz: $message" "$work/program.log" || fail "standard error: $(cat "$work/program.log")"
  press_chord Space
  wait_for_end
  [ "$code" -eq 1 ] || fail "a broken lesson file ended the program with exit code $code"
  echo "PASS: the broken file's message stays on screen until a key; exit code 1"
}

nodisplay_test() {
  local started=$SECONDS out
  # Standard input is no terminal here, or the terminal edition would start instead. A
  # machine without sound and without XDG_RUNTIME_DIR: the libraries' complaints stay out of
  # sight, the program's one line with the next step is all.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR LANG=C.UTF-8 timeout 10 "$build/tastopisarz" 2>&1 </dev/null)
  code=$?
  [ "$code" -eq 1 ] || fail "without a display the program ended with $code: $out"
  grep -q "^tastopisarz: no display found.*--terminal" <<<"$out" || fail "without a display it says: $out"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "without a display it says more than one line: $out"
  [ $((SECONDS - started)) -le 5 ] || fail "without a display it took $((SECONDS - started)) s"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 10 "$build/tastopisarz" >"$work/offscreen.log" 2>&1 </dev/null
  code=$?
  [ "$code" -eq 1 ] || fail "on the off-screen driver the program ended with $code"
  grep -q "^tastopisarz: no display found" "$work/offscreen.log" || fail "off-screen: $(cat "$work/offscreen.log")"
  # What a Polish user sets: the same line in Polish.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG=pl_PL.UTF-8 timeout 10 "$build/tastopisarz" 2>&1 </dev/null)
  grep -q "^tastopisarz: brak ekranu graficznego" <<<"$out" || fail "under LANG=pl_PL.UTF-8 it says: $out"
  echo "PASS: without a display: one line and exit code 1"
}

noproc_test() {
  if [ "$(id -u)" -ne 0 ] || ! unshare --mount --fork true 2>/dev/null; then
    echo "SKIP: no mount namespace can be made here (needs root)"
    exit 77
  fi
  program_folder "$work/window"
  local out
  out=$(unshare --mount --fork sh -c "mount -t tmpfs none /proc && \
    exec env -u DISPLAY -u WAYLAND_DISPLAY '$work/window/tastopisarz'" 2>&1 </dev/null)
  code=$?
  [ "$code" -eq 1 ] || fail "without /proc the program ended with $code: $out"
  grep -q "^tastopisarz: cannot tell where the running program lies" <<<"$out" || fail "without /proc it says: $out"
  echo "PASS: without /proc: one clear line and exit code 1"
}

case "$mode" in
  screen) x_start 77 && screen_test "$3" ;;
  keys) x_start 77 && keys_test ;;
  menu) x_start 77 && menu_test "$3" ;;
  stop) x_start 77 && stop_test ;;
  nodisplay) nodisplay_test ;;
  noproc) noproc_test ;;
  *) fail "unknown mode $mode" ;;
esac
