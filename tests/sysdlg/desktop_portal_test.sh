#!/usr/bin/env bash
# The open and save dialogs against the real desktop portal and its GTK chooser: a private session bus
# and a virtual display of the test's own, the portal activated on the first call, its dialog answered
# with the keyboard as a person would. Then the same host with VOSTREL_OWN_FILE_DIALOGS set gets our own
# chooser. A screenshot of the portal's dialog is left where PORTAL_SHOT names, when set.
#
# Usage: desktop_portal_test.sh <portal_host>
set -euo pipefail
host=$(realpath "$1")
work=$(mktemp -d /tmp/vostrel-portal-XXXXXX)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gtk dbus-run-session xdotool Xvfb; do
  command -v "$tool" >/dev/null || [[ -x $tool ]] || { echo "SKIPPED: $tool is not installed"; exit 0; }
done

mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime" "$work/docs"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime GTK_USE_PORTAL=0 GDK_BACKEND=x11 NO_AT_BRIDGE=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS VOSTREL_OWN_FILE_DIALOGS
printf 'a note' > "$work/docs/notes.txt"
mkdir "$work/docs/caf$(printf '\xe9')"

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
start_virtual_display "$work"

hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }

# Runs inside the session bus: the host in the background, its dialog answered by `answer`.
cat >"$work/session.sh" <<'INNER'
set -euo pipefail
host=$1 work=$2 class=$3
shift 3
"$host" "$@" >"$work/answer" 2>"$work/host.log" &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  sleep 0.05
done
[[ -n $window ]] || { echo "no window of $class" >&2; kill $pid; exit 1; }
sleep 1.5 # laid out and taking keys (GTK builds its chooser after mapping it)
xdotool windowfocus --sync "$window"
[[ -n ${PORTAL_SHOT:-} && ! -e ${PORTAL_SHOT:-} && $class == xdg-desktop-portal-gtk ]] && import -window root "$PORTAL_SHOT" 2>/dev/null || true
. "$work/keys"
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && { kill $pid; echo "the dialog stayed open" >&2; exit 1; }
wait $pid
INNER

session() { # CLASS KEYS HOST-ARGS…
  local class=$1 keys=$2
  shift 2
  printf '%s\n' "$keys" >"$work/keys"
  timeout 60 dbus-run-session -- bash "$work/session.sh" "$host" "$work" "$class" "$@" 2>>"$work/session.log" \
    || fail "$(tail -5 "$work/session.log") (session for $*)"
  cat "$work/answer"
}

# 1. Open: the path typed into the portal's chooser comes back, with the filter it ended on.
got=$(session xdg-desktop-portal-gtk \
  "xdotool key ctrl+l; sleep 0.6; xdotool type --delay 25 '$work/docs/notes.txt'; sleep 0.6; xdotool key Return" \
  open "Pick a note" "$work/docs")
[[ $got == "1 $(hex "$work/docs/notes.txt") 1" ]] || fail "open gave \"$got\""

# 2. Save: the portal starts in a folder whose name is not UTF-8, with the default name; the path comes
#    back byte for byte.
folder="$work/docs/caf$(printf '\xe9')"
got=$(session xdg-desktop-portal-gtk "xdotool key Return" save "Save a note" "$folder" "draft.txt")
[[ $got == "1 $(hex "$folder/draft.txt") 1" ]] || fail "save gave \"$got\""

# 3. Cancelled in the portal's dialog: a cancelled dialog, not our own in its place.
got=$(session xdg-desktop-portal-gtk "xdotool key Escape" open "Pick a note" "$work/docs")
[[ $got == "0  1" ]] || fail "a cancel gave \"$got\""

# 4. With the setting, our own chooser answers although the portal is there.
export VOSTREL_OWN_FILE_DIALOGS=1
got=$(session pendlow "xdotool type --delay 15 notes.txt; xdotool key Return" open "Pick a note" "$work/docs")
[[ $got == "1 $(hex "$work/docs/notes.txt") 1" ]] || fail "our own chooser gave \"$got\""
echo "4 passed, 0 failed"
