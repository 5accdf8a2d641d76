#!/bin/sh
# Checks the words of the lesson material (data/*.txt) with hunspell's Polish dictionary.
# A word the dictionary does not know must be one of the deliberate ones (names of letters
# and keys, Old Polish), listed one a line in the second argument, and all of those together
# stay under 1 % of the words. Exit 77 (skipped) when hunspell or its Polish dictionary is
# missing.
set -eu
data=$1
deliberate=$2

command -v hunspell >/dev/null 2>&1 || { echo "hunspell is not installed: skipped"; exit 77; }
hunspell -i UTF-8 -d pl_PL -l </dev/null >/dev/null 2>&1 || { echo "no pl_PL dictionary: skipped"; exit 77; }

unknown=$(cat "$data"/*.txt | hunspell -i UTF-8 -d pl_PL -l)
words=$(cat "$data"/*.txt | wc -w)
unknown_count=$(printf '%s' "$unknown" | grep -c . || true)

status=0
stray=$(printf '%s\n' "$unknown" | grep . | sort -u | grep -vxF -f "$deliberate" || true)
if [ -n "$stray" ]; then
  echo "Words the Polish dictionary does not know (mend them, or add a deliberate one to $deliberate):"
  for word in $stray; do
    grep -nw -- "$word" "$data"/*.txt | head -3
  done
  status=1
fi
if [ $((unknown_count * 100)) -ge "$words" ]; then
  echo "$unknown_count of $words words are unknown to the dictionary: 1 % or more"
  status=1
fi
echo "$words words, $unknown_count unknown to the dictionary, all deliberate: $([ $status -eq 0 ] && echo yes || echo no)"
exit $status
