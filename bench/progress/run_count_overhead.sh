#!/usr/bin/env bash
# Times the tree operations with and without the work counted beside them (counted_op vs counted_op
# --no-count), in rounds that alternate which goes first, warm cache, and prints the medians of all
# runs and their ratio (counting / not counting; the aim is at most 1.02). The tree is the file
# operation benchmarks' own: 20,000 files of 1 to 8 KiB in 200 folders; the second volume is /dev/shm.
#
#   bench/progress/run_count_overhead.sh [BUILD_DIR]   (env: WORK=/tmp/vostrel-count-bench ROUNDS=6 RUNS=3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
op=$build/bin/counted_op
work=${WORK:-/tmp/vostrel-count-bench}
rounds=${ROUNDS:-6}
runs=${RUNS:-3}
[ -x "$op" ] || { echo "build counted_op first ($op)"; exit 1; }

mkdir -p "$work/data" "$work/json"
tree=$work/data/tree
[ -d "$tree" ] || python3 "$here/../fs/make_tree.py" "$tree" 200 100
find "$tree" -type f -exec cat {} + > /dev/null
out=$work/out
scratch=$work/scratch
other=$(mktemp -d /dev/shm/vostrel-count-bench-XXXXXX)
trap 'rm -rf "$out" "$scratch" "$work/json" "$other"' EXIT

# compare NAME PREPARE ARGS...   (COUNT_AT_ONCE=1: the count starts with the operation)
compare() {
  local name=$1 prepare=$2; shift 2
  local at=""
  [ "${COUNT_AT_ONCE:-0}" = 1 ] && at="--at-once "
  local files=() counted="$op $at$*" plain="$op --no-count $*"
  for round in $(seq "$rounds"); do
    local json=$work/json/$(echo "$name" | tr -c 'a-z0-9' _)$round.json first=$counted second=$plain
    if [ $((round % 2)) = 0 ]; then first=$plain second=$counted; fi
    hyperfine -N --style basic --runs "$runs" --prepare "bash -c '$prepare'" --export-json "$json" \
      "$first" "$second" > /dev/null
    files+=("$json")
  done
  python3 - "$name" "${files[@]}" <<'PY'
import json, statistics, sys
name, files = sys.argv[1], sys.argv[2:]
times = {}
for path in files:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
plain = [c for c in times if "--no-count" in c][0]
counted = [c for c in times if "--no-count" not in c][0]
a, b = statistics.median(times[counted]), statistics.median(times[plain])
print(f"{name:<22} counting {a * 1000:8.1f} ms  without {b * 1000:8.1f} ms  ratio {a / b:5.3f}  "
      f"({len(times[counted])}+{len(times[plain])} runs)")
PY
}

clean="rm -rf $out $scratch $other/tree; mkdir -p $out; sync"
compare "copy tree" "$clean" copyfolder "$tree" "$out/tree"
compare "delete tree" "$clean; cp -r $tree $scratch" deletefolder "$scratch"
compare "move tree, same volume" "$clean; cp -r $tree $scratch" movefolder "$scratch" "$out/tree"
compare "move tree, across" "$clean; cp -r $tree $scratch" movefolder "$scratch" "$other/tree"
