#!/usr/bin/env bash
# What the tools read and write that is not a file of their own: the converter into an open
# standard output (a pipe, an appended log, a descriptor the shell opened), never replacing
# what it names, and saying why when standard output is closed or full; the replay tool's
# script, a regular file only, never waited on, and its folder never empty.
#   streams_test.sh TEXT_TOOL REPLAY_TOOL LESSON_FILE
set -uo pipefail
text=$1
replay=$2
lesson=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
"$text" --to-utf8 "$lesson" -o "$work/expected.txt" || { echo "FAIL: the plain conversion"; exit 1; }

# Into a pipe, by every name of standard output.
for output in - /dev/stdout /dev/fd/1 /proc/self/fd/1; do
  "$text" --to-utf8 "$lesson" -o "$output" 2>"$work/err" | cat >"$work/piped"
  code=${PIPESTATUS[0]}
  [ "$code" = 0 ] && cmp -s "$work/piped" "$work/expected.txt" || fail "-o $output into a pipe: exit $code: $(cat "$work/err")"
done

# Onto a log opened for appending: the earlier lines stay, and the log is the same file.
for output in /dev/stdout - ""; do
  printf 'earlier line\n' >"$work/log.txt"
  inode=$(stat -c %i "$work/log.txt")
  if [ -n "$output" ]; then
    "$text" --to-utf8 "$lesson" -o "$output" >>"$work/log.txt" 2>"$work/err"
  else
    "$text" --to-utf8 "$lesson" >>"$work/log.txt" 2>"$work/err"
  fi
  code=$?
  { printf 'earlier line\n'; cat "$work/expected.txt"; } >"$work/appended"
  [ "$code" = 0 ] && cmp -s "$work/log.txt" "$work/appended" && [ "$(stat -c %i "$work/log.txt")" = "$inode" ] ||
    fail "-o '$output' >> log.txt: exit $code, $(head -c 40 "$work/log.txt" | head -1): $(cat "$work/err")"
done
printf 'earlier line\n' >"$work/log3.txt"
"$text" --to-utf8 "$lesson" -o /dev/fd/3 3>>"$work/log3.txt" >/dev/null 2>"$work/err"
{ printf 'earlier line\n'; cat "$work/expected.txt"; } | cmp -s - "$work/log3.txt" || fail "-o /dev/fd/3 3>> log: $(cat "$work/err")"

# A closed or full standard output: a message with the reason and exit 3.
for output in "" /dev/stdout; do
  for target in closed full; do
    args=(--to-utf8 "$lesson")
    [ -z "$output" ] || args+=(-o "$output")
    if [ $target = closed ]; then
      "$text" "${args[@]}" >&- 2>"$work/err"
    else
      "$text" "${args[@]}" >/dev/full 2>"$work/err"
    fi
    code=$?
    reason="Bad file descriptor"
    [ $target = full ] && reason="No space left on device"
    [ "$code" = 3 ] && grep -q "cannot write: $reason" "$work/err" ||
      fail "-o '$output' onto a $target standard output: exit $code, \"$(cat "$work/err")\""
  done
done

# The replay tool's script: anything but a regular file is refused at once, with exit 2.
mkdir "$work/dir" "$work/folder"
mkfifo "$work/fifo"
for script in /dev/zero "$work/fifo" "$work/folder" "$work/missing"; do
  timeout 10 "$replay" --no-intro "$work/dir" "$script" >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" = 2 ] && grep -q "^$script: cannot read the script: " "$work/err" && [ ! -s "$work/out" ] ||
    fail "the script $script: exit $code, \"$(cat "$work/err")\""
done
printf 'press Esc\n' >"$work/script"
"$replay" --no-intro "" "$work/script" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 2 ] && grep -q "^usage: tastopisarz-replay" "$work/err" && [ ! -s "$work/out" ] ||
  fail "an empty DIR: exit $code, \"$(cat "$work/err")\""

[ $failed -eq 0 ] && echo "PASS: the converter into an open standard output, the replay tool's hostile scripts"
exit $failed
