# Sourced by the tests that run programs under a virtual display of their own.
#
# sandbox_session WORK: makes a home, XDG data, config, cache and runtime folders in WORK and points the
# environment at them, and forgets the caller's display, platform plugin and session bus, so that
# nothing of the user's own session is read or changed.
sandbox_session() {
  local work=$1
  mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME DBUS_SESSION_BUS_ADDRESS
}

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
