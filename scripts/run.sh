#!/usr/bin/env bash
# Installs what building and running need, builds only what the program and its installation need
# (the program, the control library and the registration tools: the target `installable`, so that
# `cmake --install build` works right after), registers the control for this user unless the registry
# already holds that very file, and starts Vostrel with the arguments given. VOSTREL_BUILD_DIR names
# another build folder than build/.
set -euo pipefail
# The program starts in the folder it was called from, where its panes open and its file names are.
called_from=$PWD
cd "$(dirname "$0")/.."
build=$(realpath -m "${VOSTREL_BUILD_DIR:-build}")
VOSTREL_PACKAGES="run build" VOSTREL_SETUP_ONLY=1 scripts/setup.sh

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target installable

module=$(realpath "$build/bin/Pendlow.so")
registry="${XDG_DATA_HOME:-$HOME/.local/share}/vostrel/component-registry"
if ! grep -qP "^class\t.*\tprogid=Pendlow\.UserControl1\tmodule=\Q$module\E\t" "$registry" 2>/dev/null; then
  "$build/bin/regctl" "$module"
fi
cd "$called_from"
exec "$build/bin/vostrel" "$@"
