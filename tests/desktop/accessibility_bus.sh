#!/usr/bin/env bash
# Runs a command as assistive technology meets it: under a virtual display of its own, on a private
# session bus (whose accessibility bus starts on the first request), with Qt's bridge to it switched on,
# and with HOME and the XDG folders in a scratch folder.
#
# Usage: accessibility_bus.sh COMMAND [ARGS...]
# Exits 77 (a skipped test) when Xvfb or dbus-run-session is missing.
set -euo pipefail
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d /tmp/vostrel-a11y-XXXXXX)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
sandbox_session "$work"
export A11Y_WORK=$work
unset AT_SPI_BUS_ADDRESS

start_virtual_display "$work"
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Services the bus starts for the screen reader must not mount anything in the scratch folder.
export GVFS_DISABLE_FUSE=1 GVFS_REMOTE_VOLUME_MONITOR_IGNORE=1

# The session bus takes the environment above, so that the services it starts see the same display
# and folders. Qt's bridge connects only to an accessibility bus that already runs: asking for its
# address starts it.
dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    { echo "FAILED: the accessibility bus did not start" >&2; exit 1; }
  exec "$@"' bash "$@"
