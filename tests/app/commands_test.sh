#!/usr/bin/env bash
# The three programs as a user runs them: --help and --version on stdout with exit 0, an
# unknown option on stderr with exit 2 and nothing on stdout.
#   commands_test.sh BUILD_DIR VERSION PROGRAM...
set -uo pipefail
build=$1
version=$2
shift 2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for program in "$@"; do
  "$build/$program" --help >"$out" 2>"$err"; code=$?
  [ $code -eq 0 ] && grep -q "^Usage: $program" "$out" && [ ! -s "$err" ] || fail "$program --help (exit $code)"
  "$build/$program" --version >"$out" 2>"$err"; code=$?
  [ $code -eq 0 ] && [ "$(cat "$out")" = "$program $version" ] || fail "$program --version: $(cat "$out") (exit $code)"
  "$build/$program" --no-such-option >"$out" 2>"$err"; code=$?
  [ $code -eq 2 ] && [ ! -s "$out" ] && grep -q "^usage: $program" "$err" || fail "$program --no-such-option (exit $code)"
done
[ $failed -eq 0 ] && echo "PASS: --help, --version and a usage error of every program"
exit $failed
