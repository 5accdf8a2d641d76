#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time (seconds, first
# argument or TASTO_FUZZ_SECONDS, default 30), starting from the test folder's files. A
# crash, a hang (a run over 10 s) or a sanitizer report fails the script and leaves the
# input that caused it, and the fuzzer's log, in build-fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${TASTO_FUZZ_SECONDS:-30}}"
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASTO_FUZZ=ON -DTASTO_WINDOW=OFF \
  -DTASTO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target tasto-fuzz-config_reader tasto-fuzz-lesson_files \
  tasto-fuzz-kitty_input
out=build-fuzz/fuzz
for fuzzer in config_reader lesson_files kitty_input; do
  corpus="$out/corpus-$fuzzer"
  mkdir -p "$corpus"
  case "$fuzzer" in
    config_reader) cp tests/data/program/TAST.CFG "$corpus/" ;;
    lesson_files)
      for f in tests/data/program/TAST.L3?; do
        # The first byte tells the target the kind of file: odd for the paragraph file.
        { if [[ "$f" == *L35 ]]; then printf '\001'; else printf '\000'; fi; cat "$f"; } \
          > "$corpus/$(basename "$f")"
      done ;;
    kitty_input)
      # What kitty sends: keys of both sides with their events, answers, a paste.
      printf '\007\033[57447;2u\033[97:65;2u\033[97:65;2:3u\033[57447;1:3u\033[1;1:2B' >"$corpus/keys"
      printf '\003\033[?1004;2$y\033[?15u\033[?62;22c\033[I\033[200~\033[98u\033[201~\033[O' >"$corpus/answers"
      printf '\011\033[122::121u\033[246:214:59;2u\033[15;1:3~\033[57453u\033]0;t\007\033P$q\033\\' \
        >"$corpus/layouts"
      # The start's answers with the terminal's name (XTVERSION), cut inside the name.
      printf '\015\033P>|kitty(0.26.5)\033\\\033[?15u\033P>|WezTerm 20230712\033\\\033[?62;22c' \
        >"$corpus/names" ;;
  esac
  echo "fuzzing $fuzzer for $seconds s"
  log="$out/$fuzzer.log"
  rc=0
  (cd "$out" && "./tasto-fuzz-$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
     -print_final_stats=1 "corpus-$fuzzer") >"$log" 2>&1 || rc=$?
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY)|DONE" "$log" || true
  # A crash, a hang or a sanitizer report ends libFuzzer with a non-zero code and leaves the
  # input as crash-*, timeout-* or leak-* in $out.
  if [ "$rc" -ne 0 ]; then
    echo "fuzzing $fuzzer found a fault (exit $rc); see $log" >&2
    exit 1
  fi
done
