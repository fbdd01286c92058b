#!/usr/bin/env bash
# Side-by-side figures for the rich-text box, each row against its peers in alternating rounds (box,
# peer, box, peer, ...), medians of the rounds and the ratios:
# - load until painted (and peak memory) vs vim -es -c q and a plain QPlainTextEdit, on the 100 MiB
#   text, the same text as one line, the mostly-Cyrillic text and a 1 GiB text;
# - a key press until painted inside the 1 MiB line and in the one-line file vs the same in an empty box;
# - Find of a word near the end vs grep -i -m1; 20 Finds before and after 200 typed characters;
# - save vs cp and vs a QSaveFile write of the same bytes (both flush before the rename).
# Usage: run_benchmarks.sh BUILD_DIR [ROUNDS]. Texts are made in /tmp on first use (warm cache).
set -euo pipefail
build=${1:?build folder}; rounds=${2:-3}
export QT_QPA_PLATFORM=offscreen
here=$(dirname "$0")
text=${VOSTREL_BENCH_TEXT:-/tmp/vostrel-bench-100mib.txt}
oneline=/tmp/vostrel-bench-oneline-100mib.txt
cyrillic=/tmp/vostrel-bench-cyrillic-100mib.txt
huge=/tmp/vostrel-bench-1gib.txt
[ -f "$text" ] || python3 "$here/generate_text.py" "$text"
[ -f "$oneline" ] || python3 "$here/generate_text.py" "$oneline" --one-line
[ -f "$cyrillic" ] || python3 "$here/generate_text.py" "$cyrillic" --cyrillic
[ -f "$huge" ] || python3 "$here/generate_text.py" "$huge" --mib 1024
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows="$build/bin/text_rows"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
record() { echo "$2" >>"$work/$1"; } # record NAME VALUE
of() { median <"$work/$1"; }
ms_of() { # wall milliseconds of a command (and its peak KB into $work/last.kb)
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/last.kb" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

for f in "$text" "$oneline" "$cyrillic" "$huge"; do cat "$f" >/dev/null; done # warm the cache
for ((i = 0; i < rounds; i++)); do
  for f in text oneline cyrillic huge; do
    file=${!f}
    record "load.box.$f" "$("$build/bin/load_until_painted" box "$file" 2>/dev/null)"
    /usr/bin/time -f "%M" -o "$work/last.kb" "$build/bin/load_until_painted" box "$file" >/dev/null 2>&1
    record "mem.box.$f" "$(cat "$work/last.kb")"
    record "load.vim.$f" "$(ms_of vim -es -c q "$file")"
    record "mem.vim.$f" "$(cat "$work/last.kb")"
    if [ "$f" = text ] || [ "$f" = cyrillic ]; then # the plain box takes minutes on the others
      record "load.plain.$f" "$("$build/bin/load_until_painted" peer "$file" 2>/dev/null)"
      /usr/bin/time -f "%M" -o "$work/last.kb" "$build/bin/load_until_painted" peer "$file" >/dev/null 2>&1
      record "mem.plain.$f" "$(cat "$work/last.kb")"
    fi
  done
  record key.box.text "$("$rows" box key "$text" 200 2>/dev/null)"
  record key.box.empty "$("$rows" box key - 200 2>/dev/null)"
  record key.box.oneline "$("$rows" box key "$oneline" 200 2>/dev/null)"
  record key.box.empty "$("$rows" box key - 200 2>/dev/null)"
  record key.plain.empty "$("$rows" plain key - 200 2>/dev/null)"
  for f in text cyrillic; do
    record "find.box.$f" "$("$rows" box find "${!f}" 20 2>/dev/null)"
    record "find.grep.$f" "$(ms_of grep -i -m1 quetzalcoatl "${!f}")"
    record "find.plain.$f" "$("$rows" plain find "${!f}" 3 2>/dev/null)"
  done
  read -r before after < <("$rows" box find-typed "$text" 20 2>/dev/null)
  record find.before "$before"; record find.after "$after"
  record save.box "$("$rows" box save "$text" 7 2>/dev/null)"
  record save.cp "$(ms_of cp "$text" "$work/copy.txt")"
  record save.qsavefile "$("$rows" box qsavefile "$text" 7 2>/dev/null)"
  record save.plain "$("$rows" plain save "$text" 3 2>/dev/null)"
done
# The plain box's key press in the 1 MiB line, a few presses only (about a second each).
record key.plain.text "$("$rows" plain key "$text" 3 2>/dev/null)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
size() { stat -c %s "$1"; }
echo "rounds: $rounds (medians)"
for f in text oneline cyrillic huge; do
  b=$(of "load.box.$f"); v=$(of "load.vim.$f"); mb=$(of "mem.box.$f"); mv=$(of "mem.vim.$f")
  line="load $f: box $b ms, vim $v ms ($(ratio "$b" "$v") x); peak box $((mb / 1024)) MiB = $(ratio $((mb * 1024)) "$(size "${!f}")") x file, vim $(ratio $((mv * 1024)) "$(size "${!f}")") x"
  if [ -s "$work/load.plain.$f" ]; then
    p=$(of "load.plain.$f"); mp=$(of "mem.plain.$f")
    line="$line; plain $p ms (box $(ratio "$b" "$p") x), plain peak $(ratio $((mp * 1024)) "$(size "${!f}")") x"
  fi
  echo "$line"
done
e=$(of key.box.empty)
echo "key: in the 1 MiB line $(of key.box.text) ms, one-line file $(of key.box.oneline) ms, empty box $e ms: $(ratio "$(of key.box.text)" "$e") x and $(ratio "$(of key.box.oneline)" "$e") x; plain: 1 MiB line $(of key.plain.text) ms, empty $(of key.plain.empty) ms"
for f in text cyrillic; do
  echo "find $f: box $(of "find.box.$f") ms, grep -i -m1 $(of "find.grep.$f") ms ($(ratio "$(of "find.box.$f")" "$(of "find.grep.$f")") x), plain $(of "find.plain.$f") ms"
done
echo "20 finds after 200 typed characters: $(of find.after) ms vs $(of find.before) ms before ($(ratio "$(of find.after)" "$(of find.before)") x)"
echo "save: box $(of save.box) ms, cp $(of save.cp) ms ($(ratio "$(of save.box)" "$(of save.cp)") x), QSaveFile $(of save.qsavefile) ms ($(ratio "$(of save.box)" "$(of save.qsavefile)") x), plain $(of save.plain) ms"
