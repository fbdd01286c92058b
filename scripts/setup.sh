#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (Debian packages only), then configures
# and builds into build/ (and build-asan/ with VOSTREL_SANITIZE=1).
#
# Each purpose or area lists the Debian packages it needs in scripts/packages/<name>.txt (one per line,
# # comments): run, build, test and bench, and the areas' own lists. By default every list is installed;
# VOSTREL_PACKAGES="run build" installs only those.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=()
if [ -n "${VOSTREL_PACKAGES:-}" ]; then
  for name in $VOSTREL_PACKAGES; do lists+=("scripts/packages/$name.txt"); done
else
  lists=(scripts/packages/*.txt)
fi
mapfile -t packages < <(cat "${lists[@]}" | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ "${VOSTREL_SETUP_ONLY:-0}" = 1 ] && exit 0

jobs=$(nproc)
build() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}
build build -DVOSTREL_TESTS=ON -DVOSTREL_BENCH=ON
if [ "${VOSTREL_SANITIZE:-0}" = 1 ]; then
  build build-asan -DVOSTREL_SANITIZE=ON -DVOSTREL_BENCH=OFF
fi
