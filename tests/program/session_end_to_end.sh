#!/usr/bin/env bash
# The program as a desktop starts and ends it: without a display it says so in one line and exits 1;
# a wrong option exits 1 with a display or without; under a virtual display its windows carry the
# program's X class and icon, it takes file names and Ctrl+C ends it; and SIGTERM in the middle of
# copying a large file cancels the copy as its Cancel button does (nothing left in the destination, the
# source untouched) before the program ends by that signal.
#
# Usage: session_end_to_end.sh <folder holding vostrel, regctl and Pendlow.so>
set -euo pipefail
bin=$(realpath "$1")
source=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d /tmp/vostrel-session-XXXXXX)
chmod 0755 "$work"
xvfb=
program=
cleanup() {
  [[ -n $program ]] && kill -KILL "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
passes=0
check() { # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
fail() { echo "FAILED: $*" >&2; [[ -s $work/vostrel.log ]] && cat "$work/vostrel.log" >&2; exit 1; }

mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 0700 "$work/runtime"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORMTHEME DISPLAY

# run EXPECTED-STATUS ARGS...: runs the program (bounded in time) and keeps its output.
run() {
  local expected=$1 status=0; shift
  timeout "${timeLimit:-20}" "$bin/vostrel" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  [[ $status == "$expected" ]] || { echo "vostrel $* exited $status, not $expected: $(cat "$work/err")" >&2; return 1; }
}
oneLineNaming() { # the standard error is one line naming each of the words given
  [[ ! -s $work/out && $(wc -l <"$work/err") == 1 ]] || { echo "output: $(cat "$work/out" "$work/err")" >&2; return 1; }
  for word in "$@"; do grep -qF -- "$word" "$work/err" || { echo "no \"$word\" in: $(cat "$work/err")" >&2; return 1; }; done
}

# 1. No graphical session: nothing set, a display that does not answer, an X platform asked for.
check "no display" run 1
check "no display: the message" oneLineNaming "graphical session" DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
DISPLAY=:1999 check "a dead display" run 1
check "a dead display: the message" oneLineNaming "DISPLAY=:1999 does not answer"
QT_QPA_PLATFORM=xcb check "xcb asked for" run 1
check "xcb asked for: the message" oneLineNaming "QT_QPA_PLATFORM=xcb"
check "a wrong option without a display" run 1 --bogus
check "a wrong option: the message" oneLineNaming "bogus"
# The toolkit's own options are no mistake: asked for a platform that needs no display, it starts (and
# is still running when the time is up).
timeLimit=3 check "the toolkit's -platform option" run 124 -platform offscreen:fontengine=freetype
check "--help without a display" run 0 --help
check "--help prints on standard output" grep -q -- --version "$work/out"

# 2. Under a virtual display.
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
start_virtual_display "$work"
"$bin/regctl" "$bin/Pendlow.so" >/dev/null

check "a wrong option with a display" run 1 --bogus
check "a wrong option with a display: the message" oneLineNaming "bogus"

# waitForForm1: the id of the program's main window, once it is shown.
waitForForm1() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --all --onlyvisible --pid "$program" --name '^Form1$' 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    kill -0 "$program" 2>/dev/null || fail "the program ended before showing its window"
    sleep 0.05
  done
  fail "no main window appeared"
}
# endsBy SIGNAL: sends the signal and waits (bounded) for the program to end by it.
endsBy() {
  kill -"$1" "$program"
  local status=0
  for _ in $(seq 600); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program" 2>/dev/null && { echo "the program did not end after SIG$1" >&2; return 1; }
  wait "$program" || status=$?
  program=
  [[ $status == $((128 + $(kill -l "$1"))) ]] || { echo "ended with status $status after SIG$1" >&2; return 1; }
}

mkdir -p "$work/work/from" "$work/work/to"
printf 'some text\n' >"$work/work/notes.txt"
cd "$work/work"
# Started as from a terminal, where Ctrl+C sends SIGINT (a background job of a script ignores it, and a
# signal ignored at the start stays ignored).
python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
  "$bin/vostrel" notes.txt >"$work/vostrel.log" 2>&1 &
program=$!
form=$(waitForForm1)
wmClass=$(xprop -id "$form" WM_CLASS)
desktopClass=$(sed -n 's/^StartupWMClass=//p' "$source/packaging/org.vostrel.Vostrel.desktop")
check "the windows' class is the desktop entry's StartupWMClass ($wmClass)" \
  grep -qF "\"$desktopClass\"" <<<"${wmClass:-none}"
hasIcon() { xprop -id "$1" _NET_WM_ICON | grep -q 'Icon ('; }
check "the main window has the program's icon" hasIcon "$form"
sleep 1 # laid out and painted, so that it takes the click
xdotool mousemove --sync 240 252 click 1 # "&Create"
editor=""
for _ in $(seq 100); do
  editor=$(xdotool search --all --onlyvisible --pid "$program" --name '^Create File$' 2>/dev/null | head -n1 || true)
  [[ -n $editor ]] && break
  sleep 0.05
done
check "the editor has the program's icon" hasIcon "${editor:-0}"
check "ended with the editor open by SIGINT" endsBy INT

# 3. SIGTERM while a large file is copied. Written data (no holes to skip), large enough that the copy
# is still under way when the signal comes.
head -c 2G /dev/zero >"$work/work/from/large.bin"
before=$(stat -c '%i %s %y %z' "$work/work/from/large.bin")
"$bin/vostrel" >"$work/vostrel.log" 2>&1 &
program=$!
waitForForm1 >/dev/null
sleep 1 # laid out and painted, so that it takes the clicks
# Clicks at points of the main window (at 0,0 with no window manager), as the panes list the work
# folder below /, tmp and the scratch folder: open "from" in the From pane, pick its file, open "to" in
# the To pane, then Copy and the menu's first item, File.
click() { xdotool mousemove --sync "$1" "$2" click --repeat "${3:-1}" --delay 80 1; sleep 0.4; }
click 100 145 2
click 60 255
click 382 163 2
click 240 84
xdotool key Down Return
# A copy under way shows as a temporary name there, or (a file written without a name until it is
# complete) as a descriptor of the program open in that folder.
copying=
for _ in $(seq 400); do
  copying=$(find "$work/work/to" -mindepth 1 -maxdepth 1 -name '.vostrel-*' -print -quit)
  [[ -z $copying ]] && copying=$(find "/proc/$program/fd" -lname "$work/work/to/*" -print -quit 2>/dev/null || true)
  [[ -n $copying ]] && break
  sleep 0.025
done
[[ -n $copying ]] || fail "no copy started in the destination: $(ls -A "$work/work/to")"
check "a copy under way ended by SIGTERM" endsBy TERM
check "nothing left in the destination" bash -c "[[ -z \$(ls -A '$work/work/to') ]] || { ls -lA '$work/work/to' >&2; false; }"
check "the source untouched" test "$(stat -c '%i %s %y %z' "$work/work/from/large.bin")" == "$before"

echo "$passes passed, $failures failed"
[[ $failures == 0 ]]
