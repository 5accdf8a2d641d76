#!/bin/sh
# Checks the words of every lesson page (topics and explanations, as the golden screen
# lesson_pages.txt holds them; the catalogue test keeps it equal to what the lessons draw)
# with hunspell's Polish dictionary. A word
# broken with a hyphen at a row's end is joined with its rest on the next row first. A word
# the dictionary does not know must be one of the deliberate ones listed in the second
# argument. Exit 77 (skipped) when hunspell or its Polish dictionary is missing.
set -eu
golden=$1
deliberate=$2

command -v hunspell >/dev/null 2>&1 || { echo "hunspell is not installed: skipped"; exit 77; }
hunspell -i UTF-8 -d pl_PL -l </dev/null >/dev/null 2>&1 || { echo "no pl_PL dictionary: skipped"; exit 77; }

unknown=$(sed -E ':a;N;$!ba;s/([[:alpha:]])- *\n *([[:alpha:]])/\1\2/g' "$golden/lesson_pages.txt" |
  hunspell -i UTF-8 -d pl_PL -l | sort -u | grep -vxF -f "$deliberate" || true)
if [ -n "$unknown" ]; then
  echo "Words the Polish dictionary does not know (mend them, or add a deliberate one to $deliberate):"
  printf '%s\n' "$unknown"
  exit 1
fi
