#!/usr/bin/env bash
# Screenshots of the real program in German and Russian under a virtual display: the main window, the
# editor with its find dialog, a message box (the find dialog's "no match") and the open dialog.
#   scripts/screenshots_translated.sh [BUILD_DIR] [OUT_DIR]   (writes OUT_DIR/<window>-<language>.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/screenshots}")
mkdir -p "$out"
scratch=$(mktemp -d /tmp/vostrel-shots-XXXXXX)
chmod 0755 "$scratch"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/runtime"
chmod 0700 "$scratch/home/runtime"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
pids+=($!)
sleep 1
export DISPLAY=$display HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/home/runtime QT_QPA_PLATFORM=xcb
unset LANGUAGE LC_MESSAGES
# The C library's data for the two locales, made here when the machine has none (the toolkit reads the
# locale variables itself and needs none of it).
mkdir -p "$scratch/locale"
for locale in de_DE ru_RU; do
  localedef -i "$locale" -f UTF-8 "$scratch/locale/$locale.UTF-8" 2>/dev/null || true
done
export LOCPATH=$scratch/locale

source scripts/screenshot_windows.sh
"$build/bin/regctl" "$build/bin/Pendlow.so" >/dev/null

# language, the editor's title, the find message's title
for row in "de_DE|Datei erstellen|Suchen" "ru_RU|Создание файла|Поиск"; do
  IFS='|' read -r locale editor_title message_title <<<"$row"
  language=${locale%_*}
  (cd "$scratch" && LC_ALL=$locale.UTF-8 exec "$build/bin/vostrel") &
  app=$!
  pids+=($app)
  main=$(xdotool search --all --sync --onlyvisible --pid "$app" --name '^Form1$' | head -1)
  sleep 1
  shot "$main" "main-window-$language"
  xdotool mousemove --sync 240 252 click 1 # Create
  editor=$(wait_for_window "$app" "^$editor_title\$")
  sleep 0.5
  xdotool windowfocus --sync "$editor"
  sleep 0.3
  xdotool type --delay 20 "Vostrel"
  shot "$editor" "editor-$language"
  xdotool key ctrl+f
  find=$(wait_for_window "$app" '^Form3$')
  sleep 0.5
  xdotool windowfocus --sync "$find"
  sleep 0.3
  xdotool type --delay 20 "xyz"
  shot "$find" "find-$language"
  xdotool key Tab Tab space # Cancel, then Find: the access keys need that keyboard
  message=$(wait_for_window "$app" "^$message_title\$")
  sleep 0.5
  shot "$message" "message-$language"
  xdotool windowfocus --sync "$message"
  sleep 0.3
  xdotool key Return
  # The open dialog of "Open File", shown by the dialog control.
  xdotool windowraise "$main"
  xdotool mousemove --sync 240 308 click 1
  chooser=$(wait_for_window "$app" '^Vosterl$')
  sleep 0.5
  shot "$chooser" "open-dialog-$language"
  kill "$app"
  wait "$app" 2>/dev/null || true
done
ls "$out"
