#!/usr/bin/env bash
# Proves that the program installs and packages: validates the desktop entry and the metainfo, installs
# into a staging folder and starts the installed program under a virtual display (it must find the dialog
# control through the system registry alone), then builds the Debian package, installs it, starts it,
# removes it and checks that nothing of it is left. Takes the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
scratch=$(mktemp -d /tmp/vostrel-install-XXXXXX)
chmod 0755 "$scratch"
trap 'rm -rf "$scratch"' EXIT

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

step "desktop entry and metainfo"
desktop-file-validate packaging/org.vostrel.Vostrel.desktop
appstreamcli validate --no-net packaging/org.vostrel.Vostrel.metainfo.xml

# Starts an installed program with an empty home of its own, so that only the system registry can name
# the control; it must still run after three seconds with that control loaded from `module`.
start_installed() { # program, data dirs, module
  local program=$1 dataDirs=$2 module=$3 home="$scratch/home"
  rm -rf "$home" && mkdir -p "$home/runtime" && chmod 0700 "$home/runtime"
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
    XDG_DATA_DIRS=$dataDirs QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" &
  local runner=$!
  local pid=""
  for _ in $(seq 1 50); do
    pid=$(pgrep -n -f "^$program\$" || true)
    [ -n "$pid" ] && grep -qF "$module" "/proc/$pid/maps" 2>/dev/null && break
    sleep 0.2
  done
  sleep 3
  if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
    wait "$runner" || true
    fail "$program did not start or did not stay up"
  fi
  grep -qF "$module" "/proc/$pid/maps" || { kill "$pid"; wait "$runner" || true; fail "$program did not load $module"; }
  echo "$program runs (pid $pid) with $module loaded"
  kill "$pid"
  wait "$runner" || true
}

step "install into a staging folder"
stage="$scratch/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
for f in bin/vostrel bin/vostrel-register-control lib/vostrel/Pendlow.so lib/vostrel/libplatform.so \
  share/applications/org.vostrel.Vostrel.desktop share/metainfo/org.vostrel.Vostrel.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.vostrel.Vostrel.svg \
  share/icons/hicolor/48x48/apps/org.vostrel.Vostrel.png share/man/man1/vostrel.1 \
  share/vostrel/component-registry share/vostrel/translations/vostrel_de.qm \
  share/vostrel/translations/vostrel_ru.qm share/man/de/man1/vostrel.1 share/man/ru/man1/vostrel.1; do
  [ -e "$stage/$f" ] || fail "the staging install has no $f"
done
# Moved elsewhere, the tree still finds its libraries: their path is relative to the program.
mv "$stage" "$scratch/moved"
"$scratch/moved/bin/vostrel" --version
# ... and its translations, which are found from the program's folder too.
LC_ALL=de_DE.UTF-8 "$scratch/moved/bin/vostrel" --help | grep -q "Dateimanager mit zwei Bereichen" ||
  fail "the moved tree does not find its German translation"
mv "$scratch/moved" "$stage"
start_installed "$stage/bin/vostrel" "$stage/share" "$stage/lib/vostrel/Pendlow.so"

step "Debian package"
rm -f "$build"/vostrel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vostrel_*.deb)
dpkg-deb --field "$deb" Package Version Depends
"${sudo_cmd[@]}" dpkg -i "$deb"
mapfile -t owned < <(dpkg-query -L vostrel | grep -v '^/\.$')
start_installed /usr/bin/vostrel /usr/local/share:/usr/share /usr/lib/vostrel/Pendlow.so
man -w vostrel >/dev/null
"${sudo_cmd[@]}" dpkg --purge vostrel
for path in "${owned[@]}"; do
  # Folders shared with other packages stay; everything of ours must be gone.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */vostrel ]]; }; then
    fail "$path is left after removing the package"
  fi
done
echo "installed, started and removed $deb; nothing of it is left"
