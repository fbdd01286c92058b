#!/usr/bin/env bash
# A host without a toolkit of its own (the plain-C host) gets the system dialogs in its user's language:
# run with a Russian locale, the open, save, font and colour dialogs it shows carry their Russian titles.
#
# The leak check is off as for that host itself (tests/dialogctl/CMakeLists.txt).
#
# Usage: host_dialogs_language.sh <pendlow_c_host> <Pendlow.so> <dialog answerer>
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LANGUAGE LC_MESSAGES
LC_ALL=ru_RU.UTF-8 QT_QPA_PLATFORM=offscreen CUPS_SERVER=/nonexistent/cups.sock ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  DIALOG_ANSWERER_TITLES="$work/titles" "$1" "$2" "$3" >"$work/host.log" 2>&1 ||
  { cat "$work/host.log" >&2; exit 1; }
expected=$'Открыть\nСохранить как\nШрифт\nЦвет'
shown=$(head -n 4 "$work/titles")
if [ "$shown" != "$expected" ]; then
  printf 'the dialogs were titled:\n%s\nnot:\n%s\n' "$shown" "$expected" >&2
  exit 1
fi
echo "the host's dialogs speak Russian: $(echo "$shown" | paste -sd, -)"
