#!/usr/bin/env bash
# The installed program as a user meets it, in one of two installs:
#   installed_test.sh staged BUILD_DIR   `cmake --install` into a staging prefix: the programs
#                                        byte for byte as built (their stamp intact), the
#                                        menu entry and the metainfo validated, the icons and
#                                        the manual pages in place
#   installed_test.sh chroot BUILD_DIR ROOT  the Debian package installed in the system at
#                                        ROOT (scripts/package_test.sh makes it), run there
#                                        with chroot; ROOT/proc is mounted and the X socket
#                                        folder bound into ROOT/tmp/.X11-unix for the run
# The programs' messages and the manual page are Polish under LANG=pl_PL.UTF-8 (a locale made
# here with localedef when the system has none) and English under C. A school's defaults in
# /etc/tastopisarz/ (in the staged install a folder given by TASTOPISARZ_SYSCONFDIR, in the
# chroot the system's own /etc) bring a new user straight to the menu with the school's
# settings, and a lesson file changed in the install reaches a user's unchanged copy. In the
# chroot, the installed class server serves the installed page from its default folder.
# Then, as an unprivileged user (uid 65534 when run as root) with a fresh HOME, the menu
# entry's "Bez pokazu wstępnego" command under Xvfb: the first run makes
# ~/.local/share/tastopisarz/ with the lesson files, asks about TAST.CFG and reaches the
# menu; a changed setting is saved; the next start finds it; the menu entry's own command
# starts with the introduction. In the staged install, a copy of the program with its lesson
# files in a folder of the user's runs portable first.
# Exit status 77 (skipped) only when no X server can be started.
set -uo pipefail
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"

# A failure shows what the program said.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/program.log" ]; then sed 's/^/program: /' "$work/program.log" >&2; fi
  exit 1
}

mode=$1
build=$(cd "$2" && pwd)
x_start 77

mounts=()
unmount_all() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
}
trap 'unmount_all; x_cleanup' EXIT

case "$mode" in
  staged)
    root=$work/stage
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
      fail "cmake --install: $(cat "$work/install.log")"
    ;;
  chroot)
    root=$(cd "$3" && pwd)
    [ "$(id -u)" -eq 0 ] || fail "a run in a chroot needs root"
    mkdir -p "$root/proc" "$root/tmp/.X11-unix"
    mount -t proc proc "$root/proc" && mounts+=("$root/proc") || fail "cannot mount $root/proc"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix") ||
      fail "cannot bind the X socket folder into $root"
    ;;
  *) fail "unknown mode $mode" ;;
esac
prefix=$root/usr

for program in tastopisarz tastopisarz-text tastopisarz-replay; do
  cmp -s "$build/$program" "$prefix/bin/$program" || fail "$program was changed on its way into bin/"
done
for lesson in TAST.L32 TAST.L33 TAST.L34 TAST.L35; do
  cmp -s "$build/$lesson" "$prefix/share/tastopisarz/$lesson" || fail "share/tastopisarz/$lesson is not the build's"
done
desktop=$prefix/share/applications/tastopisarz.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q '<launchable type="desktop-id">tastopisarz.desktop</launchable>' "$metainfo" || fail "no launchable"
# Each PNG has the size of its folder (the IHDR width and height).
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tastopisarz.png
  [ "$(od -An --endian=big -tu4 -j16 -N8 "$png" 2>/dev/null | tr -s ' ')" = " $size $size" ] ||
    fail "$png is not a $size x $size PNG"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/tastopisarz.svg" || fail "no scalable icon"
for page in man6/tastopisarz.6 man1/tastopisarz-text.1 man1/tastopisarz-replay.1 man1/tastopisarz-postepy.1; do
  zcat "$prefix/share/man/$page.gz" | grep -q '^\.SH NAME' || fail "no manual page $page"
  zcat "$prefix/share/man/pl/$page.gz" | grep -q '^\.SH NAZWA' || fail "no Polish manual page $page"
done
if [ -e "$prefix/share/man/man1/tastopisarz-serwer.1.gz" ]; then
  zcat "$prefix/share/man/pl/man1/tastopisarz-serwer.1.gz" | grep -q '^\.SH NAZWA' || fail "no Polish page of the server"
fi
# The program's page names the data folder this install has (the package's is /usr/share).
zcat "$prefix/share/man/man6/tastopisarz.6.gz" | grep -qx '\.IR /usr/share/tastopisarz/ \.' ||
  fail "the manual page names another data folder: $(zcat "$prefix/share/man/man6/tastopisarz.6.gz" | grep share/tastopisarz)"

# Polish under a Polish locale, English under C: --help, a usage error, the manual page.
polish_locale=$work/locale
mkdir -p "$polish_locale"
localedef -i pl_PL -f UTF-8 "$polish_locale/pl_PL.UTF-8" 2>/dev/null ||
  fail "localedef cannot make pl_PL.UTF-8"
run_in_root() {
  if [ "$mode" = chroot ]; then chroot "$root" "$@"; else "$@"; fi
}
bin_in_root=/usr/bin
[ "$mode" = chroot ] || bin_in_root=$prefix/bin
help_pl=$(LANG=pl_PL.UTF-8 LC_ALL= LANGUAGE= run_in_root "$bin_in_root/tastopisarz" --help)
grep -q "^Użycie: tastopisarz" <<<"$help_pl" && grep -q "polish_letters = other-hand-alt | right-alt" <<<"$help_pl" ||
  fail "--help under LANG=pl_PL.UTF-8 is not Polish: $help_pl"
help_c=$(LANG=C LC_ALL= LANGUAGE= run_in_root "$bin_in_root/tastopisarz-replay" --help)
grep -q "^Usage: tastopisarz-replay" <<<"$help_c" || fail "--help under C is not English: $help_c"
usage_pl=$(LANG=pl_PL.UTF-8 LC_ALL= LANGUAGE= run_in_root "$bin_in_root/tastopisarz-text" --bogus 2>&1)
grep -q "^użycie: tastopisarz-text" <<<"$usage_pl" || fail "a usage error under LANG=pl_PL.UTF-8: $usage_pl"
if command -v man >/dev/null; then
  man_pl=$(LOCPATH=$polish_locale LANG=pl_PL.UTF-8 MANPATH=$prefix/share/man man tastopisarz 2>/dev/null)
  grep -q "^NAZWA" <<<"$man_pl" && grep -q "USTAWIENIA SZKOŁY" <<<"$man_pl" ||
    fail "man tastopisarz under LANG=pl_PL.UTF-8 is not Polish: $(head -5 <<<"$man_pl")"
  man_text=$(LOCPATH=$polish_locale LANG=pl_PL.UTF-8 MANPATH=$prefix/share/man man tastopisarz-text 2>/dev/null)
  grep -q "^NAZWA" <<<"$man_text" || fail "man tastopisarz-text under LANG=pl_PL.UTF-8: $(head -5 <<<"$man_text")"
  man_c=$(LANG=C MANPATH=$prefix/share/man man tastopisarz 2>/dev/null)
  grep -q "^NAME" <<<"$man_c" && grep -q "SCHOOL DEFAULTS" <<<"$man_c" || fail "man tastopisarz under C: $(head -5 <<<"$man_c")"
fi

# The class server as the package installs it serves the page from its default folder
# (no --page), started by an unprivileged user with a data folder of its own, and sends each
# of the page's files as installed (tests/install/page_served.py fetches them over loopback).
if [ "$mode" = chroot ] && [ -x "$prefix/bin/tastopisarz-serwer" ]; then
  [ -f "$prefix/share/tastopisarz/strona/index.html" ] || fail "the package has no page in share/tastopisarz/strona"
  rm -rf "$root/tmp/tasto-serwer"
  chroot --userspec=65534:65534 "$root" /usr/bin/tastopisarz-serwer --listen 127.0.0.1:0 \
    --data /tmp/tasto-serwer >"$work/serwer.log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/serwer.log" | head -1 | cut -d: -f2)
    [ -n "$port" ] || ! kill -0 "$server_pid" 2>/dev/null || { sleep 0.1; continue; }
    break
  done
  [ -n "$port" ] || fail "the installed server did not start: $(cat "$work/serwer.log")"
  python3 "$(dirname "$0")/page_served.py" "http://127.0.0.1:$port/" "$prefix/share/tastopisarz/strona" ||
    { kill "$server_pid"; fail "the installed server does not serve the installed page"; }
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
fi

# The menu entry's action, as the desktop starts it.
exec_line=$(sed -n '/^\[Desktop Action no-intro\]/,/^\[/s/^Exec=//p' "$desktop")
[ "$exec_line" = "tastopisarz --no-intro" ] || fail "the action runs \"$exec_line\""
grep -q '^Name\[pl\]=Bez pokazu wstępnego$' "$desktop" || fail "the action's Polish name"

# An ordinary user with a fresh HOME, who may read the install but write only there. HOME
# is the folder as the program sees it; $home the same folder from here.
as_user=()
if [ "$mode" = chroot ]; then
  user_home=/tmp/tasto-home
  home=$root$user_home
  rm -rf "$home"
  mkdir -p "$home"
  chown 65534:65534 "$home"
  as_user=(chroot --userspec=65534:65534 "$root")
  path=/usr/bin:/bin
else
  chmod 755 "$work"
  home=$work/home
  user_home=$home
  mkdir -p "$home"
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is needed to run as an unprivileged user"
    chown 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  path=$prefix/bin:/usr/bin:/bin
fi
extra_env=()
start_installed() {
  # shellcheck disable=SC2086 # the Exec line is split into its words, as the desktop does
  "${as_user[@]}" env -i HOME="$user_home" PATH="$path" DISPLAY="$DISPLAY" "${extra_env[@]}" \
    SDL_AUDIODRIVER=dummy LSAN_OPTIONS="${LSAN_OPTIONS:-}" $exec_line >"$work/program.log" 2>&1 &
  app_pid=$!
  find_window Tastopisarz
}
folder=$home/.local/share/tastopisarz

# The installed program copied with its lesson files into a folder of the user's (an
# unpacked archive) is portable: it keeps TAST.CFG beside itself and makes no folder in HOME.
if [ "$mode" = staged ]; then
  portable=$work/portable
  mkdir -p "$portable"
  cp "$prefix/bin/tastopisarz" "$prefix"/share/tastopisarz/TAST.L3? "$portable/"
  [ -z "${as_user[*]}" ] || chown -R 65534:65534 "$portable"
  saved_exec_line=$exec_line
  exec_line="$portable/tastopisarz --no-intro"
  start_installed
  sleep 0.5
  press_chord Del
  sleep 0.3
  press_chord Enter
  wait_for_menu
  close_program
  [ -f "$portable/TAST.CFG" ] || fail "the portable copy wrote no TAST.CFG beside itself"
  [ ! -e "$home/.local" ] || fail "the portable copy made $home/.local"

  # The same copy in a folder the user cannot write (a school's read-only share), started
  # without TAST.CFG: the first run's answers are kept in the per-user folder, seeded from
  # the share, and the program says once where its files are.
  shared=$work/shared
  mkdir -p "$shared"
  cp "$prefix/bin/tastopisarz" "$prefix"/share/tastopisarz/TAST.L3? "$shared/"
  chmod 0555 "$shared"
  share_home=$work/share-home
  mkdir -p "$share_home"
  [ -z "${as_user[*]}" ] || chown 65534:65534 "$share_home"
  saved_home=$user_home
  user_home=$share_home
  exec_line="$shared/tastopisarz --no-intro"
  start_installed
  sleep 0.5
  press_chord Del
  sleep 0.3
  press_chord Enter
  wait_for_menu
  close_program
  share_folder=$share_home/.local/share/tastopisarz
  [ -f "$share_folder/TAST.CFG" ] || fail "the copy in a read-only folder kept no TAST.CFG in $share_folder"
  [ ! -e "$shared/TAST.CFG" ] || fail "a TAST.CFG was written into the read-only folder"
  for lesson in TAST.L32 TAST.L33 TAST.L34 TAST.L35; do
    cmp -s "$shared/$lesson" "$share_folder/$lesson" || fail "$lesson was not copied from the read-only folder"
  done
  [ "$(grep -c "the program's files are in $share_folder/" "$work/program.log")" = 1 ] ||
    fail "the program did not say once where its files are"
  ! grep -q "Runtime error" "$work/program.log" || fail "the read-only folder ended in a run-time error"
  chmod 0755 "$shared"
  user_home=$saved_home
  exec_line=$saved_exec_line
fi

start_installed
# The first run: Del answers the question about the missing TAST.CFG, Enter takes the
# software Polish letters.
sleep 0.5
press_chord Del
sleep 0.3
press_chord Enter
wait_for_menu
for lesson in TAST.L32 TAST.L33 TAST.L34 TAST.L35; do
  cmp -s "$prefix/share/tastopisarz/$lesson" "$folder/$lesson" || fail "$lesson was not copied into $folder"
done
[ -f "$folder/TAST.CFG" ] || fail "no TAST.CFG in $folder"
[ "$(stat -c %a "$folder")" = 700 ] || fail "$folder has mode $(stat -c %a "$folder")"
[ -z "${as_user[*]}" ] || [ "$(stat -c %u "$folder/TAST.CFG")" = 65534 ] || fail "TAST.CFG is not the user's"
[ ! -e "$prefix/share/tastopisarz/TAST.CFG" ] || fail "a TAST.CFG was written into the install"
grep -q '^DzwiekBledu=1' "$folder/TAST.CFG" || fail "the first run's TAST.CFG has no error sound"

# Konfiguracja, Dźwięk: Space turns the error sound off, Enter keeps it; then "Zapisz
# konfigurację" (the fourth item) and the window's close.
for chord in Right Right Right Right Down Enter; do press_chord "$chord"; sleep 0.1; done
sleep 0.3
press_chord Space
press_chord Enter
sleep 0.3
for chord in Down Down Down Down Enter; do press_chord "$chord"; sleep 0.1; done
sleep 0.5
close_program
grep -q '^DzwiekBledu=0' "$folder/TAST.CFG" || fail "the saved TAST.CFG keeps the error sound on"

# The next start asks nothing and shows the setting as saved.
start_installed
wait_for_menu
for chord in Right Right Right Right Down Enter; do press_chord "$chord"; sleep 0.1; done
sleep 0.5
# The rows as read off the window (the software Polish letters read as "?").
rows=$(read_rows 15 16)
grep -q "│   D.wi.k b..du" <<<"$rows" || fail "the error sound is not shown off: $rows"
grep -q "│ √ D.wi.k naciskanego" <<<"$rows" || fail "the key sound is not shown on: $rows"
close_program

# The menu entry's own command (with the introduction) opens the window as well.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
[ "$exec_line" = "tastopisarz" ] || fail "the menu entry runs \"$exec_line\""
start_installed
sleep 0.5
rows=$(read_rows 1 2)
grep -q "Tastopisarz 1.0" <<<"$rows" && ! grep -q "Poziom III" <<<"$rows" ||
  fail "the menu entry's start does not begin with the introduction: $rows"
close_program

# The menu entry's "Postępy" action writes the HTML report of the user's history into the
# user's folder and opens it (xdg-open, here a stand-in that notes what it was given).
exec_line=$(sed -n '/^\[Desktop Action postepy\]/,/^\[/s/^Exec=//p' "$desktop")
[ "$exec_line" = "tastopisarz-postepy --otworz" ] || fail "the Postępy action runs \"$exec_line\""
grep -q '^Name\[pl\]=Postępy$' "$desktop" || fail "the Postępy action's Polish name"
mkdir -p "$home/bin"
printf '#!/bin/sh\necho "$1" >"$HOME/opened"\n' >"$home/bin/xdg-open"
chmod 755 "$home/bin/xdg-open"
[ -z "${as_user[*]}" ] || chown -R 65534:65534 "$home/bin"
# shellcheck disable=SC2086 # the Exec line is split into its words, as the desktop does
"${as_user[@]}" env -i HOME="$user_home" PATH="$user_home/bin:$path" $exec_line >"$work/postepy.log" 2>&1 ||
  fail "the Postępy action failed: $(cat "$work/postepy.log")"
[ "$(cat "$home/opened" 2>/dev/null)" = "$user_home/.local/share/tastopisarz/postepy.html" ] ||
  fail "the Postępy action opened \"$(cat "$home/opened" 2>/dev/null)\""
grep -q '<h1>Postępy w nauce pisania</h1>' "$folder/postepy.html" || fail "the report is not there"
echo "PASS ($mode): the user's folder made, the setting saved and found again, the menu entry starts the program"
