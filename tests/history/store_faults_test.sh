#!/usr/bin/env bash
# A lesson whose history cannot be written goes on as if nothing were wrong: the replay tool
# runs the same lesson script in a folder whose store is read-only (an unprivileged user,
# through setpriv), on a full disk (a small tmpfs in a mount namespace of its own) and
# damaged; each time the screen and the exit code are those of a run with a good store, the
# failure is said once on standard error, and a damaged store is moved aside for a new one.
# Then a teacher (another user) reads the good store with tastopisarz-postepy --klasa in a
# folder they may not write to, and sees its run. Needs root for the user switch and the
# mount (exit 77, skipped, where neither can be had).
#   store_faults_test.sh REPLAY_TOOL SCRIPT LESSON_FILES_DIR PROGRESS_TOOL
set -uo pipefail
replay=$1
script=$2
files=$3
progress=$4
if [ "$(id -u)" -ne 0 ] || ! unshare --mount --fork true 2>/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, a mount namespace and setpriv"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
chmod 0755 "$work"
fail() {
  echo "FAIL: $*"
  exit 1
}
# The lesson files and a TAST.CFG of the standard settings, made by a first start.
mkdir "$work/setup"
cp "$files"/TAST.L3? "$work/setup/"
printf 'press Del Enter\npress Esc Enter\n' >"$work/setup.script"
"$replay" --no-intro "$work/setup" "$work/setup.script" >/dev/null 2>&1
[ -f "$work/setup/TAST.CFG" ] || fail "no TAST.CFG made"
rm -f "$work/setup/historia.sqlite"*
fresh() {  # a program folder with the lesson files and TAST.CFG
  rm -rf "$1"
  mkdir -p "$1"
  cp "$work/setup"/TAST.* "$1/"
}
run() {  # run FOLDER NAME [PREFIX...]: the replay's screen in NAME.out, its messages in NAME.err
  local folder=$1 name=$2
  shift 2
  "$@" "$replay" --seed 1 --no-intro "$folder" "$script" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >>"$work/$name.out"
}
said_once() {  # said_once NAME TEXT
  [ "$(grep -c "historia.sqlite" "$work/$1.err")" = 1 ] && [ "$(wc -l <"$work/$1.err")" = 1 ] || fail "$1: not said once: $(cat "$work/$1.err")"
  grep -q "$2" "$work/$1.err" || fail "$1: the message does not say \"$2\": $(cat "$work/$1.err")"
}
same_as_good() {
  cmp -s "$work/good.out" "$work/$1.out" || fail "$1: the lesson went otherwise: $(diff "$work/good.out" "$work/$1.out" | head)"
}

fresh "$work/good"
run "$work/good" good
[ -s "$work/good.err" ] && fail "a good store said: $(cat "$work/good.err")"
[ "$(tail -1 "$work/good.out")" = 0 ] || fail "the good run ended with $(tail -1 "$work/good.out")"

# Read-only: the folder and the store belong to root; the lesson runs as nobody.
fresh "$work/readonly"
cp "$work/good/historia.sqlite" "$work/readonly/"
chmod -R a+rX "$work/readonly"
run "$work/readonly" readonly setpriv --reuid=65534 --regid=65534 --clear-groups
same_as_good readonly
said_once readonly "read-only"

# A full disk.
mkdir "$work/full"
unshare --mount --fork sh -c "
  mount -t tmpfs -o size=1m tmpfs '$work/full' || exit 2
  cp '$work/setup'/TAST.* '$work/full/'
  dd if=/dev/zero of='$work/full/filler' bs=4k status=none 2>/dev/null
  '$replay' --seed 1 --no-intro '$work/full' '$script' >'$work/full.out' 2>'$work/full.err'
  echo \$? >>'$work/full.out'
" || fail "the tmpfs could not be made"
same_as_good full
said_once full "no space left"

# Damaged: moved aside, a new store begun with the run.
fresh "$work/damaged"
head -c 8192 /dev/urandom >"$work/damaged/historia.sqlite"
run "$work/damaged" damaged
same_as_good damaged
said_once damaged "was damaged"
aside=$(ls "$work/damaged" | grep '^historia\.sqlite\.uszkodzony-[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]$')
[ -n "$aside" ] || fail "the damaged store was not moved aside: $(ls "$work/damaged")"
[ "$(sqlite3 "$work/damaged/historia.sqlite" 'select count(*) from runs')" = 1 ] || fail "the new store lacks the run"
# Another user's folder, read only: the class report reads it all the same, without a word.
chmod -R a+rX "$work/good"
setpriv --reuid=65534 --regid=65534 --clear-groups "$progress" --klasa "$work/good" --csv \
  >"$work/class.csv" 2>"$work/class.err" || fail "the class report failed: $(cat "$work/class.err")"
[ -s "$work/class.err" ] && fail "the class report said: $(cat "$work/class.err")"
grep -q '^good,1,' "$work/class.csv" || fail "the class report lacks the run: $(cat "$work/class.csv")"
[ -z "$(ls "$work/good" | grep -v '^TAST\.\|^historia\.sqlite$')" ] || fail "the report left files: $(ls "$work/good")"
echo "PASS: a read-only, full or damaged store leaves the lesson as it was and is said once; another user reads it"
