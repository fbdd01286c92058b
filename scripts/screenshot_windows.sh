# Finding and taking the program's windows under a virtual display without a window manager; sourced by
# the screenshot scripts, which set `out` to the folder the pictures go to.

# wait_for_window PID NAME-PATTERN: the id of the program's visible window of that name, once there is one.
wait_for_window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "no window $2 appeared" >&2; exit 1; }
  echo "$id"
}

# shot WINDOW NAME: brings the window to the top (there is no window manager to do it) and takes it.
shot() {
  xdotool windowraise "$1" 2>/dev/null || { echo "$2: the window went before it was taken" >&2; return 0; }
  sleep 0.3
  import -window "$1" "$out/$2.png"
}
