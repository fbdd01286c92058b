#!/usr/bin/env bash
# Proves that the program installs and packages: validates the desktop entry and the metainfo; builds as
# scripts/run.sh does into a folder of its own and installs right after it, into a staging folder; moves
# that tree and starts the program from where it went under a virtual display (it must find the dialog
# control through the tree's own system registry alone); builds the Debian package and checks it with
# lintian; then installs it, starts it, removes it and checks that nothing of it is left. A vostrel
# package already installed on the machine is never replaced or removed: the package is then unpacked
# into a root of its own and started from there instead. Takes the build folder of the package (default
# build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
scratch=$(mktemp -d /tmp/vostrel-install-XXXXXX)
chmod 0755 "$scratch"
installed_here=""
cleanup() {
  # A package this script installed goes again even when a step failed, so that the next run does not
  # take it for the user's own.
  if [ -n "$installed_here" ]; then "${sudo_cmd[@]}" dpkg --purge vostrel >/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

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

# The files every installed tree has; `module` is where its Pendlow.so is, beside the other libraries.
check_tree() { # root of the tree (its prefix), module
  local root=$1 module=$2
  for f in "$root/bin/vostrel" "$root/bin/vostrel-register-control" "$module" "$(dirname "$module")/libplatform.so"; do
    [ -e "$f" ] || fail "the installed tree $root has no $f"
  done
  for f in share/applications/org.vostrel.Vostrel.desktop share/metainfo/org.vostrel.Vostrel.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.vostrel.Vostrel.svg share/icons/hicolor/48x48/apps/org.vostrel.Vostrel.png \
    share/man/man1/vostrel.1.gz share/man/man1/vostrel-register-control.1.gz share/doc/vostrel/copyright \
    share/doc/vostrel/changelog.gz share/vostrel/component-registry share/vostrel/translations/vostrel_de.qm \
    share/vostrel/translations/vostrel_ru.qm share/man/de/man1/vostrel.1.gz share/man/ru/man1/vostrel.1.gz; do
    [ -e "$root/$f" ] || fail "the installed tree $root has no $f"
  done
  "$root/bin/vostrel-register-control" --help | grep -q usage || fail "vostrel-register-control --help printed no usage"
}

step "install right after the run command"
# scripts/run.sh as a user runs it, in a home of its own; --version ends the program it starts at once.
mkdir -p "$scratch/run-home"
HOME=$scratch/run-home XDG_DATA_HOME=$scratch/run-home/data VOSTREL_BUILD_DIR=$scratch/run-build \
  scripts/run.sh --version >"$scratch/run.log" 2>&1 || { cat "$scratch/run.log" >&2; fail "scripts/run.sh failed"; }
tail -n 1 "$scratch/run.log"
stage="$scratch/stage"
cmake --install "$scratch/run-build" --prefix "$stage" >/dev/null
staged_module=$(find "$stage/lib" -name Pendlow.so -print -quit)
check_tree "$stage" "$staged_module"

step "the installed tree, moved"
# Moved elsewhere, the tree still finds its libraries (their path is relative to the program) and its
# control (the tree's registry names it relative to itself).
mv "$stage" "$scratch/moved"
"$scratch/moved/bin/vostrel" --version
# ... and its translations, which are found from the program's folder too.
LC_ALL=de_DE.UTF-8 "$scratch/moved/bin/vostrel" --help | grep -q "Dateimanager mit zwei Bereichen" ||
  fail "the moved tree does not find its German translation"
start_installed "$scratch/moved/bin/vostrel" "$scratch/moved/share" "$scratch/moved${staged_module#"$stage"}"

step "Debian package"
rm -f "$build"/vostrel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vostrel_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
# Informational tags are not failures: the toolkit's build flags (no -z now, no fortified functions)
# are the build's concern, not the package's.
lintian --fail-on error,warning "$deb" ||
  fail "lintian found errors or warnings in $deb"
echo "lintian: no error and no warning"

mapfile -t packaged < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed -n 's|^\./|/|p')
module=$(printf '%s\n' "${packaged[@]}" | grep '/Pendlow\.so$')
if existing=$(dpkg-query -W -f='${Status} ${Version}' vostrel 2>/dev/null) && [[ $existing == *" installed "* ]]; then
  echo "skipped installing $deb: vostrel ${existing##* } is installed on this machine and is left as it is;"
  echo "the package is unpacked into a root of its own and started from there instead"
  root="$scratch/root"
  dpkg-deb -x "$deb" "$root"
  check_tree "$root/usr" "$root$module"
  start_installed "$root/usr/bin/vostrel" "$root/usr/share" "$root$module"
  exit 0
fi
"${sudo_cmd[@]}" dpkg -i "$deb"
installed_here=1
mapfile -t owned < <(dpkg-query -L vostrel | grep -v '^/\.$')
check_tree /usr "$module"
start_installed /usr/bin/vostrel /usr/local/share:/usr/share "$module"
man -w vostrel >/dev/null
man -w vostrel-register-control >/dev/null
"${sudo_cmd[@]}" dpkg --purge vostrel
installed_here=""
for path in "${owned[@]}"; do
  # Folders shared with other packages stay; everything of ours must be gone.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */vostrel ]]; }; then
    fail "$path is left after removing the package"
  fi
done
echo "installed, started and removed $deb; nothing of it is left"
