#!/usr/bin/env python3
"""Tree operations on the user's path: the real program under a virtual display, the From pane opened
on the tree, the To pane on the destination, and the user's clicks and keys for Copy / Move / Delete and
"Folder" in the button's menu. Each run is timed from the key that chooses "Folder" until the program's
message box that the operation is done is mapped (the progress window, shown for a long operation, is
told apart by its being unmapped again before the end), beside the peer command's whole process on the
same data, in rounds that alternate which goes first. The program is started, and the panes chosen,
before the clock starts; each run starts the program afresh. Every run's result is checked: the copy
holds every file, the moved or deleted tree is gone from its place.

  user_path.py BUILD_DIR [ROUNDS]
  env: WORK=/var/tmp/vostrel-fs-user (on the disk under test; the second volume, a tmpfs, is mounted
       inside it, which needs root, else the move row is left out), ONLY=regex (rows by name),
       TREES=tree,many (tree: 20,000 files of 1 to 8 KiB in 200 folders; many: 200,000 of 1 KiB in
       2,000), CORES=0,1 (runs both sides under taskset -c), TRACE=1 (prints every window event)

Rows: copy (Copy -> Folder into an empty To folder; peer cp -r), merge (the To folder holds the whole
tree already; ours replaces each file whole and flushes before its first replace, so the peer is
cp -rf followed by sync -f), move (to the tmpfs; peer mv), delete (Delete -> Folder, which moves the
folder to the Trash of its volume; peers rm -rf and gio trash).
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
APP_TITLE = "Vostrel"  # the caption of the program's message boxes and progress window
TIMEOUT = 600.0        # an operation not done by then fails the run
SETTLE = 0.05          # between the steps that choose the panes, for the lists to take each one

# Form1's controls, in pixels from the window's corner (the form's twips / 15).
DIR1_ROW0 = (96, 72)
FILE1_ROW0 = (60, 256)
DIR2_ROW0 = (384, 72)
BUTTONS = {"copy": (240, 84), "merge": (240, 84), "delete": (240, 140), "move": (240, 196)}


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def remove(path):
    if os.path.lexists(path):
        run(["rm", "-rf", path])


def end_session_services(sandbox):
    """The desktop's services that a peer (gio trash) had the session bus start: those whose
    environment is our sandbox's, and the FUSE folder one of them mounted there."""
    marker = f"XDG_RUNTIME_DIR={sandbox}/runtime".encode()
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != os.getpid():
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        os.kill(int(entry), signal.SIGTERM)
            except OSError:
                pass
    if os.path.ismount(f"{sandbox}/runtime/gvfs"):
        subprocess.run(["fusermount", "-u", "-z", f"{sandbox}/runtime/gvfs"], stderr=subprocess.DEVNULL)


def count_files(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


class Bench:
    def __init__(self, build, work):
        self.build = build
        self.work = work
        self.cores = os.environ.get("CORES")
        self.trace = os.environ.get("TRACE") == "1"
        self.place = os.path.join(work, "p")  # the program's current folder: both panes start here
        self.env = dict(os.environ)
        sandbox = os.path.join(work, "sandbox")
        for name in ("home", "data", "config", "cache", "runtime"):
            os.makedirs(os.path.join(sandbox, name), mode=0o700, exist_ok=True)
        # The Trash is in the data home, on the tree's own volume: a delete there is a move.
        self.env.update(HOME=f"{sandbox}/home", XDG_DATA_HOME=f"{sandbox}/data",
                        XDG_CONFIG_HOME=f"{sandbox}/config", XDG_CACHE_HOME=f"{sandbox}/cache",
                        XDG_RUNTIME_DIR=f"{sandbox}/runtime", NO_AT_BRIDGE="1")
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.trash = f"{sandbox}/data/Trash"

    def pinned(self, command):
        return ["taskset", "-c", self.cores] + command if self.cores else command

    # The rows of a folder list open on `folder`: "/", each part of the folder, then its subfolders.
    @staticmethod
    def row_below(folder, name):
        parts = [p for p in folder.split("/") if p]
        subfolders = sorted(e.name for e in os.scandir(folder) if e.is_dir(follow_symlinks=False))
        return len(parts) + 1 + subfolders.index(name)

    def start_program(self):
        process = subprocess.Popen(self.pinned([f"{self.build}/bin/vostrel"]), cwd=self.place, env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        form = self.x.wait_for_window("Form1", 30)
        if form is None:
            process.kill()
            raise RuntimeError("the program showed no window")
        self.drain(0.3)  # the window painted and idle
        self.x.focus(form)
        return process, form

    def drain(self, quiet):
        for event in self.x.events(quiet):
            if self.trace:
                print("   ", event, self.x.name(event[1]))

    def open_folder(self, form, at, folder):
        """Opens `folder`, below the program's current folder, in the folder list at `at`, one level at a
        time as a person would: a click in the list, Home, Down to the entry, Return."""
        opened = self.place
        for name in os.path.relpath(folder, self.place).split("/"):
            self.x.click(form, *at)
            self.drain(SETTLE)
            self.x.key("Home")
            for _ in range(self.row_below(opened, name)):
                self.x.key("Down")
            self.x.key("Return")
            self.drain(SETTLE)
            opened = os.path.join(opened, name)

    def ours(self, operation, source, destination, item="Folder"):
        """Seconds from the key that chooses the menu's item until the message box is mapped. For a
        folder `source` is the folder; for a file, the folder whose first file it is."""
        process, form = self.start_program()
        try:
            self.open_folder(form, DIR1_ROW0, source)
            self.x.click(form, *FILE1_ROW0)  # the folder's first file: the To pane is enabled
            self.drain(SETTLE)
            if destination:
                self.open_folder(form, DIR2_ROW0, destination)
            self.x.click(form, *BUTTONS[operation])
            self.drain(SETTLE * 2)
            for _ in range(1 if item == "File" else 2):  # "File", then "Folder"
                self.x.key("Down")
            self.drain(SETTLE)
            start = time.monotonic()
            self.x.key("Return")
            shown = {}  # our windows mapped now, with the moment each was mapped
            last = None
            deadline = start + TIMEOUT
            while time.monotonic() < deadline:
                for kind, window, override, arrived in self.x.events(0.5):
                    if self.trace:
                        print("   ", kind, window, override, round(arrived - start, 4), self.x.name(window))
                    if kind == "map" and not override and self.x.name(window) == APP_TITLE:
                        shown[window] = arrived
                        last = window
                    elif kind == "unmap":
                        shown.pop(window, None)
                # Done: one of our windows is up, and the program has not used the processor for a
                # while (a progress window is redrawn four times a second while the work goes on).
                if last in shown and self.idle(process.pid, 0.6):
                    return shown[last] - start
            raise RuntimeError(f"{operation}: no message box within {TIMEOUT} s")
        finally:
            process.send_signal(signal.SIGKILL)
            process.wait()
            self.drain(0.05)

    @staticmethod
    def idle(pid, seconds):
        """Whether the program used no processor for `seconds` and none of its threads waited on the
        disk meanwhile (a flush or a removal that waits on the device uses no processor either)."""
        def ticks():
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        def waiting_on_disk():
            for task in os.listdir(f"/proc/{pid}/task"):
                try:
                    with open(f"/proc/{pid}/task/{task}/stat") as stat:
                        if stat.read().rsplit(")", 1)[1].split()[0] == "D":
                            return True
                except OSError:
                    pass  # the thread ended
            return False

        before = ticks()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if waiting_on_disk():
                return False
            time.sleep(0.02)
        return ticks() == before and not waiting_on_disk()

    def peer(self, command):
        start = time.monotonic()
        run(self.pinned(command), env=self.env)
        return time.monotonic() - start

    def mount_xfs(self, folder):
        """An XFS loop volume at `folder` whose copies may share blocks (needs root and mkfs.xfs)."""
        self.xfs = None
        if os.getuid() != 0 or not shutil.which("mkfs.xfs"):
            return False
        image = f"{self.work}/xfs.img"
        remove(image)
        run(["truncate", "-s", "4G", image])
        os.makedirs(folder, exist_ok=True)
        if subprocess.run(["mkfs.xfs", "-q", "-m", "reflink=1", image]).returncode != 0 or \
                subprocess.run(["mount", "-o", "loop", image, folder]).returncode != 0:
            return False
        self.xfs = (folder, image)
        os.makedirs(f"{folder}/src")
        return True

    def unmount_xfs(self):
        if getattr(self, "xfs", None):
            subprocess.run(["umount", self.xfs[0]])
            remove(self.xfs[1])
            self.xfs = None

    def fresh(self, data, with_merge_target=False):
        for name in ("a-src", "b-dst"):
            remove(os.path.join(self.place, name))
        for entry in os.listdir(self.other):
            remove(os.path.join(self.other, entry))
        remove(self.trash)
        run(["cp", "-r", data, os.path.join(self.place, "a-src")])
        os.makedirs(os.path.join(self.place, "b-dst"))
        if with_merge_target:
            run(["cp", "-r", data, os.path.join(self.place, "b-dst", "a-src")])
        # Flushed, so that neither side waits for the other's writes; the source is then read from
        # the cache.
        run(["sync"])


def main():
    build = os.path.realpath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    work = os.path.realpath(os.environ.get("WORK", "/var/tmp/vostrel-fs-user"))
    only = re.compile(os.environ.get("ONLY", "."))
    trees = os.environ.get("TREES", "tree,many").split(",")
    os.makedirs(f"{work}/data", exist_ok=True)
    bench = Bench(build, work)
    os.makedirs(bench.place, exist_ok=True)
    bench.other = os.path.join(bench.place, "c-other")
    os.makedirs(bench.other, exist_ok=True)
    mounted = os.getuid() == 0 and subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3g", "tmpfs",
                                                    bench.other]).returncode == 0
    shapes = {"tree": ("200", "100"), "many": ("2000", "100", "1024", "1024")}
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    bench.env["DISPLAY"] = ":" + os.read(read_end, 64).decode().strip()
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                         env=bench.env, capture_output=True, text=True).stdout.split()
    bench.env["DBUS_SESSION_BUS_ADDRESS"], bus_pid = bus[0], int(bus[1])
    results = []
    files_too = os.environ.get("FILES", "1") == "1"
    supplement = os.environ.get("SUPPLEMENT") == "1"

    def compare(name, prepare, ours_run, peer, check, library=None):
        """`library`: the same operation by the fs_op side entry (no window, no progress dialog, no count
        of the work), timed in the same rounds: what the program costs above the file operation."""
        times = {"ours": [], "peer": [], "fs_op": []}
        sides = ["ours", "peer"] + (["fs_op"] if library and supplement else [])
        for round_number in range(rounds):
            for side in (sides if round_number % 2 == 0 else sides[::-1]):
                prepare()
                if side == "ours":
                    seconds = ours_run()
                else:
                    seconds = bench.peer(peer if side == "peer" else [f"{build}/bin/fs_op"] + library)
                if not check():
                    raise RuntimeError(f"{name}: {side} left a wrong result")
                times[side].append(seconds)
        median = {side: statistics.median(values) for side, values in times.items() if values}
        line = (f"{name}: ours {median['ours']:.3f} s, peer {median['peer']:.3f} s, "
                f"ratio {median['ours'] / median['peer']:.2f}")
        if "fs_op" in median:
            line += f"; fs_op {median['fs_op']:.3f} s, ours/fs_op {median['ours'] / median['fs_op']:.3f}"
        line += f" ({rounds} rounds;" + "".join(
            f" {side} {' '.join(f'{s:.3f}' for s in values)};" for side, values in times.items() if values)
        line += f" load {os.getloadavg()[0]:.1f})"
        print(line, flush=True)
        results.append(line)

    try:
        bench.x = XSession(bench.env["DISPLAY"])
        run([f"{build}/bin/regctl", f"{build}/bin/Pendlow.so"], env=bench.env, stdout=subprocess.DEVNULL)
        for tree in trees:
            data = f"{work}/data/{tree}"
            if not os.path.isdir(data):
                run(["python3", f"{HERE}/make_tree.py", data, *shapes[tree]])
                # A file in the tree's own folder, for the From pane's file list to have one to click.
                with open(f"{data}/0-first.txt", "w") as first:
                    first.write("first\n")
            files = count_files(data)
            run(["sh", "-c", f"find {data} -type f -exec cat {{}} + > /dev/null"])
            src, dst = f"{bench.place}/a-src", f"{bench.place}/b-dst"
            rows = [
                ("copy", False, dst, "cp -r", ["cp", "-r", src, dst + "/"],
                 lambda: count_files(f"{dst}/a-src") == files, ["copyfolder", src, dst + "/"]),
                ("merge", True, dst, "cp -rf + sync -f", ["sh", "-c", f"cp -rf {src} {dst}/ && sync -f {dst}/a-src"],
                 lambda: count_files(f"{dst}/a-src") == files, ["copyfolder", src, dst + "/"]),
                ("move", False, bench.other, "mv", ["mv", src, bench.other + "/"],
                 lambda: not os.path.exists(src) and count_files(f"{bench.other}/a-src") == files,
                 ["movefolder", src, bench.other + "/"]),
                ("delete", False, None, "rm -rf", ["rm", "-rf", src], lambda: not os.path.exists(src), None),
                ("delete", False, None, "gio trash", ["gio", "trash", src], lambda: not os.path.exists(src), None),
            ]
            for operation, merge, destination, label, peer, check, library in rows:
                name = f"{operation} {tree} ({files} files) vs {label}"
                if only.search(name) and (operation != "move" or mounted) and shutil.which(peer[0]):
                    compare(name, lambda: bench.fresh(data, merge),
                            lambda: bench.ours(operation, src, destination), peer, check, library)
        if files_too:
            big = f"{work}/data/big"
            if not os.path.exists(big):
                run(["sh", "-c", f"head -c 1G /dev/urandom > {big}"])
            # The big file alone in its folder, so that it is the From pane's first file.
            lone, out = f"{bench.place}/e-big", f"{bench.place}/b-dst"
            os.makedirs(lone, exist_ok=True)
            if not os.path.exists(f"{lone}/big"):
                os.link(big, f"{lone}/big")
            run(["cat", big], stdout=subprocess.DEVNULL)

            def fresh_out(folder):
                remove(folder)
                os.makedirs(folder)
                run(["sync"])

            def copied(folder):
                return os.path.getsize(f"{folder}/big") == os.path.getsize(big)

            name = "copy 1 GiB file vs cp"
            if only.search(name):
                compare(name, lambda: fresh_out(out), lambda: bench.ours("copy", lone, out, "File"),
                        ["cp", f"{lone}/big", out + "/"], lambda: copied(out))
            xfs = f"{bench.place}/f-xfs"
            name = "copy 1 GiB file on XFS vs cp --reflink=always"
            if only.search(name) and bench.mount_xfs(xfs):
                shutil.copyfile(big, f"{xfs}/src/big")
                compare(name, lambda: fresh_out(f"{xfs}/out"),
                        lambda: bench.ours("copy", f"{xfs}/src", f"{xfs}/out", "File"),
                        ["cp", "--reflink=always", f"{xfs}/src/big", f"{xfs}/out/"],
                        lambda: copied(f"{xfs}/out"))
    finally:
        os.kill(bus_pid, signal.SIGTERM)
        xvfb.terminate()
        xvfb.wait()
        end_session_services(f"{work}/sandbox")
        for name in ("a-src", "b-dst"):
            remove(os.path.join(bench.place, name))
        if mounted:
            subprocess.run(["umount", bench.other])
        bench.unmount_xfs()
        remove(bench.trash)
    print(f"cores: {bench.cores or 'all'}, load average {os.getloadavg()}")


if __name__ == "__main__":
    main()
