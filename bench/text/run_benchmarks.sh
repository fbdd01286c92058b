#!/usr/bin/env bash
# Side-by-side figures for the rich-text box on the generated 100 MiB text (warm cache):
# - LoadFile until painted vs QPlainTextEdit::setPlainText (A B A B, medians, peak memory), and vim -es -c q;
# - Find of a word near the end vs grep -i -m1, and saving vs cp: in each round grep and cp (hyperfine,
#   5 runs) then the box's Find (20) and save (7), medians of the rounds' medians;
# - the key press, caret move and mouse press handler medians (1000 each).
# Usage: run_benchmarks.sh BUILD_DIR [RUNS]. With VOSTREL_BENCH_BASELINE=OTHER_BUILD_DIR, each round also
# times that build's Find and save, alternating with BUILD_DIR's (before/after comparisons).
set -euo pipefail
build=${1:?build folder}; runs=${2:-3}
export QT_QPA_PLATFORM=offscreen
text=${VOSTREL_BENCH_TEXT:-/tmp/vostrel-bench-100mib.txt}
[ -f "$text" ] || python3 "$(dirname "$0")/generate_text.py" "$text"
export VOSTREL_BENCH_TEXT=$text
work=$(mktemp -d)
trap 'rm -rf "$work" "$text.cp" "$text.saved"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Median wall times in ms of a Google Benchmark JSON report, one "name ms" line per benchmark.
bench_medians() {
  python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
        print(b["run_name"].split("/")[0], b["real_time"] * scale)'
}
# Median in ms of each command of a hyperfine JSON report, one "name ms" line per command.
hyperfine_medians() {
  python3 -c '
import json, sys
for r in json.load(sys.stdin)["results"]:
    print(r["command"].split()[0], r["median"] * 1000)'
}

cat "$text" >/dev/null # warm the cache
for ((i = 0; i < runs; i++)); do
  for mode in box peer; do
    /usr/bin/time -f "%M" -o "$work/mem" "$build/bin/load_until_painted" $mode "$text" 2>/dev/null >>"$work/$mode.ms"
    cat "$work/mem" >>"$work/$mode.kb"
  done
done
for mode in box peer; do
  echo "$mode: load until painted $(median <"$work/$mode.ms") ms, peak $(median <"$work/$mode.kb") KB"
done
hyperfine -N -w 1 -r 5 --export-json "$work/vim.json" "vim -es -c q $text" >/dev/null
vim_ms=$(hyperfine_medians <"$work/vim.json" | awk '{print $2}')
awk -v v="$vim_ms" -v b="$(median <"$work/box.ms")" -v p="$(median <"$work/peer.ms")" 'BEGIN {
  printf "vim -es -c q: %.0f ms; box load %.2f x setPlainText, %.1f x vim\n", v, b / p, b / v }'

builds=("$build")
[ -n "${VOSTREL_BENCH_BASELINE:-}" ] && builds+=("$VOSTREL_BENCH_BASELINE")
for ((i = 0; i < runs; i++)); do
  hyperfine -N -w 1 -r 5 --export-json "$work/peers.json" "grep -i -m1 quetzalcoatl $text" "cp $text $text.cp" >/dev/null
  hyperfine_medians <"$work/peers.json" >>"$work/rounds"
  for b in "${builds[@]}"; do
    "$b/bin/box_handlers_bench" --benchmark_filter='Find|Save' --benchmark_format=json 2>/dev/null |
      bench_medians | sed "s|^|$b:|" >>"$work/rounds"
  done
done
of() { grep "^$1 " "$work/rounds" | awk '{print $2}' | median; }
grep_ms=$(of grep); cp_ms=$(of cp)
echo "grep -i -m1: $grep_ms ms; cp: $cp_ms ms (medians of $runs rounds)"
for b in "${builds[@]}"; do
  find_ms=$(of "$b:FindNearTheEnd"); save_ms=$(of "$b:SaveWholeText")
  awk -v b="$b" -v f="$find_ms" -v s="$save_ms" -v g="$grep_ms" -v c="$cp_ms" 'BEGIN {
    printf "%s: Find %.1f ms (%.2f x grep), save %.1f ms (%.2f x cp)\n", b, f, f / g, s, s / c }'
done
"$build/bin/box_handlers_bench" --benchmark_filter='KeyPress|CaretMove|MousePress' 2>/dev/null | grep -E 'median'
