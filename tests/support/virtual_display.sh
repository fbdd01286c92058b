# Sourced by the tests that run programs under a virtual display of their own.
#
# start_virtual_display WORK [XVFB OPTION...]: starts Xvfb on the first free display, with its log in
# WORK, sets `xvfb` to its process id (for the caller's cleanup) and exports DISPLAY. The test fails when
# the server does not come up.
start_virtual_display() {
  local work=$1
  shift
  exec 3<>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  [[ -s $work/display ]] || { echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}
