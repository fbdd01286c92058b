#!/usr/bin/env bash
# A folder tree copied with `gio copy`, which copies no folders: one `gio mkdir -p` makes the copy's
# folders, then one `gio copy` per folder carries all its files, as a user at a shell would.
#   gio_copy_tree.sh NAMES SOURCE DESTINATION
# NAMES is a local copy of the tree, for its folder and file names; SOURCE and DESTINATION are the tree
# and its copy, each a local path or a GIO location.
set -euo pipefail
names=$1 source=$2 destination=$3
cd "$names"
mapfile -t folders < <(find . -mindepth 1 -type d -printf '%P\n' | sort)
gio mkdir -p "$destination" "${folders[@]/#/$destination/}"
for folder in . "${folders[@]}"; do
  mapfile -t files < <(find "$folder" -mindepth 1 -maxdepth 1 ! -type d -printf '%f\n' | sort)
  [ "${#files[@]}" -gt 0 ] || continue
  below=${folder#.}; below=${below:+/$below}
  gio copy -P "${files[@]/#/$source$below/}" "$destination$below/"
done
