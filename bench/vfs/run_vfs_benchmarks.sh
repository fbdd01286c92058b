#!/usr/bin/env bash
# Times the file system object's copies onto and from an sftp drive (reached through the desktop's
# virtual file system and its FUSE folder, as the drive lists reach it) against `gio copy` of the same
# data and against scp, side by side in one run with a warm cache: one 1 GiB file and a tree of 2,000
# files of 1 to 8 KiB in 20 folders. The server is an sshd of the run's own on 127.0.0.1, its user shut
# in a folder of /run; the session is a private bus whose gvfsd mounts the FUSE folder in a scratch
# runtime folder. A single file goes as the main window sends it (vfs_op: GIO's transfer), and also
# through the FUSE folder (fs_op) for comparison; a tree goes as the file system object sends it (vfs_op:
# GIO several files at a time), and through the FUSE folder (fs_op). Last, the user's path: the program
# itself under a virtual display copies the tree there and back (user_path_copy.py), against scp -r and gio copy. Each comparison alternates which command goes first, round by round, and reports the
# medians of all runs and their ratio. scp speaks the sftp protocol by default here. `gio copy` copies no
# folders: for a tree it is one `gio copy` per folder after one `gio mkdir -p` (gio_copy_tree.sh).
#
#   bench/vfs/run_vfs_benchmarks.sh [BUILD_DIR]       (as root: sshd's chroot needs it)
#   env: WORK=/tmp/vostrel-vfs-bench ROUNDS=2 RUNS=1 ONLY=regex ("user path" for the program's own)
#        SHOTS=folder (screenshots of the program's steps) PROGRAM_LOG=file (its error output)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
op=$build/bin/fs_op
vop=$build/bin/vfs_op
work=${WORK:-/tmp/vostrel-vfs-bench}
rounds=${ROUNDS:-2}
runs=${RUNS:-1}
[ -x "$op" ] && [ -x "$vop" ] || { echo "build fs_op and vfs_op first ($build/bin)"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "run as root (the sftp server shuts its user in a folder)"; exit 1; }

mkdir -p "$work/data" "$work/json"
# Short: ssh's connection-sharing socket lives in the runtime folder, and a socket's path is short.
session=$(mktemp -d /tmp/vvb-XXXXXX)
server=$(mktemp -d /run/vostrel-vfs-bench-XXXXXX)
chmod 755 "$server"
mkdir -p "$server/data" "$session/runtime" "$session/bin" /run/sshd
chmod 700 "$session/runtime"
bus_pid= sshd_pid=
cleanup() {
  [ -n "$bus_pid" ] && { gio mount -s sftp >/dev/null 2>&1 || true; kill "$bus_pid" 2>/dev/null || true; }
  sleep 0.5
  umount -l "$session/runtime/gvfs" 2>/dev/null || true
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null || true
  rm -rf "$server" "$session" "$work/json" "$work/out"
}
trap cleanup EXIT

ssh-keygen -q -t ed25519 -N '' -f "$session/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$session/client_key"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$session/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $session/host_key
AuthorizedKeysFile $session/client_key.pub
PidFile none
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
ChrootDirectory $server
ForceCommand internal-sftp
CONF
cat > "$session/ssh_config" <<CONF
IdentityFile $session/client_key
IdentitiesOnly yes
UserKnownHostsFile $session/known_hosts
GlobalKnownHostsFile /dev/null
StrictHostKeyChecking accept-new
BatchMode yes
CONF
printf '#!/bin/sh\nexec /usr/bin/ssh -F %s/ssh_config "$@"\n' "$session" > "$session/bin/ssh"
chmod +x "$session/bin/ssh"
/usr/sbin/sshd -D -e -f "$session/sshd_config" 2>"$session/sshd.log" &
sshd_pid=$!
for _ in $(seq 100); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done

export PATH=$session/bin:$PATH XDG_RUNTIME_DIR=$session/runtime GVFS_REMOTE_VOLUME_MONITOR_IGNORE=1
exec 3< <(dbus-daemon --session --nofork --print-address=1 --print-pid=1 --address="unix:path=$session/bus" 2>"$session/bus.log")
read -r DBUS_SESSION_BUS_ADDRESS <&3
read -r bus_pid <&3
export DBUS_SESSION_BUS_ADDRESS
location=sftp://root@127.0.0.1:$port
gio mount "$location/"
fuse=$session/runtime/gvfs/sftp:host=127.0.0.1,port=$port,user=root
[ -d "$fuse/data" ] || { echo "the FUSE folder did not appear at $fuse"; exit 1; }
scp_="scp -q -F $session/ssh_config -P $port"

big=$work/data/big
tree=$work/data/tree
[ -f "$big" ] || head -c 1G /dev/urandom > "$big"
[ -d "$tree" ] || python3 "$here/../fs/make_tree.py" "$tree" 20 100
cat "$big" > /dev/null
find "$tree" -type f -exec cat {} + > /dev/null

summary=()
compare() { # NAME TARGET PREPARE OURS PEER
  local name=$1 target=$2 prepare=$3 ours=$4 peer=$5 files=()
  [[ "$name" =~ ${ONLY:-.} ]] || return 0
  for round in $(seq "$rounds"); do
    local json=$work/json/$(echo "$name" | tr -c 'a-z0-9' _)$round.json first=$ours second=$peer
    if [ $((round % 2)) = 0 ]; then first=$peer second=$ours; fi
    hyperfine -N --style basic --runs "$runs" --prepare "bash -c '$prepare'" --export-json "$json" \
      "$first" "$second" > /dev/null
    files+=("$json")
  done
  summary+=("$(python3 "$here/../fs/medians.py" "$name" "$target" "${files[@]}")")
  echo "${summary[-1]}"
}

out=$work/out
# Through the FUSE folder first: a folder removed behind its back stays in its cache for a while, and a
# copy through it there then fails with "No such file or directory".
clean="rm -rf $out $fuse/data/* $server/data/*; mkdir -p $out; sync"
onServer="$clean; cp $big $server/data/big; cp -r $tree $server/data/tree; sync; cat $server/data/big > /dev/null"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
# A single file goes as the window sends it (vfs_op: GIO's transfer), and through the FUSE folder as the
# file system object alone would (fs_op), each against gio copy and scp.
compare "1 GiB file to sftp vs gio copy" 1.2 "$clean" "$vop copyfile $big $fuse/data/" "gio copy $big $location/data/"
compare "1 GiB file to sftp vs scp" 0 "$clean" "$vop copyfile $big $fuse/data/" "$scp_ $big root@127.0.0.1:/data/"
compare "1 GiB file to sftp, FUSE, vs gio copy" 0 "$clean" "$op copyfile $big $fuse/data/" \
  "gio copy $big $location/data/"
compare "1 GiB file from sftp vs gio copy" 1.2 "$onServer" "$vop copyfile $fuse/data/big $out/" \
  "gio copy $location/data/big $out/"
compare "1 GiB file from sftp vs scp" 0 "$onServer" "$vop copyfile $fuse/data/big $out/" \
  "$scp_ root@127.0.0.1:/data/big $out/"
compare "1 GiB file from sftp, FUSE, vs gio copy" 0 "$onServer" "$op copyfile $fuse/data/big $out/" \
  "gio copy $location/data/big $out/"
compare "2,000-file tree to sftp vs scp -r" 1.2 "$clean" "$vop copyfolder $tree $fuse/data/tree" \
  "$scp_ -r $tree root@127.0.0.1:/data/tree"
compare "2,000-file tree from sftp vs scp -r" 1.2 "$onServer" "$vop copyfolder $fuse/data/tree $out/tree" \
  "$scp_ -r root@127.0.0.1:/data/tree $out/tree"
compare "2,000-file tree to sftp vs gio copy" 1.2 "$clean" "$vop copyfolder $tree $fuse/data/tree" \
  "$here/gio_copy_tree.sh $tree $tree $location/data/tree"
compare "2,000-file tree from sftp vs gio copy" 1.2 "$onServer" "$vop copyfolder $fuse/data/tree $out/tree" \
  "$here/gio_copy_tree.sh $tree $location/data/tree $out/tree"
compare "2,000-file tree to sftp, FUSE, vs scp -r" 0 "$clean" "$op copyfolder $tree $fuse/data/tree" \
  "$scp_ -r $tree root@127.0.0.1:/data/tree"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The user's path: the program itself under a virtual display, the tree and the 1 GiB file (alone in a
# folder, a link to the same data) copied with the keys for Copy. ONLY="user path (tree|file)" picks one.
xvfb=
for kind in tree file; do
  [[ "user path $kind" =~ ${ONLY:-.} ]] || continue
  if [ -z "$xvfb" ]; then
    source "$here/../../tests/support/virtual_display.sh"
    start_virtual_display "$session"
  fi
  userTree=$work/data/user-tree option=
  if [ "$kind" = tree ]; then
    [ -d "$userTree" ] || { cp -r "$tree" "$userTree"; echo "a file at the top" > "$userTree/readme.txt"; }
    find "$userTree" -type f -exec cat {} + > /dev/null
  else
    userTree=$work/data/user-file option=--file
    [ -f "$userTree/big" ] || { mkdir -p "$userTree"; ln -f "$big" "$userTree/big"; }
  fi
  python3 "$here/user_path_copy.py" $option "$build/bin/vostrel" "$userTree" "$server/data" "$fuse/data" "$location" \
    "$scp_" "$rounds" "$here/gio_copy_tree.sh" || { status=$?; echo "the user path failed ($status)"; import -window root /tmp/vvb-user-path.png 2>/dev/null || true; }
  [ "${status:-0}" = 0 ] || { kill "$xvfb" 2>/dev/null || true; exit "$status"; }
done
[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true

echo
echo "Summary (medians over $rounds rounds x $runs runs, warm cache on this machine):"
printf '%s\n' "${summary[@]}"
