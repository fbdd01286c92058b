#!/usr/bin/env bash
# "&Open File" end to end: the program itself under a virtual display, with the control registered in a
# registry of the test's own, driven with the keyboard and the mouse as a person would. The editor's
# text is read back through the X clipboard (select all, copy).
#
# Usage: open_file_end_to_end.sh <folder holding vostrel, regctl and Pendlow.so>
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d /tmp/vostrel-open-file-XXXXXX)
xvfb=
program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [[ -n ${E2E_SHOT:-} ]] && import -window root "$E2E_SHOT" 2>/dev/null
  cat "$work/vostrel.log" >&2 2>/dev/null || true
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
sandbox_session "$work"
mkdir "$work/docs"
start_virtual_display "$work"

"$bin/regctl" "$bin/Pendlow.so" >/dev/null

printf 'The first line\nand the second' > "$work/docs/notes.txt"
: > "$work/docs/empty.txt"
cd "$work/docs"
"$bin/vostrel" >"$work/vostrel.log" 2>&1 &
program=$!

# The one visible window with this exact title (waits for it).
window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.05
  done
  fail "no window \"$1\""
}
gone() {
  for _ in $(seq 100); do
    [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true) ]] && return
    sleep 0.05
  done
  fail "the window \"$1\" is still shown"
}
focus() { xdotool windowfocus --sync "$1"; }

# Command5, "&Open File", at its place on Form1: 2880, 4440 twips, 1455 by 375 (15 twips a pixel).
openFile() {
  local form
  form=$(window Form1)
  # No window manager: the editor, placed at the same corner, would take the click.
  xdotool windowraise "$form"
  xdotool mousemove --window "$form" 240 308 click 1
  local dialog
  dialog=$(window Vosterl)
  focus "$dialog"
  echo "$dialog"
}

# The editor's whole text, copied to the clipboard over a mark put there first, so that the copy is
# waited for rather than guessed.
editorText() {
  local editor mark=vostrel-test-mark text
  editor=$(window "Create File")
  printf %s "$mark" | xclip -i -selection clipboard
  focus "$editor"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  for _ in $(seq 100); do
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ $text != "$mark" ]] && { printf %s "$text"; return; }
    sleep 0.05
  done
  fail "the editor's text was not copied"
}

# 1. A file chosen by typing its name: its text in the editor.
window Form1 >/dev/null
sleep 0.5 # the window takes input once it has been laid out and painted
openFile >/dev/null
xdotool type --delay 20 notes.txt
xdotool key Return
gone Vosterl
text=$(editorText)
[[ $text == $'The first line\nand the second' ]] || fail "the editor holds \"$text\""

# 2. Typed text, then the dialog cancelled: the typed text stays.
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 20 " typed"
typed=$(editorText)
[[ $typed == $'The first line\nand the second typed' ]] || fail "typing gave \"$typed\""
openFile >/dev/null
xdotool key Escape
gone Vosterl
after=$(editorText)
[[ $after == "$typed" ]] || fail "after a cancel the editor holds \"$after\""

# 3. An empty file: the editor is hidden and the message box captioned "Vosterl" is shown.
openFile >/dev/null
xdotool type --delay 20 empty.txt
xdotool key Return
box=$(window Vosterl)
gone "Create File"
focus "$box"
xdotool key Return
gone Vosterl

kill -0 "$program" || fail "the program ended"
kill "$program"; wait "$program" 2>/dev/null || true; program=

# 4. Files on the command line: each loaded in turn as the dialog's choice is, the last one's text in
# the shown editor; an empty one hides the editor and says so.
printf 'from the command line' > "$work/docs/second.txt"
"$bin/vostrel" notes.txt second.txt >"$work/vostrel.log" 2>&1 &
program=$!
text=$(editorText)
[[ $text == 'from the command line' ]] || fail "vostrel FILE... gave \"$text\""
window Form1 >/dev/null
kill "$program"; wait "$program" 2>/dev/null || true; program=
"$bin/vostrel" empty.txt >"$work/vostrel.log" 2>&1 &
program=$!
box=$(window Vosterl)
[[ -z $(xdotool search --onlyvisible --name "^Create File\$" 2>/dev/null || true) ]] ||
  fail "the editor is shown for an empty file"
focus "$box"
xdotool key Return
gone Vosterl
kill -0 "$program" || fail "the program ended"
echo "1 passed, 0 failed"
