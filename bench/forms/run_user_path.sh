#!/usr/bin/env bash
# The open dialog against the main window's file list on the user's path: the real program under a
# virtual display, driven with keys, timed from outside by paint_probe (the end of the last drawing into
# the window, as the X server reports it).
#   A  the program started in a folder of N files; a click on "&Open File" shows the dialog on that
#      folder; timed from the click to the dialog painted with its list. (Not its access key: the toolkit
#      shows a button pressed by its key for 100 ms before it acts, which would be timed as well.)
#   B  the program started in the folder above; the user highlights that folder in the From pane's
#      folder list and presses Return: timed from the key to the main window painted with its file list
#      showing the N files.
# Each round starts the program afresh (the dialog is shown for the first time in it, as a user meets
# it) and waits for it to be idle before the key. Rounds alternate A B A B; prints the medians, their
# ratio and the machine's load average. Warm cache: the folders are read once before the first round.
#
# Usage: bench/forms/run_user_path.sh [BUILD_DIR] [ROUNDS] [COUNTS] (COUNTS comma separated, default
# 10000,100000). Needs Xvfb and xdotool.
set -euo pipefail
build=${1:-build}
rounds=${2:-9}
counts=${3:-10000,100000}
bin=$(cd "$build/bin" && pwd)
[[ -x $bin/paint_probe ]] || { echo "no $bin/paint_probe (needs libxtst-dev and libxdamage-dev)" >&2; exit 2; }
work=$(mktemp -d /tmp/vostrel-bench-chooser-XXXXXX)
xvfb=
program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/virtual_display.sh"
sandbox_session "$work"
# The program's own dialog, not a desktop portal's.
export VOSTREL_OWN_FILE_DIALOGS=1
start_virtual_display "$work"
"$bin/regctl" "$bin/Pendlow.so" >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }
# Waits until the program has used no CPU for 0.3 s.
idle() {
  local before after
  before=$(cpuTicks "$program")
  for _ in $(seq 200); do
    sleep 0.3
    after=$(cpuTicks "$program")
    [[ $after == gone ]] && { echo "the program ended" >&2; exit 1; }
    [[ $after == "$before" ]] && return
    before=$after
  done
  echo "the program did not go idle" >&2
  exit 1
}

# The machine is shared: other programs' mounts, coming and going every few seconds, would make the
# program's mount monitor read the mount table again in the middle of a round. Where it can, the program
# runs in a mount namespace of its own, which sees none of them.
isolated=()
if unshare -m --propagation private true 2>/dev/null; then
  isolated=(unshare -m --propagation private --)
else
  echo "(not isolated from the machine's mounts: unshare -m is not allowed here)"
fi

# After the pointer came to rest: the tooltip of what it rests on is shown after 0.7 s, which must not
# fall into the time measured.
settle() {
  sleep 1
  idle
}

# Starts the program in folder $1; once its main window is shown and idle, gives it the keyboard and
# sets `form` to it.
start() {
  (cd "$1" && exec "${isolated[@]}" "$bin/vostrel" >>"$work/vostrel.log" 2>&1) &
  program=$!
  form=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
  idle
  xdotool windowfocus --sync "$form"
}
stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
}

# Presses the keys $2... and prints the milliseconds until window $1 was painted.
probe() {
  local times
  if ! times=$("$bin/paint_probe" "$@"); then
    [[ -n ${BENCH_SHOT:-} ]] && import -window root "$BENCH_SHOT"
    exit 1
  fi
  awk '{ print $4 }' <<<"$times"
}

# A: the dialog on the folder of N files.
chooserRound() {
  start "$1/files"
  # Command5, "&Open File", at 2880, 4440 twips, 1455 by 375 (15 twips a pixel).
  xdotool mousemove --window "$form" 240 308
  settle
  probe Vosterl click
  stop
}
# B: the From pane opens the folder of N files.
listRound() {
  start "$1"
  # The top entry of the folder list ("/"), then its last one: the folder of N files.
  xdotool mousemove --window "$form" 90 72 click 1
  xdotool key End
  settle
  probe Form1 Return
  stop
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for count in ${counts//,/ }; do
  folder=$work/n$count
  mkdir -p "$folder/files"
  (cd "$folder/files" && seq -f 'file-%06g.txt' 1 "$count" | xargs touch)
  ls "$folder/files" >/dev/null
  chooserRound "$folder" >/dev/null && listRound "$folder" >/dev/null # warm up
  : >"$work/a" && : >"$work/b"
  for ((i = 0; i < rounds; i++)); do
    chooserRound "$folder" >>"$work/a"
    listRound "$folder" >>"$work/b"
  done
  a=$(median <"$work/a")
  b=$(median <"$work/b")
  echo "$count files, $rounds rounds A B A B: open dialog painted $a ms, file list painted $b ms" \
    "(ratio $(ratio "$a" "$b"))"
  echo "  open dialog: $(tr '\n' ' ' <"$work/a")"
  echo "  file list:   $(tr '\n' ' ' <"$work/b")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
