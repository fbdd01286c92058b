#!/usr/bin/env bash
# Sets everything up, builds, registers the control library for this user and starts Vostrel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -x build/bin/regctl ] && [ -f build/bin/Pendlow.so ]; then
  build/bin/regctl build/bin/Pendlow.so
fi
exec build/bin/vostrel
