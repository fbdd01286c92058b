#!/usr/bin/env bash
# A text larger than memory, read on demand, against the disk's own sequential read, in alternating
# rounds (ours, dd, ours, dd ...), the file dropped from the cache before each:
# - ours: the box loads FILE and paints its first screen (a file of more than 2 GiB only its head, the
#   rest then read in the background), Ctrl+End and a repaint at once, the wait until the line index is
#   complete, and Ctrl+End again (user_steps index), with the peak resident memory from /usr/bin/time -v;
#   the index's rate counts from the start to the index complete;
# - dd if=FILE iflag=direct bs=64M, the disk's rate without the cache.
# Then the same load on a 4 GiB head of the file, kept in the cache, for the rate from memory.
# Usage: run_huge.sh BUILD_DIR FILE [ROUNDS]   (make FILE with generate_text.py, away from the tree)
set -euo pipefail
build=$(realpath "${1:?build folder}"); file=$(realpath "${2:?file}"); rounds=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$(dirname "$file")/head4g.txt"' EXIT
mkdir -m 700 "$work/home" "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
size=$(stat -c %s "$file")
drop() { dd if="$1" iflag=nocache count=0 status=none; } # this file's pages only
ours() {
  /usr/bin/time -v -o "$work/time" "$build/bin/user_steps" index "$1" >"$work/out" 2>/dev/null
  local load end indexed after peak
  load=$(awk '$1 == "load" {print $2}' "$work/out"); end=$(awk '$1 == "ctrl-end" {print $2}' "$work/out")
  indexed=$(awk '$1 == "indexed" {print $2}' "$work/out"); after=$(awk '$1 == "ctrl-end-indexed" {print $2}' "$work/out")
  peak=$(awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}' "$work/time")
  echo "$load $end $((load + end + indexed)) $after $peak"
}
for ((i = 0; i < rounds; i++)); do
  drop "$file"; read -r load end indexed after peak < <(ours "$file")
  echo "ours: first screen $load ms, Ctrl+End $end ms, index complete $indexed ms ($(awk -v s="$size" -v t="$indexed" 'BEGIN { printf "%.2f", s / t / 1e6 }') GB/s), then Ctrl+End $after ms, peak $((peak / 1024)) MiB"
  drop "$file"; start=$(date +%s%N)
  dd if="$file" of=/dev/null iflag=direct bs=64M status=none
  t=$((($(date +%s%N) - start) / 1000000))
  echo "dd iflag=direct bs=64M: $t ms ($(awk -v s="$size" -v t="$t" 'BEGIN { printf "%.2f", s / t / 1e6 }') GB/s)"
done
head=$(dirname "$file")/head4g.txt
head -c 4G "$file" >"$head"; cat "$head" >/dev/null
for ((i = 0; i < rounds; i++)); do
  read -r load end indexed after peak < <(ours "$head")
  echo "4 GiB in the cache: first screen $load ms, Ctrl+End $end ms, index complete $indexed ms ($(awk -v t="$indexed" 'BEGIN { printf "%.2f", 4294967296 / t / 1e6 }') GB/s), then Ctrl+End $after ms, peak $((peak / 1024)) MiB"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
