#!/usr/bin/env bash
# Takes screenshots of the real program under a virtual display, at 96 dpi and with the font dpi at 144:
# the main window, the editor, the find dialog and the progress dialog during a copy of a large file.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]      (writes OUT_DIR/<window>-<dpi>.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/screenshots}")
mkdir -p "$out"
scratch=$(mktemp -d /tmp/vostrel-shots-XXXXXX)
chmod 0755 "$scratch"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

mkdir -p "$scratch/work/from" "$scratch/work/to" "$scratch/home/runtime"
chmod 0700 "$scratch/home/runtime"
# A large file whose copy lasts long enough to be seen (written data, so no holes to skip).
head -c 6G /dev/zero > "$scratch/work/from/large.bin"
echo "notes" > "$scratch/work/from/notes.txt"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
pids+=($!)
sleep 1
export DISPLAY=$display HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/home/runtime QT_QPA_PLATFORM=xcb
"$build/bin/regctl" "$build/bin/Pendlow.so" >/dev/null

# click X Y [COUNT]: clicks at a point of the main window given in pixels at 96 dpi, scaled as it is.
click() {
  xdotool mousemove --sync $(($1 * scale / 100)) $(($2 * scale / 100)) click --repeat "${3:-1}" --delay 80 1
  sleep 0.5
}
source scripts/screenshot_windows.sh

for dpi in 96 144; do
  scale=$((dpi * 100 / 96)) # hundredths of the 96-dpi size
  rm -rf "$scratch/work/to"/*
  (cd "$scratch/work" && QT_FONT_DPI=$dpi exec "$build/bin/vostrel") &
  app=$!
  pids+=($app)
  main=$(xdotool search --all --sync --onlyvisible --pid "$app" --name '^Form1$' | head -1)
  sleep 1

  # The panes open on the work folder (below /, tmp and the scratch folder): open "from" in the From
  # pane, pick its large file, open "to" in the To pane, then Copy and the menu's "File".
  click 100 145 2
  click 60 255
  click 382 163 2
  shot "$main" "main-window-$dpi"
  click 240 84
  xdotool key Down Return # the popup menu's first item: File
  # The progress dialog, once it has had a second to measure, then the message that follows it.
  progress=$(wait_for_window "$app" '^Vostrel$')
  sleep 1
  shot "$progress" "progress-$dpi"
  # Then the message that follows, a window of its own, is answered.
  for _ in $(seq 600); do
    xdotool search --all --onlyvisible --pid "$app" --name '^Vostrel$' | grep -qx "$progress" || break
    sleep 0.2
  done
  message=$(wait_for_window "$app" '^Vostrel$')
  sleep 0.5
  xdotool windowfocus --sync "$message" 2>/dev/null || true
  xdotool key --window "$message" Return 2>/dev/null || true
  sleep 0.5

  click 240 252 # Create
  editor=$(wait_for_window "$app" '^Create File$')
  sleep 0.5
  shot "$editor" "editor-$dpi"
  xdotool windowfocus --sync "$editor"
  xdotool key --window "$editor" ctrl+f
  find=$(wait_for_window "$app" '^Form3$')
  sleep 0.5
  shot "$find" "find-$dpi"
  kill "$app"
  wait "$app" 2>/dev/null || true
done
ls "$out"
