#!/usr/bin/env bash
# The programs of the build folder speak Polish under LANG=pl_PL.UTF-8 and English under C:
# each one's --help, a sample of their messages (CLI11's usage errors, the file layer's
# reasons, the converter's, the history's notes, the class server's), and the Polish manual
# pages, read with man -l. pl_PL.UTF-8 is made here with localedef into a folder of its own
# (LOCPATH), so that no root is needed.
#   messages_test.sh BUILD_DIR PROGRAM...
set -uo pipefail
build=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
has() { for p in "$@"; do [ -x "$build/$p" ] || return 1; done; }

mkdir "$work/locale"
localedef -i pl_PL -f UTF-8 "$work/locale/pl_PL.UTF-8" 2>/dev/null || { echo "localedef cannot make pl_PL.UTF-8: skipped"; exit 77; }
# Under LOCPATH the C library's newlocale, which libp11-kit (through the server's libpq) calls
# as it loads, leaks its path list: not the programs' leak, so a sanitizer's build is told. The
# report names argz_add_sep, or __argz_add_sep where the C library's debug symbols are
# installed: the pattern is the part both share.
printf 'leak:argz_add_sep\nleak:libp11-kit\n' >"$work/leaks.supp"
polish() {
  env LOCPATH="$work/locale" LANG=pl_PL.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp" "$@"
}
english() { env LANG=C LC_ALL= LC_MESSAGES= LANGUAGE= "$@"; }

# expect PATTERN_PL PATTERN_C PROGRAM ARGS...: what the program says (stdout and stderr)
# holds the Polish pattern under the Polish locale and the English one under C.
expect() {
  local pl=$1 c=$2
  shift 2
  local said
  said=$(polish "$build/$@" 2>&1 </dev/null)
  grep -q -- "$pl" <<<"$said" || fail "under pl_PL.UTF-8, $* says: $said"
  said=$(english "$build/$@" 2>&1 </dev/null)
  grep -q -- "$c" <<<"$said" || fail "under C, $* says: $said"
}

for program in "$@"; do
  expect "^Użycie: $program" "^Usage: $program" "$program" --help
  expect "^użycie: $program" "^usage: $program" "$program" --no-such-option
done

# CLI11's own errors, in our words.
has tastopisarz-replay && expect "^tastopisarz-replay: --seed wymaga wartości$" \
  "^tastopisarz-replay: --seed needs a value$" tastopisarz-replay d s --seed
has tastopisarz && expect "^tastopisarz: --no-intro nie przyjmuje wartości$" \
  "^tastopisarz: --no-intro takes no value$" tastopisarz --no-intro=yes
has tastopisarz-serwer && expect "^tastopisarz-serwer: brak argumentu NAME$" \
  "^tastopisarz-serwer: NAME is missing$" tastopisarz-serwer dodaj-nauczyciela

# The terminal edition refused, from a copy of the program in a folder of its own.
if has tastopisarz; then
  mkdir "$work/program"
  cp -r "$build/tastopisarz" "$build"/TAST.L3? "$build/locale" "$work/program/"
  said=$(polish "$work/program/tastopisarz" --no-intro --terminal 2>&1 </dev/null)
  [ "$said" = "tastopisarz: standardowe wejście nie jest terminalem" ] || fail "--terminal without a terminal under pl_PL.UTF-8: $said"
  said=$(english "$work/program/tastopisarz" --no-intro --terminal 2>&1 </dev/null)
  [ "$said" = "tastopisarz: standard input is not a terminal" ] || fail "--terminal without a terminal under C: $said"
fi

# The file layer's reasons and the converter's own.
printf 'ala\tma kota\n' >"$work/tab.txt"
expect ": nie można odczytać: nie ma takiego pliku ani folderu$" ": cannot read: No such file or directory$" \
  tastopisarz-text --to-utf8 "$work/none"
expect "tab.txt:1:4: U+0009 nie jest znakiem, który pisze klawisz kursu$" \
  "tab.txt:1:4: U+0009 is not a character that a key of the course types$" tastopisarz-text --from-utf8 "$work/tab.txt"
said=$(polish "$build/tastopisarz-text" --to-utf8 "$build/TAST.L34" 2>&1 >/dev/full)
[ "$said" = "standardowe wyjście: nie można zapisać: brak miejsca na dysku" ] || fail "a full standard output under pl_PL.UTF-8: $said"
said=$(english "$build/tastopisarz-text" --to-utf8 "$build/TAST.L34" 2>&1 >/dev/full)
[ "$said" = "standard output: cannot write: No space left on device" ] || fail "a full standard output under C: $said"

# The replay script's errors; the history's note on a damaged store, once a lesson's run ends.
printf 'press Down\nhop\n' >"$work/bad.script"
has tastopisarz-replay && expect "bad.script:2: nieznane polecenie „hop”$" "bad.script:2: unknown command 'hop'$" \
  tastopisarz-replay "$work" "$work/bad.script"
if has tastopisarz-replay; then
  # The lesson files and the standard settings' TAST.CFG, made by a first start.
  mkdir "$work/setup"
  cp "$build"/TAST.L3? "$work/setup/"
  printf 'press Del Enter\npress Esc Enter\n' >"$work/setup.script"
  "$build/tastopisarz-replay" --no-intro "$work/setup" "$work/setup.script" >/dev/null 2>&1
  for language in polish english; do
    mkdir "$work/$language"
    cp "$work/setup"/TAST.* "$work/$language/"
    head -c 8192 /dev/zero | tr '\0' x >"$work/$language/historia.sqlite"
    $language "$build/tastopisarz-replay" --seed 1 --no-intro "$work/$language" \
      "$(dirname "$0")/../data/replay/history_lesson.script" >/dev/null 2>"$work/$language.err"
  done
  grep -q "^tastopisarz: historia .*/polish/historia.sqlite była uszkodzona (.*): przeniesiona do .*, zaczęta nowa$" \
    "$work/polish.err" || fail "the damaged store's note under pl_PL.UTF-8: $(cat "$work/polish.err")"
  grep -q "^tastopisarz: the history .*/english/historia.sqlite was damaged (.*): moved to .*, a new one begun$" \
    "$work/english.err" || fail "the damaged store's note under C: $(cat "$work/english.err")"
fi

# The history tool and the class server.
has tastopisarz-postepy && expect "^tastopisarz-postepy: .*/none/historia.sqlite: nie ma takiego pliku$" \
  "^tastopisarz-postepy: .*/none/historia.sqlite: no such file$" tastopisarz-postepy --klasa "$work/none" --csv
if has tastopisarz-serwer; then
  expect "^tastopisarz-serwer: --listen: oczekiwano ADRES:PORT, a jest 8080$" \
    "^tastopisarz-serwer: --listen: not ADDR:PORT: 8080$" tastopisarz-serwer --data "$work/server" --listen 8080
  expect "^Polecenia:$" "^Subcommands:$" tastopisarz-serwer --help
fi

# The Polish manual pages.
if command -v man >/dev/null; then
  for page in "$build"/dist/man/pl/*.[0-9]; do
    text=$(polish env MANWIDTH=80 man -l "$page" 2>&1)
    grep -q "^NAZWA" <<<"$text" && grep -q "^SKŁADNIA" <<<"$text" && grep -q "^OPIS" <<<"$text" ||
      fail "man -l $page under pl_PL.UTF-8: $(head -5 <<<"$text")"
    english=$(english env MANWIDTH=80 man -l "$build/dist/man/$(basename "$page")" 2>&1)
    grep -q "^NAME" <<<"$english" || fail "man -l of the English $(basename "$page"): $(head -5 <<<"$english")"
  done
fi

[ $failed -eq 0 ] && echo "PASS: Polish under pl_PL.UTF-8, English under C"
exit $failed
