#!/usr/bin/env bash
# The user's path on large texts, whole programs against their peers in alternating rounds:
# - start with the file until the editor is shown and the process idle, with the peak memory, against
#   vim -es -c q, FeatherPad, Mousepad, gedit and Kate (user_path.py), on 100 MiB and 1 GiB;
# - Find of a word near the end of 1 GiB, ignoring case, as a whole process (load and find) against
#   grep -i -m1 (which also reads the file to the word);
# - the peak memory of each step on 1 GiB: load, "Copy To Clipboard", another program pasting it,
#   Find, Replace (user_steps, under a virtual display with the real X clipboard).
# Usage: run_user_path.sh BUILD_DIR [ROUNDS]. Texts are made in /tmp on first use (warm cache). The
# build's programs are copied first, so that the build may go on meanwhile.
set -euo pipefail
build=$(realpath "${1:?build folder}"); rounds=${2:-3}
here=$(dirname "$(realpath "$0")")
text=/tmp/vostrel-bench-100mib.txt
huge=/tmp/vostrel-bench-1gib.txt
[ -f "$text" ] || python3 "$here/generate_text.py" "$text"
[ -f "$huge" ] || python3 "$here/generate_text.py" "$huge" --mib 1024
work=$(mktemp -d)
xvfb=
cleanup() { [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cp -a "$build/bin" "$work/bin"
for f in "$text" "$huge"; do cat "$f" >/dev/null; done # warm the cache

python3 "$here/user_path.py" "$work/bin" "$text" "$rounds"
python3 "$here/user_path.py" "$work/bin" "$huge" "$(( rounds > 2 ? 2 : rounds ))"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { local start; start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; echo $((($(date +%s%N) - start) / 1000000)); }
for ((i = 0; i < rounds; i++)); do
  QT_QPA_PLATFORM=offscreen ms "$work/bin/user_steps" find "$huge" quetzalcoatl >>"$work/find.ours"
  ms grep -i -m1 quetzalcoatl "$huge" >>"$work/find.grep"
done
ours=$(median <"$work/find.ours"); grep=$(median <"$work/find.grep")
echo "find near the end of 1 GiB, whole processes: ours $ours ms, grep -i -m1 $grep ms ($(awk -v a="$ours" -v b="$grep" 'BEGIN { printf "%.2f", a / b }') x)"

exec 3<>"$work/display"
Xvfb -displayfd 3 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
echo "steps on 1 GiB ($(stat -c %s "$huge") bytes), peak resident memory after each:"
DISPLAY=:$(head -n1 "$work/display") env -u QT_QPA_PLATFORM "$work/bin/user_steps" steps "$huge" quetzalcoatl 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
