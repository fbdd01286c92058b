#!/usr/bin/env bash
# Times the file system object's copy, merge, delete and move against cp, cp -r, cp -rf, rm -rf and mv,
# and the editor's save against QSaveFile and cp, side by side in one run with a warm cache: one 1 GiB
# file, a tree of 20,000 files of 1 to 8 KiB in 200 folders, a tree of 200,000 files of 1 KiB in 2,000
# folders and a 100 MiB text, on one file system (the work folder's) and across two (a tmpfs mounted
# here when root, /dev/shm otherwise), and on an XFS loop volume made here (root, with mkfs.xfs) for
# the copy that shares its blocks (reflink). Each comparison runs in rounds that alternate which
# command goes first, and reports the medians of all runs and their ratio. Where ours flushes to the
# disk (replacing an existing file), so does its peer.
#
#   bench/fs/run_fs_benchmarks.sh [BUILD_DIR]
#   env: WORK=/tmp/vostrel-fs-bench ROUNDS=3 RUNS=2 ONLY=regex (runs the comparisons whose name matches)
#        BASELINE=path/to/another/fs_op (also times this build's file operations against that one's, in
#        the same alternating rounds: the cost of a change; and both on two cores, taskset -c 0,1)
#        BIG=0 leaves out the 200,000-file rows
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
op=$build/bin/fs_op
save=$build/bin/save_op
work=${WORK:-/tmp/vostrel-fs-bench}
rounds=${ROUNDS:-3}
runs=${RUNS:-2}
[ -x "$op" ] && [ -x "$save" ] || { echo "build fs_op and save_op first ($build/bin)"; exit 1; }

mkdir -p "$work/data" "$work/out" "$work/json"
other=$work/other-volume
mounted=0
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$other"
  mount -t tmpfs -o size=3g tmpfs "$other" && mounted=1
else
  other=$(mktemp -d /dev/shm/vostrel-fs-bench-XXXXXX)
fi
xfs=$work/xfs
xfsmounted=0
if [ "$(id -u)" -eq 0 ] && command -v mkfs.xfs > /dev/null; then
  mkdir -p "$xfs"
  rm -f "$work/xfs.img"
  truncate -s 4G "$work/xfs.img"
  mkfs.xfs -q -m reflink=1 "$work/xfs.img" && mount -o loop "$work/xfs.img" "$xfs" && xfsmounted=1
fi
cleanup() {
  rm -rf "$work/out" "$work/json" "$work/scratch"
  if [ "$mounted" = 1 ]; then umount "$other"; else rm -rf "$other"; fi
  if [ "$xfsmounted" = 1 ]; then umount "$xfs"; rm -f "$work/xfs.img"; fi
}
trap cleanup EXIT
echo "same volume: $(stat -f -c %T "$work"), second volume: $(stat -f -c %T "$other")"

big=$work/data/big
tree=$work/data/tree
[ -f "$big" ] || head -c 1G /dev/urandom > "$big"
[ -d "$tree" ] || python3 "$here/make_tree.py" "$tree" 200 100
many=$work/data/many
if [ "${BIG:-1}" = 1 ]; then [ -d "$many" ] || python3 "$here/make_tree.py" "$many" 2000 100 1024 1024; fi
text=$work/data/text100
[ -f "$text" ] || python3 "$here/../text/generate_text.py" "$text"
# Warm cache: the sources are read once before timing.
cat "$big" "$text" > /dev/null
find "$tree" -type f -exec cat {} + > /dev/null
if [ "${BIG:-1}" = 1 ]; then find "$many" -type f -exec cat {} + > /dev/null; fi

summary=()
# compare NAME TARGET PREPARE OURS PEER
compare() {
  local name=$1 target=$2 prepare=$3 ours=$4 peer=$5 files=()
  [[ "$name" =~ ${ONLY:-.} ]] || return 0
  for round in $(seq "$rounds"); do
    local json=$work/json/$(echo "$name" | tr -c 'a-z0-9' _)$round.json first=$ours second=$peer
    if [ $((round % 2)) = 0 ]; then first=$peer second=$ours; fi
    # -N: the timed commands run without a shell; the preparation needs one.
    hyperfine -N --style basic --runs "$runs" --prepare "bash -c '$prepare'" --export-json "$json" \
      "$first" "$second" > /dev/null
    files+=("$json")
  done
  summary+=("$(python3 "$here/medians.py" "$name" "$target" "${files[@]}")")
  echo "${summary[-1]}"
}

out=$work/out
scratch=$work/scratch
clean="rm -rf $out $other/out $scratch; mkdir -p $out $other/out; sync"

compare "copy 1 GiB file, same volume" 1.0 "$clean" "$op copyfile $big $out/" "cp $big $out/"
compare "copy 1 GiB file, across volumes" 1.0 "$clean" "$op copyfile $big $other/out/" "cp $big $other/out/"
# Overwriting: the destination exists, so ours flushes the new content before the rename; cp is given the
# same durability with a flush of its volume afterwards (sync -f).
compare "overwriting copy of 1 GiB file" 1.0 "$clean; cp $big $out/big; sync" "$op copyfile $big $out/" \
  "sh -c 'cp $big $out/big && sync -f $out/big'"
compare "copy tree, same volume" 0.3 "$clean" "$op copyfolder $tree $out/tree" "cp -r $tree $out/tree"
compare "copy tree, across volumes" 1.0 "$clean" "$op copyfolder $tree $other/out/tree" "cp -r $tree $other/out/tree"
# The tree to delete or move is made afresh before each run. It is not synced: this disk is mounted with
# "discard", and removing synced files then waits on the device for seconds, whoever removes them.
compare "delete tree" 0.2 "$clean; cp -r $tree $scratch" "$op deletefolder $scratch" "rm -rf $scratch"
compare "move tree, across volumes" 0.25 "$clean; cp -r $tree $scratch" \
  "$op movefolder $scratch $other/out/tree" "mv $scratch $other/out/tree"
# Merging into a tree that holds every file already: ours replaces each file all or none, its new
# content on the disk before the first exchange; cp -rf writes into the old files and flushes nothing,
# so it is given a flush of its volume afterwards, as ours has.
compare "merge tree over every file" 0.4 "$clean; cp -r $tree $out/tree; sync" "$op copyfolder $tree $out/" \
  "sh -c 'cp -rf $tree $out/ && sync -f $out/tree'"
if [ "${BIG:-1}" = 1 ]; then
  compare "copy 200,000 files of 1 KiB" 0.3 "$clean" "$op copyfolder $many $out/many" "cp -r $many $out/many"
  compare "delete 200,000 files" 0.2 "$clean; cp -r $many $scratch" "$op deletefolder $scratch" "rm -rf $scratch"
fi
if [ "$xfsmounted" = 1 ]; then
  # Both share the blocks of the source rather than copy them (cp does by default).
  cp "$big" "$xfs/big"
  compare "copy 1 GiB file on XFS (reflink)" 1.0 "rm -rf $xfs/out; mkdir -p $xfs/out" "$op copyfile $xfs/big $xfs/out/" \
    "cp --reflink=always $xfs/big $xfs/out/"
fi
if [ -n "${BASELINE:-}" ]; then
  base=$BASELINE
  compare "copy 1 GiB file, same volume, vs baseline" 1.03 "$clean" "$op copyfile $big $out/" "$base copyfile $big $out/"
  compare "copy tree, same volume, vs baseline" 1.03 "$clean" "$op copyfolder $tree $out/tree" \
    "$base copyfolder $tree $out/tree"
  compare "copy tree, across volumes, vs baseline" 1.03 "$clean" "$op copyfolder $tree $other/out/tree" \
    "$base copyfolder $tree $other/out/tree"
  compare "delete tree, vs baseline" 1.03 "$clean; cp -r $tree $scratch" "$op deletefolder $scratch" \
    "$base deletefolder $scratch"
  compare "move tree, across volumes, vs baseline" 1.03 "$clean; cp -r $tree $scratch" \
    "$op movefolder $scratch $other/out/tree" "$base movefolder $scratch $other/out/tree"
  compare "merge tree, vs baseline" 1.03 "$clean; cp -r $tree $out/tree; sync" "$op copyfolder $tree $out/" \
    "$base copyfolder $tree $out/"
  # The same on two cores: the pool must not cost a machine that has few.
  two="taskset -c 0,1"
  compare "2 cores: copy 1 GiB file, vs baseline" 1.0 "$clean" "$two $op copyfile $big $out/" \
    "$two $base copyfile $big $out/"
  compare "2 cores: copy tree, vs baseline" 1.0 "$clean" "$two $op copyfolder $tree $out/tree" \
    "$two $base copyfolder $tree $out/tree"
  compare "2 cores: merge tree, vs baseline" 1.0 "$clean; cp -r $tree $out/tree; sync" \
    "$two $op copyfolder $tree $out/" "$two $base copyfolder $tree $out/"
  compare "2 cores: delete tree, vs baseline" 1.0 "$clean; cp -r $tree $scratch" "$two $op deletefolder $scratch" \
    "$two $base deletefolder $scratch"
  compare "2 cores: move tree, vs baseline" 1.0 "$clean; cp -r $tree $scratch" \
    "$two $op movefolder $scratch $other/out/tree" "$two $base movefolder $scratch $other/out/tree"
fi
# What the device itself writes in sequence, direct and in large blocks, beside our 1 GiB copy.
if [[ "dd" =~ ${ONLY:-.} ]] || [ -z "${ONLY:-}" ]; then
  eval "$clean"
  echo "device: $(dd if="$big" of="$out/dd" bs=64M iflag=direct oflag=direct 2>&1 | tail -1)"
fi
# The editor's save over an existing file (both flush before the rename), beside cp given the same
# durability (a flush of its volume afterwards), and beside cp alone (which flushes nothing). The 1 GiB
# file's bytes stand for a text: the save does not look at them.
compare "save 100 MiB text vs QSaveFile" 1.0 "$clean; cp $text $out/text; sync" \
  "$save editor $text $out/text" "$save qsavefile $text $out/text"
compare "save 100 MiB text vs cp + sync -f" 1.3 "$clean; cp $text $out/text; sync" \
  "$save editor $text $out/text" "sh -c 'cp $text $out/text && sync -f $out/text'"
compare "save 100 MiB text vs cp" 0 "$clean; cp $text $out/text; sync" \
  "$save editor $text $out/text" "cp $text $out/text"
compare "save 1 GiB vs QSaveFile" 1.0 "$clean; cp $big $out/big; sync" \
  "$save editor $big $out/big" "$save qsavefile $big $out/big"
compare "save 1 GiB vs cp + sync -f" 1.3 "$clean; cp $big $out/big; sync" \
  "$save editor $big $out/big" "sh -c 'cp $big $out/big && sync -f $out/big'"

echo
echo "Summary (medians over $rounds rounds x $runs runs, warm cache):"
printf '%s\n' "${summary[@]}"
