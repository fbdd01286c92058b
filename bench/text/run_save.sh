#!/usr/bin/env bash
# Saving a large text over itself against `cp` + `sync -f` of the same bytes, in alternating rounds
# (ours, cp, ours, cp ...). Ours: the box loads FILE, N characters are typed in its middle, and the save
# over the file is timed (user_steps save: the save alone, from the call until the file is on the disk
# under its name). The peer copies the file beside it and flushes the volume. With "qsavefile", a second
# peer takes its turn in each round: the file's bytes, already in memory, written over a file of the same
# volume with QSaveFile (text_rows qsavefile: the same flush before the rename); for files that fit in
# memory.
# Usage: run_save.sh BUILD_DIR FILE [ROUNDS [N [qsavefile]]]   (FILE is saved over: give it a copy)
set -euo pipefail
build=$(realpath "${1:?build folder}"); file=$(realpath "${2:?file}"); rounds=${3:-5}; typed=${4:-100}
qsave=${5:-}
work=$(mktemp -d -p "$(dirname "$file")")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/runtime" # the program's settings stay in the scratch folder
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
ms() { local start; start=$(date +%s%N); "$@"; echo $((($(date +%s%N) - start) / 1000000)); }
copy() { cp "$file" "$work/copy" && sync -f "$work/copy"; }
for ((i = 0; i < rounds; i++)); do
  QT_QPA_PLATFORM=offscreen "$build/bin/user_steps" save "$file" "$typed" | awk '$1 == "save" {print $2}' >>"$work/ours"
  if [[ $qsave == qsavefile ]]; then
    QT_QPA_PLATFORM=offscreen "$build/bin/text_rows" box qsavefile "$file" 1 2>/dev/null | awk '{printf "%d\n", $1}' >>"$work/qsave"
  fi
  ms copy >>"$work/cp"
  rm -f "$work/copy"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours=$(median <"$work/ours"); cp=$(median <"$work/cp")
echo "save of $(stat -c %s "$file") bytes after typing $typed characters, $rounds rounds: ours $ours ms" \
     "[$(tr '\n' ' ' <"$work/ours")], cp + sync -f $cp ms [$(tr '\n' ' ' <"$work/cp")]" \
     "($(awk -v a="$ours" -v b="$cp" 'BEGIN { printf "%.2f", a / b }') x)"
if [[ $qsave == qsavefile ]]; then
  q=$(median <"$work/qsave")
  echo "  QSaveFile write $q ms [$(tr '\n' ' ' <"$work/qsave")] (ours $(awk -v a="$ours" -v b="$q" 'BEGIN { printf "%.2f", a / b }') x)"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
