#!/usr/bin/env bash
# The Polish catalogue against the sources: every message the code words through Tr, TrS or
# ToTranslate (xgettext's keywords) must stand in po/pl.po, translated.
#   po/catalogue.sh check    fails naming each message missing, untranslated or fuzzy
#   po/catalogue.sh update   brings po/pl.po up to the sources (new messages untranslated,
#                            gone ones dropped); translate the new ones, then check
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$work/sources"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=TrS --keyword=ToTranslate \
  --add-location=file --files-from="$work/sources" -o "$work/sources.pot"
case "$mode" in
  check)
    failed=0
    msgcmp po/pl.po "$work/sources.pot" || failed=1
    msgfmt --check --statistics -o /dev/null po/pl.po 2>"$work/statistics" || failed=1
    cat "$work/statistics"
    grep -q "untranslated\|fuzzy" "$work/statistics" && failed=1
    stale=$(msgattrib --only-obsolete po/pl.po | grep -c '^#~ msgid' || true)
    [ "$stale" -eq 0 ] || { echo "po/pl.po keeps $stale messages the sources no longer use"; failed=1; }
    [ $failed -eq 0 ] && echo "PASS: every message of the sources is in po/pl.po, translated"
    exit $failed
    ;;
  update)
    msgmerge --quiet --no-fuzzy-matching --add-location=file --update --backup=none po/pl.po "$work/sources.pot"
    msgattrib --no-obsolete -o po/pl.po po/pl.po
    msgattrib --untranslated po/pl.po | grep -c '^msgid' | sed 's/^/untranslated (with the header): /'
    ;;
  *) echo "usage: po/catalogue.sh check|update" >&2; exit 2 ;;
esac
