#!/usr/bin/env bash
# The program itself, started under a virtual display with a user's locale, names its windows in that
# language: "&Create" on the main window opens the editor, whose title is read from the window system.
# LANG=C with LANGUAGE=de keeps the source texts, as the C library's catalogs do. The C library's data
# for the locales is made in the scratch folder when the machine has none.
#
# Usage: program_language.sh <folder holding vostrel>
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d /tmp/vostrel-language-XXXXXX)
xvfb=
program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  cat "$work/vostrel.log" >&2 2>/dev/null || true
  exit 1
}

mkdir -p "$work/home" "$work/runtime" "$work/locale"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME LC_ALL LC_MESSAGES LANGUAGE
for locale in de_DE ru_RU; do
  locale -a 2>/dev/null | grep -qix "$locale.utf-\?8" ||
    localedef -i "$locale" -f UTF-8 "$work/locale/$locale.UTF-8" 2>/dev/null || true
done
export LOCPATH=$work/locale

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
# -noreset: each check ends the only client, and a server resetting then refuses the next for a moment.
start_virtual_display "$work" -noreset

# The one visible window of the program with this exact title (waits for it).
window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --pid "$program" --name "^$1\$" 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.05
  done
  fail "no window \"$1\" with ${2:-the locale given}"
}

# environment..., then the editor's title expected
check() {
  local title=${*: -1}
  local -a environment=("${@:1:$#-1}")
  (cd "$work" && exec env "${environment[@]}" "$bin/vostrel" >"$work/vostrel.log" 2>&1) &
  program=$!
  local form
  form=$(window Form1 "${environment[*]}")
  # "&Create", Command4, at 2880, 3600 twips (15 twips a pixel), 1455 by 375.
  xdotool mousemove --window "$form" 240 252 click 1
  window "$title" "${environment[*]}" >/dev/null
  echo "${environment[*]}: the editor is \"$title\""
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
}

check LANG=de_DE.UTF-8 "Datei erstellen"
check LANG=ru_RU.UTF-8 "Создание файла"
check LANG=de_DE.UTF-8 LANGUAGE=ru:de "Создание файла"
check LANG=C LANGUAGE=de "Create File"
check LANG=en_US.UTF-8 "Create File"
