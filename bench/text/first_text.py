#!/usr/bin/env python3
"""The first text a user sees, timed from outside: each program started on the file under a virtual
display, until its window shows the file's text, judged by looking at the screen where the window is
(the share of dark pixels in the window's middle, where the text goes, between INK and half). A window that
maps empty and fills in later is timed when it fills in. Rounds alternate the programs (A B A B); the
medians and the ratios to ours are printed.

Usage: first_text.py VOSTREL_BIN_DIR FILE [ROUNDS [NAME,NAME...]]. Needs Xvfb, xdotool, dbus-daemon;
peers that are not installed are left out.
"""
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from user_path import child_of, start_session  # noqa: E402

TIMEOUT = 30.0
INK = 0.02          # the share of dark pixels that text fills a page with: an empty page has none, and a
                    # window not yet painted, black, has all
DARK = bytes(range(0x80))


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The virtual display, read window by window."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x.XSetErrorHandler(ctypes.cast(self.handler, ctypes.c_void_p))
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int] + [ctypes.c_void_p] * 3
        self.x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        self.x.XDisplayWidth.argtypes = self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        screen = self.x.XDefaultScreen(self.display)
        self.width = self.x.XDisplayWidth(self.display, screen)
        self.height = self.x.XDisplayHeight(self.display, screen)

    def ink(self, window):
        """The share of dark pixels in the window's middle (below its bars, inside its edges); None when
        the window cannot be read."""
        root, x, y, w, h, border, depth = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                                           ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint())
        if not self.x.XGetGeometry(self.display, window, *(ctypes.byref(v) for v in (root, x, y, w, h, border,
                                                                                      depth))):
            return None
        # Read from the screen where the window lies, clipped to the screen: a window reaching past the
        # screen's edge cannot be read itself.
        ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, root, 0, 0, ctypes.byref(ax), ctypes.byref(ay),
                                     ctypes.byref(child))
        top, bottom = ay.value + int(h.value * 0.25), ay.value + int(h.value * 0.85)
        left, right = ax.value + int(w.value * 0.05), ax.value + int(w.value * 0.95)
        top, left = max(top, 0), max(left, 0)
        bottom, right = min(bottom, self.height), min(right, self.width)
        if bottom <= top or right <= left:
            return None
        image = self.x.XGetImage(self.display, root, left, top, right - left, bottom - top, 0xFFFFFFFF, 2)
        if not image:
            return None
        picture = image.contents
        width, height, stride = picture.width, picture.height, picture.bytes_per_line
        try:
            if picture.bits_per_pixel != 32:
                return None
            data = ctypes.string_at(picture.data, stride * height)
        finally:
            self.x.XDestroyImage(image)  # the fields are read before: they go with it
        sampled = dark = 0
        for row in range(0, height, 3):
            line = data[row * stride: row * stride + width * 4: 8]
            sampled += len(line)
            dark += len(line) - len(line.translate(None, DARK))  # the blue byte of every second pixel
        return dark / sampled if sampled else None


def window_of(pid, name, env):
    command = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
    if name:
        command += ["--all", "--name", name]
    found = subprocess.run(command, capture_output=True, text=True, env=env).stdout.split()
    return int(found[-1]) if found else None


def measure(command, window_name, env, work, screen):
    """Returns (mapped seconds, first text seconds); None for one not reached."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    pid = process.pid
    mapped = text = None
    window = None
    while time.monotonic() - start < TIMEOUT and process.poll() is None:
        if window is None:
            window = window_of(pid, window_name, env)
            if window is None:
                time.sleep(0.005)
                continue
            mapped = time.monotonic() - start
        share = screen.ink(window)
        if share is not None and INK <= share <= 0.5:
            text = time.monotonic() - start
            break
        time.sleep(0.003)
    try:
        os.kill(pid, signal.SIGTERM)
        process.wait(timeout=10)
    except ProcessLookupError:
        pass
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return mapped, text


def main():
    bin_dir, text = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    only = sys.argv[4].split(",") if len(sys.argv) > 4 else None
    env, work, end_session = start_session("vostrel-first-text-")
    try:
        subprocess.run([f"{bin_dir}/regctl", f"{bin_dir}/Pendlow.so"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        screen = Screen(env["DISPLAY"])
        programs = [("vostrel", [f"{bin_dir}/vostrel", text], "^Create File$"),
                    ("gedit", ["gedit", text], None),
                    ("mousepad", ["mousepad", text], None),
                    ("featherpad", ["featherpad", text], None),
                    ("kate", ["kate", "-n", text], None)]
        programs = [p for p in programs if shutil.which(p[1][0]) and (not only or p[0] in only)]
        results = {name: [] for name, *_ in programs}
        for _ in range(rounds):
            for name, command, window in programs:
                results[name].append(measure(command, window, env, work, screen))
    finally:
        end_session()

    def median(values):
        return statistics.median(values) if values and all(v is not None for v in values) else None

    print(f"{os.path.basename(text)}: {os.path.getsize(text) / 2**20:.0f} MiB, {rounds} alternating rounds "
          f"(medians), load average {os.getloadavg()[0]:.1f}")
    ours = median([r[1] for r in results["vostrel"]])
    for name, runs in results.items():
        mapped, first = median([r[0] for r in runs]), median([r[1] for r in runs])
        line = f"  {name:11} mapped {mapped if mapped is None else f'{mapped:.3f} s':>9}  first text " \
               f"{'never' if first is None else f'{first:.3f} s':>9}  rounds {[None if r[1] is None else round(r[1], 3) for r in runs]}"
        if name != "vostrel" and first and ours:
            line += f"  ours/theirs {ours / first:.2f}"
        print(line)


if __name__ == "__main__":
    main()
