#!/usr/bin/env python3
"""The user's path, timed from outside: each program started on the file under a virtual display, until
its window is shown and the process has gone idle (no CPU time used for QUIET seconds), with its peak
resident memory from /usr/bin/time. Rounds alternate the programs (A B C ... A B C ...); the medians and
the ratios to ours are printed.

  mapped  the program's window (ours: the editor "Create File") is visible; ours shows the editor only
          once the text is loaded, so for ours this is the first screen with the text
  idle    the last moment the process used CPU before going quiet: painted and idle
  peak    the peak resident memory, as a multiple of the file's size

Usage: user_path.py VOSTREL_BIN_DIR FILE [ROUNDS [NAME,NAME...]] (the names as printed, to run only
those). Needs Xvfb, xdotool, dbus-daemon; peers that are not
installed are left out.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

QUIET = 0.5       # seconds without CPU use that count as idle
TIMEOUT = 60.0    # a program not idle by then is reported as "> TIMEOUT"
POLL = 0.01


def cpu_ticks(pid):
    """CPU time of the process so far, its ended threads included; None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None
    # utime and stime count the live threads and those that ended; a zombie has exited
    return None if fields[0] == "Z" else int(fields[11]) + int(fields[12])


def child_of(pid):
    for _ in range(500):
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as children:
                found = children.read().split()
                if found:
                    return int(found[0])
        except FileNotFoundError:
            return None
        time.sleep(0.002)
    return None


def visible_window(pid, name, env):
    command = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
    if name:  # both: xdotool takes a window that meets any one condition unless told --all
        command += ["--all", "--name", name]
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    return result.returncode == 0 and result.stdout.strip() != ""


def measure(command, window_name, env, work, exits_itself=False):
    """Returns (mapped seconds, idle seconds, peak KiB); None for a time that was not reached."""
    kib_file = os.path.join(work, "peak.kib")
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", kib_file] + command, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    if exits_itself:
        process.wait()
        elapsed = time.monotonic() - start
        return elapsed, elapsed, int(open(kib_file).read().split()[-1])
    pid = child_of(process.pid)
    mapped = idle = None
    last_ticks, last_change = None, start
    next_window_check = 0.0
    while time.monotonic() - start < TIMEOUT and pid is not None:
        now = time.monotonic()
        ticks = cpu_ticks(pid)
        if ticks is None:
            break
        if ticks != last_ticks:
            last_ticks, last_change = ticks, now
        if mapped is None and now >= next_window_check:
            if visible_window(pid, window_name, env):
                mapped = time.monotonic() - start
            next_window_check = time.monotonic() + 0.02
        if mapped is not None and now - last_change >= QUIET:
            idle = max(mapped, last_change - start)
            break
        time.sleep(POLL)
    if pid is not None:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.kill(pid, signal.SIGKILL)
        process.wait()
    try:
        peak = int(open(kib_file).read().split()[-1])
    except (OSError, ValueError, IndexError):
        peak = None
    return mapped, idle, peak


def start_session(prefix):
    """A session of the run's own: a home and XDG folders in a scratch folder, a virtual display and a
    session bus. Returns (env, work, end), end() ending them."""
    work = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ)
    for name in ("home", "data", "config", "cache", "runtime"):
        os.makedirs(os.path.join(work, name), mode=0o700)
    env.update(HOME=f"{work}/home", XDG_DATA_HOME=f"{work}/data", XDG_CONFIG_HOME=f"{work}/config",
               XDG_CACHE_HOME=f"{work}/cache", XDG_RUNTIME_DIR=f"{work}/runtime", NO_AT_BRIDGE="1")
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    env["DISPLAY"] = ":" + os.read(read_end, 64).decode().strip()
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                         env=env, capture_output=True, text=True).stdout.split()
    env["DBUS_SESSION_BUS_ADDRESS"], bus_pid = bus[0], int(bus[1])

    def end():
        os.kill(bus_pid, signal.SIGTERM)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    return env, work, end


def main():
    bin_dir, text = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    only = sys.argv[4].split(",") if len(sys.argv) > 4 else None
    size = os.path.getsize(text)
    env, work, end_session = start_session("vostrel-user-path-")
    try:
        subprocess.run([f"{bin_dir}/regctl", f"{bin_dir}/Pendlow.so"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        programs = [("vostrel", [f"{bin_dir}/vostrel", text], "^Create File$", False),
                    ("vim -es -c q", ["vim", "-es", "-c", "q", text], None, True),
                    ("featherpad", ["featherpad", text], None, False),
                    ("mousepad", ["mousepad", text], None, False),
                    ("gedit", ["gedit", text], None, False),
                    ("kate", ["kate", "-n", text], None, False)]
        programs = [p for p in programs if shutil.which(p[1][0]) and (not only or p[0] in only)]
        results = {name: [] for name, *_ in programs}
        for _ in range(rounds):
            for name, command, window, exits in programs:
                results[name].append(measure(command, window, env, work, exits))
    finally:
        end_session()

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    def shown(seconds):
        return f"> {TIMEOUT:.0f} s" if seconds is None else f"{seconds:.3f} s"

    print(f"{os.path.basename(text)}: {size / 2**20:.0f} MiB, {rounds} alternating rounds (medians), "
          f"load average {os.getloadavg()[0]:.1f}")
    ours = {k: median([r[i] for r in results["vostrel"]]) for i, k in enumerate(("mapped", "idle", "peak"))}
    for name, runs in results.items():
        mapped = median([r[0] for r in runs]) if all(r[0] is not None for r in runs) else None
        idle = median([r[1] for r in runs]) if all(r[1] is not None for r in runs) else None
        peak = median([r[2] for r in runs])
        line = f"  {name:14} mapped {shown(mapped):>9}  idle {shown(idle):>9}"
        line += f"  peak {peak / 1024:7.0f} MiB = {peak * 1024 / size:.2f}x file" if peak else "  peak ?"
        if name != "vostrel":
            if mapped and ours["mapped"]:
                line += f"  ours/theirs mapped {ours['mapped'] / mapped:.2f}"
            if idle and ours["idle"]:
                line += f", idle {ours['idle'] / idle:.2f}"
        print(line)


if __name__ == "__main__":
    main()
