#!/usr/bin/env bash
# The open, save and print dialogs against the real desktop portal and its GTK dialogs: a private
# session bus, accessibility bus and virtual display of the test's own, the portal activated on the
# first call, its dialogs answered over the accessibility bus (portal_dialog.py) as a screen reader user
# would. With the settings, the same host gets our own dialogs although the portal is there, and so it
# does on a session bus where no portal answers. The print cases, the control's ShowPrinter among them,
# run against a print service of the test's own, and are skipped, saying why, when it cannot start.
#
# Screenshots of the portal's chooser and print dialog are left where PORTAL_SHOTS names (a folder),
# when set.
#
# Usage: desktop_portal_test.sh <portal_host> <portal_control_host> <Pendlow.so>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ ${1:-} != --inside ]]; then
  host=$(realpath "$1") control_host=$(realpath "$2") control=$(realpath "$3")
  work=$(mktemp -d /tmp/vostrel-portal-XXXXXX)
  xvfb=
  cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    bash "$here/../printing/print_service.sh" stop "$work/ps" >/dev/null 2>&1 || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  for tool in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gtk dbus-run-session xdotool Xvfb; do
    command -v "$tool" >/dev/null || [[ -x $tool ]] || { echo "SKIPPED: $tool is not installed"; exit 0; }
  done
  /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null \
    || { echo "SKIPPED: python3-gi with gir1.2-atspi-2.0 is not installed"; exit 0; }

  # The session's services take the bus's environment: all of it is set before the session starts.
  mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime GTK_USE_PORTAL=0 GDK_BACKEND=x11
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
  unset VOSTREL_OWN_FILE_DIALOGS VOSTREL_OWN_DIALOGS
  bash "$here/../printing/print_service.sh" start "$work/ps" 2>/dev/null
  export CUPS_SERVER=$work/ps/cups.sock
  source "$here/../support/virtual_display.sh"
  start_virtual_display "$work"
  timeout 100 dbus-run-session -- bash "${BASH_SOURCE[0]}" --inside "$host" "$control_host" "$control" "$work" 2>"$work/session.log" || {
    cat "$work/session.log" "$work/host.log" >&2
    exit 1
  }
  exit 0
fi

# Inside the session bus.
host=$2 control_host=$3 control=$4 work=$5
failures=0 passed=0
answer=/usr/bin/python3\ $here/portal_dialog.py
shots=${PORTAL_SHOTS:-}
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }

# A session bus of its own on which nothing can be started: no portal answers there.
cat >"$work/bare-bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
{ read -r bare_bus; read -r bare_bus_pid; } < <(dbus-daemon --config-file="$work/bare-bus.conf" --fork \
  --print-address=1 --print-pid=1 2>>"$work/host.log")
trap 'kill "$bare_bus_pid" 2>/dev/null || true' EXIT

# case NAME EXPECTED ANSWER HOST-ARGS…: runs the host (the control's with HOST=control; on the bare bus
# with BUS=bare), answers its dialog with the command ANSWER (its output in $work/answered) and compares
# what the host printed with EXPECTED.
case_() {
  local name=$1 expected=$2 answering=$3
  shift 3
  local run=("$host" "$@")
  [[ ${HOST:-} == control ]] && run=("$control_host" "$control")
  local bus=$DBUS_SESSION_BUS_ADDRESS
  [[ ${BUS:-} == bare ]] && bus=$bare_bus
  # The hosts stay off the accessibility bus: only the portal's dialogs are answered through it.
  DBUS_SESSION_BUS_ADDRESS=$bus AT_SPI_BUS_ADDRESS=unix:path=$work/none "${run[@]}" \
    >"$work/answer" 2>>"$work/host.log" &
  local pid=$!
  local answered=yes
  timeout 40 bash -c "set -e; $answering" >"$work/answered" 2>>"$work/answering.log" || answered=
  for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    kill $pid
    local why=
    [[ -n $answered ]] || why=" (answering it failed: $(tail -3 "$work/answering.log"))"
    echo "FAILED $name: the dialog stayed open$why" >&2
    failures=$((failures + 1))
    return
  fi
  wait $pid || true
  if [[ -z $answered ]]; then
    echo "FAILED $name: the dialog could not be answered: $(tail -3 "$work/answering.log")" >&2
    failures=$((failures + 1))
    return
  fi
  local got
  got=$(cat "$work/answer")
  if [[ $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    echo "FAILED $name: got \"$got\", expected \"$expected\"" >&2
    failures=$((failures + 1))
  fi
}

# Shown: the line that portal_dialog.py printed for the filter the dialog opened on.
expect_shown() {
  local name=$1 wanted=$2
  if grep -qxF "shown-filter=$wanted" "$work/answered"; then
    passed=$((passed + 1))
  else
    echo "FAILED $name: the dialog opened on \"$(cat "$work/answered")\", expected \"$wanted\"" >&2
    failures=$((failures + 1))
  fi
}

# Our own dialogs, answered with the keyboard once their window is there.
keys_to() { # CLASS KEYS…
  cat <<KEYS
for _ in \$(seq 300); do
  w=\$(xdotool search --onlyvisible --class '$1' 2>/dev/null | head -n1 || true)
  [[ -n \$w ]] && break
  sleep 0.05
done
[[ -n \$w ]] || { echo 'no window of $1' >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "\$w"
${*:2}
KEYS
}

# After a print dialog or two the backend's application no longer answers the bridge in its time (its
# name comes back empty, its children uncounted) although it answers the bus: each print case gets a
# backend of its own, started afresh by the portal's next call.
fresh_backend() {
  local pid
  pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.impl.portal.desktop.gtk \
        2>/dev/null | awk '{print $2}') || return 0
  [[ -n $pid ]] || return 0
  kill "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
}

home=$HOME
printf 'a list' >"$home/list.txt"
printf 'a note' >"$home/notes.txt"
printf 'a log' >"$home/build.log"
folder="$home/caf$(printf '\xe9')"
mkdir "$folder"

# 1. Open, the filters both ways: the dialog opens on the record's filter (the second), the user picks
#    the first and a file under it, and both come back.
case_ "open with the filters" "1 $(hex "$home/notes.txt") 1" \
  "$answer chooser ${shots:+--shot $shots/portal_chooser.png} --filter 'Text Files' --place Home notes.txt" \
  open "Pick a note" "$home" "" 2
expect_shown "the current filter sent" "All Files"

# 2. Multiple selection: two files chosen are the folder and the two names, NUL between them.
case_ "multiple selection" "1 $(hex "$home")00$(hex list.txt)00$(hex notes.txt) 1" \
  "$answer chooser --place Home list.txt notes.txt" many "Pick notes" "$home"
expect_shown "the first filter by default" "Text Files"

# 3. Save: the portal starts in a folder whose name is not UTF-8, with the default name; the path comes
#    back byte for byte.
case_ "save into a folder not named in UTF-8" "1 $(hex "$folder/draft.txt") 1" \
  "$answer chooser" save "Save a note" "$folder" "draft.txt"

# 4. Cancelled in the portal's dialog: a cancelled dialog, not our own in its place.
case_ "cancel" "0  1" "$answer chooser --cancel" open "Pick a note" "$home"

# 4a. A choice longer than the record has room for: the portal's dialog cannot refuse it, so the user is
#     told once it has returned, and the dialog comes again; cancelling it there is a cancelled dialog.
case_ "a choice too long refused, then cancelled" "0  1" \
  "$answer chooser --place Home notes.txt; $(keys_to pendlow "xdotool key Return"); $answer chooser --cancel" \
  open "Pick a note" "$home" "" 1 $((${#home} + 4))

# 5. With the setting, our own chooser answers although the portal is there.
VOSTREL_OWN_FILE_DIALOGS=1 case_ "our own chooser by the setting" "1 $(hex "$home/notes.txt") 1" \
  "$(keys_to pendlow "xdotool type --delay 15 notes.txt; xdotool key Return")" open "Pick a note" "$home"

# 6. With no portal on the session bus, our own chooser answers.
BUS=bare case_ "our own chooser without a portal" "1 $(hex "$home/notes.txt") 1" \
  "$(keys_to pendlow "xdotool type --delay 15 notes.txt; xdotool key Return")" open "Pick a note" "$home"

if [[ -e $work/ps/unavailable ]]; then
  echo "print cases skipped: $(cat "$work/ps/unavailable")"
else
  long=Office-Colour-Laser-Second-Floor-East-Wing
  # 7. Print: the printer, copies and orientation chosen in the portal's print dialog come back in the
  #    device mode (its name cut to 31 bytes, as the record holds it).
  fresh_backend
  case_ "print through the portal" "1 ${long:0:31} 2 2" \
    "$answer print ${shots:+--shot $shots/portal_print.png} --printer $long --copies 2 --landscape" print
  # 8. The dialog's own "Print to File" is no printer to make current: the user is told, the dialog
  #    comes again, and cancelling it there is a cancelled dialog.
  fresh_backend
  case_ "print to a file refused, then cancelled" "0" \
    "$answer print --printer 'Print to File'; $(keys_to pendlow "xdotool key Return"); $answer print --cancel" \
    print
  # 9. With the setting, our own print dialog answers.
  VOSTREL_OWN_DIALOGS=1 case_ "our own print dialog by the setting" "1 NullPS 1 1" \
    "$(keys_to pendlow "xdotool key Return")" print
  # 10. And so it does with no portal on the bus.
  BUS=bare case_ "our own print dialog without a portal" "1 NullPS 1 1" \
    "$(keys_to pendlow "xdotool key Return")" print
  # 11. The control's ShowPrinter on the answer of 7: the chosen printer becomes the current one (its
  #     whole name from the device names) with the copies and orientation chosen.
  fresh_backend
  HOST=control case_ "ShowPrinter through the portal" "0 $long 2 2" \
    "$answer print --printer $long --copies 2 --landscape"
fi

echo "$passed passed, $failures failed"
[[ $failures == 0 ]]
