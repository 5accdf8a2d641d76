#!/usr/bin/env bash
# Two users on one machine: the learner (ala) runs the program in folders where another user
# (ola) could plant links and files. Needs root, which makes the two throw-away users with
# useradd and removes them at the end (exit 77, skipped, otherwise).
#   two_users_test.sh BUILD_DIR
# The cases:
#   a shared lab folder ola owns and anyone may write (0777), with TAST.CFG planted as a
#     link to ala's private file: the link is never followed, nothing is written, the file
#     stays as it was;
#   ala's per-user folder made first by ola with mode 0777: the program refuses it with a
#     message before anything is written;
#   a sticky folder of root's (as /tmp), TAST.BAK planted by ola as a link to ala's
#     .bashrc: the recovery never writes through it and stops before TAST.CFG is touched;
#   root in ola's folder, TAST.BAK a link to a missing file of a root-only folder: nothing
#     is made there;
#   a teacher's class report (as root) over ala's folder, ala's folder with a tastopisarz.ini
#     that is ola's link, and the lab open to all: only ala's own file names her.
set -uo pipefail
build=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: the two-user cases make throw-away users, which needs root, useradd and setpriv"
  exit 77
fi
replay=$build/tastopisarz-replay
work=$(mktemp -d)
chmod 0755 "$work"
ala=tasto-ala-$$
ola=tasto-ola-$$
cleanup() {
  userdel "$ala" 2>/dev/null
  userdel "$ola" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for user in "$ala" "$ola"; do
  # Another useradd (a test beside this one) may hold the password file's lock for a moment.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    useradd --no-create-home --home-dir "$work/home-$user" --shell /usr/sbin/nologin --user-group "$user" 2>"$work/useradd.err" && break
    [ $attempt = 10 ] && { echo "FAIL: useradd $user: $(cat "$work/useradd.err")"; exit 1; }
    sleep 0.5
  done
  mkdir "$work/home-$user"
  chown "$user:$user" "$work/home-$user"
  chmod 0700 "$work/home-$user"
done
as() {
  local user=$1
  shift
  setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups "$@"
}
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
lessons() { cp "$build"/TAST.L3? "$1/"; }
printf 'press Del\npress 2\n' >"$work/recovery.script"
ala_home=$work/home-$ala
printf 'secret of ala\n' >"$ala_home/private.txt"
printf 'alias ll=ls\n' >"$ala_home/.bashrc"
chown "$ala:$ala" "$ala_home/private.txt" "$ala_home/.bashrc"
chmod 0600 "$ala_home/private.txt"

# A lab folder of ola's that anyone may write, TAST.CFG a link of ola's to ala's file.
lab=$work/lab
mkdir "$lab"
lessons "$lab"
chown -R "$ola:$ola" "$lab"
chmod 0777 "$lab"
as "$ola" ln -s "$ala_home/private.txt" "$lab/TAST.CFG"
as "$ala" "$replay" --no-intro "$lab" "$work/recovery.script" >"$work/out" 2>&1
code=$?
[ "$code" -ne 0 ] && grep -q "Runtime error 5" "$work/out" || fail "the lab folder: exit $code: $(tail -3 "$work/out")"
[ "$(cat "$ala_home/private.txt")" = "secret of ala" ] || fail "ala's file was written through ola's link"
[ "$(stat -c %a "$ala_home/private.txt")" = 600 ] || fail "ala's file has mode $(stat -c %a "$ala_home/private.txt")"
[ ! -e "$lab/TAST.BAK" ] || fail "a TAST.BAK (a copy of ala's file) was made in the lab folder"

# Ala's per-user folder made first by ola, open to all.
data=$work/data
mkdir -p "$data/tastopisarz"
chmod 0755 "$data"
chown "$ola:$ola" "$data/tastopisarz"
chmod 0777 "$data/tastopisarz"
if [ -x "$build/tastopisarz" ]; then
  as "$ala" env -i HOME="$ala_home" XDG_DATA_HOME="$data" "$build/tastopisarz" --terminal </dev/null >"$work/out" 2>&1
  code=$?
  [ "$code" = 1 ] && grep -q "^tastopisarz: the folder $data/tastopisarz/ is not fit for the program's files (a folder of another user)" "$work/out" ||
    fail "ola's per-user folder for ala: exit $code: $(cat "$work/out")"
  [ -z "$(ls -A "$data/tastopisarz")" ] || fail "something was written into ola's folder: $(ls -A "$data/tastopisarz")"
fi

# A sticky folder of root's; ala's broken TAST.CFG there, TAST.BAK planted by ola.
sticky=$work/sticky
mkdir "$sticky"
chmod 1777 "$sticky"
lessons "$sticky"
printf 'zepsute=1\r\n' >"$sticky/TAST.CFG"
chown "$ala:$ala" "$sticky/TAST.CFG"
as "$ola" ln -s "$ala_home/.bashrc" "$sticky/TAST.BAK"
as "$ala" "$replay" --no-intro "$sticky" "$work/recovery.script" >"$work/out" 2>&1
code=$?
[ "$(cat "$ala_home/.bashrc")" = "alias ll=ls" ] || fail "ala's .bashrc was written through ola's TAST.BAK"
[ "$(cat "$sticky/TAST.CFG")" = "$(printf 'zepsute=1\r')" ] || fail "TAST.CFG was replaced without its copy (exit $code)"
[ "$code" -ne 0 ] || fail "the recovery went on past a TAST.BAK it could not write"

# Root in ola's folder: TAST.BAK a link of ola's to a missing file in a folder of root's only.
theirs=$work/theirs
mkdir "$theirs" "$work/root-only"
chmod 0700 "$work/root-only"
lessons "$theirs"
printf 'zepsute=1\r\n' >"$theirs/TAST.CFG"
chown -R "$ola:$ola" "$theirs"
chmod 0755 "$theirs"
as "$ola" ln -s "$work/root-only/made-by-root" "$theirs/TAST.BAK"
"$replay" --no-intro "$theirs" "$work/recovery.script" >"$work/out" 2>&1
code=$?
[ ! -e "$work/root-only/made-by-root" ] || fail "root made a file through ola's link"
[ "$code" -ne 0 ] && grep -q "Runtime error 5" "$work/out" || fail "root in ola's folder: exit $code: $(tail -3 "$work/out")"
[ "$(cat "$theirs/TAST.CFG")" = "$(printf 'zepsute=1\r')" ] || fail "root replaced ola's TAST.CFG"

# The class report names a learner by the preferences of her own folder only.
postepy=$build/tastopisarz-postepy
if [ -x "$postepy" ]; then
  mine=$work/ala-own
  planted=$work/ala-planted
  mkdir "$mine" "$planted"
  printf 'name = Ala Nowak\n' >"$mine/tastopisarz.ini"
  printf 'name = Ala Podrobiona\n' >"$work/home-$ola/fake.ini"
  chown "$ola:$ola" "$work/home-$ola/fake.ini"
  chmod 0755 "$work/home-$ola"
  ln -s "$work/home-$ola/fake.ini" "$planted/tastopisarz.ini"
  chown -h "$ola:$ola" "$planted/tastopisarz.ini"
  printf 'name = Ala z pracowni\n' >"$lab/tastopisarz.ini"
  chown -R "$ala:$ala" "$mine" "$planted"
  chmod 0755 "$mine" "$planted"
  "$postepy" --klasa "$mine" "$planted" "$lab" --csv >"$work/out" 2>"$work/err"
  names=$(cut -d, -f1 "$work/out" | tail -n +2 | tr '\n' '|')
  [ "$names" = "Ala Nowak|ala-planted|lab|" ] || fail "the class report's names: $names ($(cat "$work/err"))"
fi

[ $failed -eq 0 ] && echo "PASS: no link of another user followed, no folder of another user or open to all written"
exit $failed
