#!/usr/bin/env bash
# Saves onto a full disk: a tiny tmpfs in a mount namespace of its own (needs root; exit 77,
# skipped, where none can be made). The converter's -o onto a file of the full disk must
# fail with the system's reason, keep the old file whole and leave no temporary behind; so
# must a rewrite in place (a folder closed to the user, unprivileged through setpriv).
#   full_disk_test.sh TEXT_TOOL
set -uo pipefail
tool=$1
if [ "$(id -u)" -ne 0 ] || ! unshare --mount --fork true 2>/dev/null; then
  echo "SKIP: no mount namespace can be made here (needs root)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"  # the unprivileged run reads the text from here
mkdir "$work/disk"
# A text larger than what the disk has left.
for _ in $(seq 2000); do echo "Ala ma kota, a kot ma Ale."; done >"$work/big.txt"
unshare --mount --fork sh -c "
  mount -t tmpfs -o size=64k tmpfs '$work/disk' || exit 2
  printf 'stara tresc\r\n' >'$work/disk/TAST.L32'
  chmod 0600 '$work/disk/TAST.L32'
  dd if=/dev/zero of='$work/disk/filler' bs=1k count=100 status=none 2>/dev/null
  '$tool' --from-utf8 '$work/big.txt' -o '$work/disk/TAST.L32' 2>'$work/err'
  echo \$? >'$work/code'
  cp '$work/disk/TAST.L32' '$work/kept'
  stat -c %a '$work/disk/TAST.L32' >'$work/mode'
  ls -A '$work/disk' >'$work/entries'
  if command -v setpriv >/dev/null; then
    chown 65534:65534 '$work/disk/TAST.L32'
    chmod 0555 '$work/disk'
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      '$tool' --from-utf8 '$work/big.txt' -o '$work/disk/TAST.L32' 2>'$work/err-in-place'
    echo \$? >'$work/code-in-place'
    cp '$work/disk/TAST.L32' '$work/kept-in-place'
  fi
" || { echo "FAIL: the tmpfs could not be made"; exit 1; }
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$(cat "$work/code")" = 3 ] || fail "exit code $(cat "$work/code"): $(cat "$work/err")"
grep -qx ".*/disk/TAST.L32: cannot write: No space left on device" "$work/err" || fail "message: $(cat "$work/err")"
[ "$(cat "$work/kept")" = "$(printf 'stara tresc\r\n')" ] || fail "the old file changed"
[ "$(cat "$work/mode")" = 600 ] || fail "the old file's mode is $(cat "$work/mode")"
[ "$(tr '\n' ' ' <"$work/entries")" = "TAST.L32 filler " ] || fail "left on the disk: $(cat "$work/entries")"
if [ -e "$work/code-in-place" ]; then
  [ "$(cat "$work/code-in-place")" = 3 ] || fail "in place: exit code $(cat "$work/code-in-place"): $(cat "$work/err-in-place")"
  grep -q "cannot write: No space left on device" "$work/err-in-place" || fail "in place: $(cat "$work/err-in-place")"
  [ "$(cat "$work/kept-in-place")" = "$(printf 'stara tresc\r\n')" ] || fail "the rewrite in place changed the old file"
fi
echo "PASS: a full disk keeps the old file, says why, and leaves no temporary"
