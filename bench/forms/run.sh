#!/usr/bin/env bash
# Whole-program benchmarks of the main window, each side by side with its peer, alternating A B A B:
#   1. a folder of 100,000 files opened in a file list, against `ls FOLDER | wc -l` (warm cache), and the
#      peak memory that folder adds to the program (/usr/bin/time -v, against an empty folder);
#   2. start-up from exec to the first painted main window, against a bare Qt window with a few buttons
#      and three list views, under a virtual X display;
#   3. the open dialog of "&Open File" on folders of 10,000 and 100,000 files, from the call to its
#      painted list, against the main window's file list on the same folder (in-process times).
# Prints medians and ratios. Usage: bench/forms/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-11}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d /tmp/vostrel-bench-forms-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Runs command A and command B alternately, $runs times each; prints "median_a median_b" in ns.
alternate() {
  local a=$1 b=$2 t i
  : >"$work/a" && : >"$work/b"
  bash -c "$a" >/dev/null 2>&1 && bash -c "$b" >/dev/null 2>&1 # warm up
  for ((i = 0; i < runs; i++)); do
    t=$(now); bash -c "$a" >/dev/null 2>&1; echo $(($(now) - t)) >>"$work/a"
    t=$(now); bash -c "$b" >/dev/null 2>&1; echo $(($(now) - t)) >>"$work/b"
  done
  echo "$(median <"$work/a") $(median <"$work/b")"
}

echo "== 100,000 files in a file list (warm cache, $runs runs each, offscreen)"
mkdir -p "$work/many" "$work/empty"
(cd "$work/many" && seq -f 'file-%06g.txt' 1 100000 | xargs touch)
cd "$work/empty"
export QT_QPA_PLATFORM=offscreen
read -r ls_ns list_ns < <(alternate "ls '$work/many' | wc -l" "'$bin/bench_file_list_paint' '$work/many'")
inner=$("$bin/bench_file_list_paint" "$work/many" 2>&1 | tail -1)
echo "ls | wc -l:              $(ms "$ls_ns") ms"
echo "file list, whole program: $(ms "$list_ns") ms  (ratio $(ratio "$list_ns" "$ls_ns"))"
echo "file list, in process:    $inner"
rss() { /usr/bin/time -v "$bin/bench_file_list_paint" "$1" 2>&1 | awk -F': ' '/Maximum resident/ { print $2 }'; }
rss_many=$(for i in 1 2 3; do rss "$work/many"; done | median)
rss_empty=$(for i in 1 2 3; do rss "$work/empty"; done | median)
echo "peak memory: $rss_many KiB with the folder, $rss_empty KiB with an empty one" \
  "(growth $(awk -v a="$rss_many" -v b="$rss_empty" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MiB)"

echo "== start-up to the first painted window ($runs runs each, Xvfb)"
unset QT_QPA_PLATFORM
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
read -r bare_ns main_ns < <(alternate "'$bin/bench_startup_bare_window'" "'$bin/bench_startup_main_window'")
echo "bare Qt window: $(ms "$bare_ns") ms"
echo "main window:    $(ms "$main_ns") ms  (ratio $(ratio "$main_ns" "$bare_ns"))"

echo "== the open dialog against the file list ($runs runs each, alternating, offscreen, warm cache)"
export QT_QPA_PLATFORM=offscreen
inProcess() { "$@" 2>&1 | awk '/painted in/ { print $(NF - 1) }'; }
for count in 10000 100000; do
  folder="$work/files-$count"
  mkdir -p "$folder"
  (cd "$folder" && seq -f 'file-%06g.txt' 1 "$count" | xargs touch)
  : >"$work/dialog" && : >"$work/list"
  inProcess "$bin/bench_open_dialog_paint" "$folder" >/dev/null # warm up
  for ((i = 0; i < runs; i++)); do
    inProcess "$bin/bench_open_dialog_paint" "$folder" >>"$work/dialog"
    inProcess "$bin/bench_file_list_paint" "$folder" >>"$work/list"
  done
  dialog=$(median <"$work/dialog")
  list=$(median <"$work/list")
  echo "$count files: open dialog $dialog ms, file list $list ms (ratio $(ratio "$dialog" "$list"))"
done
