#!/usr/bin/env python3
"""A folder copied onto and from an sftp drive on the user's path: the real program under the virtual
display, the drive connected with Ctrl+L as a user does, the panes chosen by clicks, then a click on "Copy"
and "Folder" from the keyboard; timed from the key that starts the copy until the message that tells of its
completion is shown. Against scp -r of the same tree and against `gio copy` of it (gio_copy_tree.sh), in
alternating rounds (ours first in odd rounds, last in even ones).

The progress dialog and the message box share the program's title: the message box is the window of
that title still shown once the copy is in place, and its time the moment it first appeared.

With --file, TREE is a folder of one file, which is copied instead (Copy, then File): against scp and
`gio copy` of that file.

Usage: user_path_copy.py [--file] VOSTREL TREE SERVER_DATA FUSE_DATA LOCATION SCP_COMMAND ROUNDS [GIO_COPY_TREE]
  TREE         the local tree (a file at its top, for the click that enables the other pane)
  SERVER_DATA  the server's /data on this machine's disk; FUSE_DATA the same through the FUSE folder
  LOCATION     sftp://user@host:port (the drive's location); SCP_COMMAND scp with its options
  GIO_COPY_TREE  gio_copy_tree.sh, for the gio copy rows (left out without it)
Needs DISPLAY (Xvfb), the session bus and XDG_RUNTIME_DIR of the mount, xdotool.
"""
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "Vostrel"
TWIPS = 15  # to a pixel


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def visible(name):
    return xdo("search", "--onlyvisible", "--name", f"^{name}$")


def wait_window(name, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = visible(name)
        if found:
            return found[0]
        time.sleep(0.02)
    raise RuntimeError(f"no window {name!r}")


def shot(name):
    if os.environ.get("SHOTS"):
        subprocess.run(["import", "-window", "root", os.path.join(os.environ["SHOTS"], name + ".png")])


def click(window, x_twips, y_twips):
    xdo("mousemove", "--window", window, str(x_twips // TWIPS), str(y_twips // TWIPS), "click", "1")


def connect(form, drive_x, location):
    """Ctrl+L on the drive list at `drive_x` twips, the location typed into the question."""
    click(form, drive_x + 600, 480 + 150)
    time.sleep(0.3)
    xdo("key", "Escape")  # the click opened the list's popup
    time.sleep(0.2)
    xdo("key", "ctrl+l")
    question = wait_window("Connect to Server")
    xdo("windowfocus", "--sync", question)
    xdo("key", "ctrl+a", "BackSpace")
    xdo("type", "--delay", "5", location)
    xdo("key", "Return")
    end = time.monotonic() + 20
    while visible("Connect to Server"):
        if time.monotonic() > end:
            raise RuntimeError("the connection did not end")
        time.sleep(0.05)
    time.sleep(1.0)  # the pane opens the drive's folder
    shot("connected")


def copy(form, done_path, what):
    """Copy, then `what` (File or Folder); the seconds from the key until the completion message first
    showed."""
    # Alt+C is also Create's key, so it would only choose between the two: the user clicks Copy.
    click(form, 2880 + 700, 1080 + 180)
    time.sleep(0.4)  # the menu is up
    xdo("key", *(["Down"] * (1 if what == "File" else 2)))
    time.sleep(0.1)
    start = time.monotonic()
    xdo("key", "Return")
    first_seen = {}
    in_place = None
    shot("copy-started")
    while time.monotonic() - start < 120:
        now = time.monotonic()
        shown = visible(TITLE)
        for window in shown:
            first_seen.setdefault(window, now)
        if in_place is None and os.path.exists(done_path):  # the copy takes its name when complete
            in_place = now
        if in_place is not None and now - in_place > 1.0 and shown:
            box = shown[-1]
            seconds = first_seen[box] - start
            xdo("windowfocus", "--sync", box)
            xdo("key", "Return")
            return seconds
        time.sleep(0.005)
    raise RuntimeError("no completion shown")


def ours(vostrel, cwd, steps, env):
    log = open(os.environ["PROGRAM_LOG"], "a") if os.environ.get("PROGRAM_LOG") else subprocess.DEVNULL
    program = subprocess.Popen([vostrel], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        form = wait_window("Form1")
        xdo("windowraise", form)
        time.sleep(0.8)
        return steps(form)
    finally:
        program.kill()
        program.wait()


def same_tree(a, b):
    return subprocess.run(["diff", "-r", "-q", a, b], capture_output=True).returncode == 0


def main():
    arguments = sys.argv[1:]
    one_file = arguments[0] == "--file"
    if one_file:
        arguments = arguments[1:]
    vostrel, tree, server_data, fuse_data, location, scp, rounds = arguments[:7]
    gio_tree = arguments[7] if len(arguments) > 7 else None
    rounds = int(rounds)
    scp = shlex.split(scp)
    host = location.split("//", 1)[1].rsplit(":", 1)[0]
    name = os.path.basename(tree)
    # What the copy makes, below the destination folder, and how it is compared.
    made = os.listdir(tree)[0] if one_file else name
    what = "File" if one_file else "Folder"

    def same(a, b):
        return same_tree(a, b) if not one_file else subprocess.run(["cmp", "-s", a, b]).returncode == 0
    work = tempfile.mkdtemp(prefix="vvb-user-")
    env = dict(os.environ, HOME=work, QT_QPA_PLATFORM="xcb")
    out = os.path.join(work, "out")
    scp_name = "scp" if one_file else "scp -r"
    peers = [scp_name] + (["gio copy"] if gio_tree else [])
    results = {(direction, who): [] for direction in ("to", "from") for who in ["ours"] + peers}

    def clean():
        shutil.rmtree(os.path.join(server_data, name), ignore_errors=True)
        if one_file and os.path.exists(os.path.join(server_data, made)):
            os.remove(os.path.join(server_data, made))
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        subprocess.run(["sync"])

    def on_server():
        clean()
        shutil.copytree(tree, os.path.join(server_data, name), symlinks=True)
        subprocess.run(["sync"])

    def ours_to():
        clean()
        def steps(form):
            click(form, 240 + 600, 960 + 120)  # Dir1's first row: the source chosen as it is
            click(form, 240 + 300, 3720 + 120)  # File1's first file: the other pane opens
            connect(form, 4560, location + "/data")
            return copy(form, os.path.join(server_data, made), what)
        seconds = ours(vostrel, tree, steps, env)
        assert same(os.path.join(tree, made) if one_file else tree, os.path.join(server_data, made)), \
            "the copy on the server differs"
        return seconds

    def peer_to():
        clean()
        start = time.monotonic()
        if one_file:
            subprocess.run(scp + [os.path.join(tree, made), f"{host}:/data/"], check=True)
        else:
            subprocess.run(scp + ["-r", tree, f"{host}:/data/{name}"], check=True)
        return time.monotonic() - start

    def ours_from():
        on_server()
        def steps(form):
            connect(form, 240, location + "/data/" + name)
            click(form, 240 + 300, 3720 + 120)  # File1's first file: the other pane opens
            click(form, 4560 + 600, 960 + 120)  # Dir2's first row: the destination chosen as is
            return copy(form, os.path.join(out, made), what)
        seconds = ours(vostrel, out, steps, env)
        assert same(os.path.join(tree, made) if one_file else tree, os.path.join(out, made)), \
            "the copy from the server differs"
        return seconds

    def peer_from():
        on_server()
        start = time.monotonic()
        if one_file:
            subprocess.run(scp + [f"{host}:/data/{name}/{made}", out], check=True)
        else:
            subprocess.run(scp + ["-r", f"{host}:/data/{name}", os.path.join(out, name)], check=True)
        return time.monotonic() - start

    def gio_to():
        clean()
        start = time.monotonic()
        if one_file:
            subprocess.run(["gio", "copy", os.path.join(tree, made), f"{location}/data/"], check=True)
        else:
            subprocess.run([gio_tree, tree, tree, f"{location}/data/{name}"], check=True)
        return time.monotonic() - start

    def gio_from():
        on_server()
        start = time.monotonic()
        if one_file:
            subprocess.run(["gio", "copy", f"{location}/data/{name}/{made}", out + "/"], check=True)
        else:
            subprocess.run([gio_tree, tree, f"{location}/data/{name}", os.path.join(out, name)], check=True)
        return time.monotonic() - start

    runs = {"to": {"ours": ours_to, scp_name: peer_to, "gio copy": gio_to},
            "from": {"ours": ours_from, scp_name: peer_from, "gio copy": gio_from}}
    print(f"load before: {open('/proc/loadavg').read().split()[:3]}")
    for round_ in range(rounds):
        for direction in ("to", "from"):
            order = ["ours"] + peers if round_ % 2 == 0 else list(reversed(["ours"] + peers))
            for who in order:
                results[(direction, who)].append(runs[direction][who]())
    for direction in ("to", "from"):
        a = results[(direction, "ours")]
        for peer in peers:
            b = results[(direction, peer)]
            ma, mb = statistics.median(a), statistics.median(b)
            print(f"{'file' if one_file else 'tree'} {direction} sftp on the user's path: ours {ma * 1000:.0f} ms, {peer} {mb * 1000:.0f} ms, "
                  f"ratio {ma / mb:.2f} ({rounds} rounds; ours {', '.join(f'{x:.2f}' for x in a)} s; "
                  f"{peer} {', '.join(f'{x:.2f}' for x in b)} s)")
    print(f"load after: {open('/proc/loadavg').read().split()[:3]}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
