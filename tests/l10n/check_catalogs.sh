#!/usr/bin/env bash
# Every catalog is complete and holds exactly the texts in the code: lupdate run on copies of the catalogs
# changes nothing (a new text would come in unfinished, a text gone from the code would be dropped), and
# no entry is unfinished, obsolete or empty; and every translation keeps its source's placeholders, access
# key and line breaks.
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tree/scripts/update_translations.sh" "$work" >"$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log" >&2
  exit 1
}
status=0
for ts in "$tree"/translations/vostrel_*.ts; do
  name=$(basename "$ts")
  if ! diff -u "$ts" "$work/$name" >"$work/$name.diff"; then
    echo "$name does not match the texts in the code (run scripts/update_translations.sh):" >&2
    grep '^[-+] *<source>' "$work/$name.diff" >&2 || cat "$work/$name.diff" >&2
    status=1
  fi
  if grep -n -E 'type="(unfinished|obsolete|vanished)"|<translation></translation>|<numerusform></numerusform>' \
    "$ts" >&2; then
    echo "$name has entries without a finished translation (above)" >&2
    status=1
  fi
done
python3 "$tree/tests/l10n/check_placeholders.py" "$tree"/translations/vostrel_*.ts || status=1
[ "$status" = 0 ] && echo "catalogs complete: $(ls "$tree"/translations/vostrel_*.ts | wc -l) languages"
exit "$status"
