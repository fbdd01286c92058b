#!/usr/bin/env bash
# Brings translations/*.ts up to date with the texts in the code: new texts come in unfinished, texts no
# longer in the code are dropped. Run it after adding or changing a text shown to the user, then translate
# what is unfinished (Qt Linguist, or the .ts file in an editor). With an output folder, writes updated
# copies there and leaves the tree alone (the check in tests/translations does that).
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
out=${1:-translations}
ts=()
for language in de ru; do
  [ "$out" = translations ] || cp "translations/vostrel_$language.ts" "$out/"
  ts+=("$out/vostrel_$language.ts")
done
"$lupdate" -silent -locations none -no-obsolete -I . -extensions cpp,h app platform -ts "${ts[@]}"
