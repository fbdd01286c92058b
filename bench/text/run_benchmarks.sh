#!/usr/bin/env bash
# Side-by-side figures for the rich-text box on the generated 100 MiB text (warm cache): LoadFile until
# painted vs QPlainTextEdit::setPlainText (A B A B, medians, peak memory), vim -es -c q, Find vs
# grep -i -m1, saving vs cp, and the handler medians. Usage: run_benchmarks.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}; runs=${2:-3}
export QT_QPA_PLATFORM=offscreen
text=${VOSTREL_BENCH_TEXT:-/tmp/vostrel-bench-100mib.txt}
[ -f "$text" ] || python3 "$(dirname "$0")/generate_text.py" "$text"
export VOSTREL_BENCH_TEXT=$text
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((i = 0; i < runs; i++)); do
  for mode in box peer; do
    /usr/bin/time -f "%M" -o /tmp/vostrel-bench-mem "$build/bin/load_until_painted" $mode "$text" 2>/dev/null >>/tmp/vostrel-bench-$mode.ms
    cat /tmp/vostrel-bench-mem >>/tmp/vostrel-bench-$mode.kb
  done
done
for mode in box peer; do
  echo "$mode: load until painted $(median </tmp/vostrel-bench-$mode.ms) ms, peak $(median </tmp/vostrel-bench-$mode.kb) KB"
  rm -f /tmp/vostrel-bench-$mode.ms /tmp/vostrel-bench-$mode.kb
done
hyperfine -N -w 1 -r 5 "vim -es -c q $text" "grep -i -m1 quetzalcoatl $text" "cp $text $text.cp" 2>&1 | grep -E 'Benchmark|Time'
rm -f "$text.cp"
"$build/bin/box_handlers_bench" 2>/dev/null | grep -E 'median'
rm -f "$text.saved"
