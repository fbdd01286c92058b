#!/usr/bin/env bash
# Installs what building and running need, builds only the program, the control library and the
# registration tool, registers the control for this user unless the registry already holds that very
# file, and starts Vostrel.
set -euo pipefail
cd "$(dirname "$0")/.."
VOSTREL_PACKAGES="run build" VOSTREL_SETUP_ONLY=1 scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vostrel Pendlow regctl

module=$(realpath build/bin/Pendlow.so)
registry="${XDG_DATA_HOME:-$HOME/.local/share}/vostrel/component-registry"
if ! grep -qP "^class\t.*\tprogid=Pendlow\.UserControl1\tmodule=\Q$module\E\t" "$registry" 2>/dev/null; then
  build/bin/regctl "$module"
fi
exec build/bin/vostrel "$@"
