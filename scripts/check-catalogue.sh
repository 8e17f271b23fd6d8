#!/usr/bin/env bash
# Checks that a message catalogue translates every text that the sources mark
# for translation: a text that is missing, left untranslated or marked fuzzy
# fails, and so does a translation whose printf placeholders differ from the
# English text's.
#
# Usage: scripts/check-catalogue.sh [source-folder] [catalogue.po]
# (defaults: src and src/resources/polish.po of this tree)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sources=${1:-$root/src}
catalogue=${2:-$root/src/resources/polish.po}

for tool in xgettext msgcmp msgmerge msgattrib msgfmt; do
  command -v "$tool" >/dev/null || { echo "check-catalogue: $tool not found (package gettext)" >&2; exit 2; }
done
[[ -d $sources ]] || { echo "check-catalogue: no folder $sources" >&2; exit 2; }
[[ -f $catalogue ]] || { echo "check-catalogue: no catalogue $catalogue" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The ways the code marks a text: _() and wxGetTranslation() translate it at
# once, wxTRANSLATE() only marks it, wxPLURAL() has a singular and a plural.
(cd "$sources" && find . \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort) >"$work/files"
(cd "$sources" && xgettext --language=C++ --from-code=UTF-8 --no-wrap \
  --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation:1 --keyword=wxPLURAL:1,2 \
  --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 \
  --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3 \
  --files-from="$work/files" --output="$work/sources.pot")
if [[ ! -s $work/sources.pot ]]; then
  echo "check-catalogue: no translatable texts found under $sources" >&2
  exit 1
fi

status=0

# The catalogue itself must compile cleanly (header, plural forms, formats).
msgfmt --check --output-file=/dev/null "$catalogue" || status=1

# Without --use-untranslated and --use-fuzzy, msgcmp counts untranslated and
# fuzzy entries as missing. Entries that only the catalogue has are texts the
# code translates at run time from variables; they only draw a warning.
if ! msgcmp "$catalogue" "$work/sources.pot" 2>"$work/msgcmp.log"; then
  status=1
  msgmerge --quiet --no-fuzzy-matching --no-wrap "$catalogue" "$work/sources.pot" -o "$work/merged.po"
  echo "Texts of the sources without a translation in $catalogue:" >&2
  msgattrib --untranslated --no-obsolete --no-wrap "$work/merged.po" | sed '1,/^$/d' >&2
  msgattrib --only-fuzzy --no-obsolete --no-wrap "$work/merged.po" | sed '1,/^$/d' >&2
fi

# The sources know which texts are printf formats; the catalogue may not say
# so. Merged, each entry carries the sources' flags, and msgfmt compares the
# placeholders of every translation with its English text. msgmerge marks an
# entry whose placeholders differ as fuzzy, hence --use-fuzzy.
msgmerge --quiet --no-fuzzy-matching --no-wrap "$catalogue" "$work/sources.pot" -o "$work/flagged.po"
msgfmt --check-format --use-fuzzy --output-file=/dev/null "$work/flagged.po" || status=1

if [[ $status -eq 0 ]]; then
  echo "$(grep -c '^msgid ' "$work/sources.pot") texts of the sources checked: all translated in $catalogue"
fi
exit $status
