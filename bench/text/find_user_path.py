#!/usr/bin/env python3
"""Find on the user's path, timed from outside: the real program started on the file under a virtual
display, its find window opened with Ctrl+F, the word typed, and then, round after round, "&Find"
pressed until the editor has the focus back with the match selected, against `grep -i -m1 WORD FILE`
as a whole process, in alternating rounds (grep, ours, grep, ours ...). Between rounds the caret goes
back to the start of the text (Ctrl+Home), so every round searches the same stretch.

Ours is timed from the moment xdotool is started to press the key until the focus is seen on the
editor (polled with xdotool, a few milliseconds a look): the key's delivery and the polling count
against ours.

Usage: find_user_path.py VOSTREL_BIN_DIR FILE WORD [ROUNDS]. Needs Xvfb, xdotool, xclip, dbus-daemon.
"""
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from user_path import child_of, cpu_ticks, start_session  # noqa: E402

TIMEOUT = 120.0


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.005)
    sys.exit(f"timed out waiting for {what}")


def wait_idle(pid, quiet=0.3):
    last, since = None, time.monotonic()
    while True:
        ticks = cpu_ticks(pid)
        if ticks is None:
            sys.exit("the program ended")
        if ticks != last:
            last, since = ticks, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.01)


def window(env, pid, name):
    return xdotool(env, "search", "--onlyvisible", "--all", "--pid", str(pid), "--name", name).split("\n")[0]


def focused_name(env):
    return xdotool(env, "getwindowfocus", "getwindowname")


def main():
    bin_dir, text, word = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2]), sys.argv[3]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    env, work, end_session = start_session("vostrel-find-")
    program = None
    ours, grep = [], []
    try:
        subprocess.run([f"{bin_dir}/regctl", f"{bin_dir}/Pendlow.so"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        program = subprocess.Popen([f"{bin_dir}/vostrel", text], env=env, cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid = program.pid
        editor = wait_for(lambda: window(env, pid, "^Create File$"), "the editor")
        wait_idle(pid)
        xdotool(env, "windowfocus", "--sync", editor)
        xdotool(env, "key", "ctrl+f")
        finder = wait_for(lambda: window(env, pid, "^Form3$"), "the find window")
        xdotool(env, "windowfocus", "--sync", finder)
        xdotool(env, "type", word)
        xdotool(env, "key", "Tab", "Tab")  # the word's field, then Cancel, then Find
        wait_idle(pid)
        for _ in range(rounds):
            start = time.monotonic()
            subprocess.run(["grep", "-i", "-m1", word, text], stdout=subprocess.DEVNULL, check=True)
            grep.append(time.monotonic() - start)

            start = time.monotonic()
            xdotool(env, "key", "space")
            wait_for(lambda: focused_name(env) == "Create File", "the match")
            ours.append(time.monotonic() - start)
            wait_idle(pid, 0.2)
            if len(ours) == 1:  # the match is what is selected: copied, and read back from the clipboard
                xdotool(env, "key", "ctrl+c")
                copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env, timeout=10,
                                        capture_output=True, text=True).stdout
                if copied.lower() != word.lower():
                    sys.exit(f"selected {copied[:80]!r} instead of the word")
            xdotool(env, "key", "ctrl+Home")
            xdotool(env, "windowfocus", "--sync", finder)
            wait_idle(pid, 0.2)
    finally:
        if program:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
        end_session()

    ours_ms, grep_ms = statistics.median(ours) * 1000, statistics.median(grep) * 1000
    print(f"find of {word!r} in {os.path.basename(text)} ({os.path.getsize(text) / 2**20:.0f} MiB), "
          f"{rounds} alternating rounds, load average {os.getloadavg()[0]:.1f}")
    print(f"  ours (Find pressed until the match is selected): median {ours_ms:.0f} ms, "
          f"rounds {' '.join(f'{t * 1000:.0f}' for t in ours)}")
    print(f"  grep -i -m1 (whole process): median {grep_ms:.0f} ms, "
          f"rounds {' '.join(f'{t * 1000:.0f}' for t in grep)}")
    print(f"  ours/grep time {ours_ms / grep_ms:.2f}, speed ours/grep {grep_ms / ours_ms:.2f}")


if __name__ == "__main__":
    main()
