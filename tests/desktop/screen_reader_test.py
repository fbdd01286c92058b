#!/usr/bin/python3
"""What a blind user hears: the desktop's screen reader run against the program itself.

Run under accessibility_bus.sh (a virtual display, a private session bus and its accessibility bus):
    accessibility_bus.sh screen_reader_test.py FOLDER_OF_VOSTREL
The screen reader speaks through speech-dispatcher and espeak-ng into libao's null output; what it
says is read from its debug log ("SPEECH OUTPUT:" lines), which a small launcher makes line-buffered.
Exits 77 (skipped) when the screen reader is not installed or does not start.
"""

import os
import re
import shutil
import subprocess
import sys
import time

SKIP = 77
SETTLE = 1.6  # the reader drops focus changes that are out of date by the time it gets to them

bin_dir = os.path.realpath(sys.argv[1])
work = os.environ["A11Y_WORK"]
home = os.environ["HOME"]
log_path = os.path.join(work, "orca.log")
processes = []
failures = []


def skip(reason):
    print("SKIPPED: " + reason, file=sys.stderr)
    sys.exit(SKIP)


def speech_lines():
    try:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            return [spoken(line) for line in log if "SPEECH OUTPUT:" in line]
    except FileNotFoundError:
        return []


def spoken(line):
    """The words of one "SPEECH OUTPUT: 'words' {voice}" line."""
    text = line.split("SPEECH OUTPUT:", 1)[1].strip()
    quoted = re.match(r"'(.*)'\s*(\{.*\})?$", text)
    return (quoted.group(1) if quoted else text).strip()


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=10).stdout


def heard_after(action):
    """Runs the action and returns what the reader said for it, as one string."""
    before = len(speech_lines())
    action()
    time.sleep(SETTLE)
    # On a busy machine the reader lags: wait while it is still speaking, up to a bound.
    deadline = time.monotonic() + 4
    count = len(speech_lines())
    while time.monotonic() < deadline:
        time.sleep(0.4)
        now = len(speech_lines())
        if now == count:
            break
        count = now
    return " | ".join(speech_lines()[before:])


def key(*keys):
    return heard_after(lambda: xdotool("key", "--clearmodifiers", *keys))


def expect(what, said, *parts):
    missing = [part for part in parts if part not in said]
    status = "ok" if not missing else "FAILED"
    print(f"{status}: {what}: heard \"{said}\"")
    if missing:
        failures.append(f"{what}: expected {missing} in \"{said}\"")


def expect_not(what, said, part):
    if part in said:
        print(f"FAILED: {what}: heard \"{said}\"")
        failures.append(f"{what}: \"{part}\" should not be in \"{said}\"")


def set_up_speech():
    config_home = os.environ.get("XDG_CONFIG_HOME", os.path.join(home, ".config"))
    config = os.path.join(config_home, "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", config, dirs_exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "a") as conf:
        conf.write('\nAudioOutputMethod "libao"\nDefaultModule espeak-ng\n')
    # Without a sound card the stock output blocks the reader.
    with open(os.path.join(home, ".libao"), "w") as libao:
        libao.write("default_driver=null\n")


def start_reader():
    launcher = os.path.join(work, "reader_launcher.py")
    with open(launcher, "w") as out:
        out.write(
            "import runpy, sys\n"
            "from orca import debug\n"
            "debug.debugLevel = debug.LEVEL_INFO\n"
            "debug.debugFile = open(sys.argv[1], 'w', buffering=1, encoding='utf-8')\n"
            "sys.argv = ['orca']\n"
            "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
    reader = subprocess.Popen(["/usr/bin/python3", launcher, log_path], stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(work, "orca.err"), "w"))
    processes.append(reader)
    if not wait_for(lambda: any("Screen reader on" in line for line in speech_lines()), 20):
        skip("the screen reader did not start (see its log)")


def find_window(title):
    found = []

    def look():
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True).stdout.split()
        found[:] = ids[:1]
        return bool(ids)

    return found[0] if wait_for(look, 20) else None


def mount_point(path):
    path = os.path.realpath(path)
    while not os.path.ismount(path):
        path = os.path.dirname(path)
    return path


def start_program():
    docs = os.path.join(work, "docs")
    os.makedirs(docs)
    for name in ("alpha.txt", "beta.txt"):
        with open(os.path.join(docs, name), "w") as f:
            f.write("x\n")
    os.makedirs(os.path.join(docs, "sub"))
    program = subprocess.Popen([os.path.join(bin_dir, "vostrel")], cwd=docs,
                               stdout=open(os.path.join(work, "vostrel.log"), "w"), stderr=subprocess.STDOUT)
    processes.append(program)
    window = find_window("Form1")
    if not window:
        failures.append("the main window did not appear")
    return window, docs


def walk_the_main_window(window, docs):
    said = heard_after(lambda: xdotool("windowfocus", "--sync", window))
    # Each control of the pane by its own name, the drive list with its drive.
    expect("the drive list on landing", said, "From: drive", "combo box", mount_point(docs))
    said = key("alt+Down")
    expect("the drive list opened, at its drive", said, "From: drive", mount_point(docs))
    said = key("Escape")
    expect("the drive list closed again", said, "From: drive combo box")
    said = key("Tab")
    expect("the folder list and its current entry on landing", said, "From: folders", "docs")
    said = key("Down")
    expect("the next folder", said, "sub")
    said = key("Tab")
    expect("the file list and its current entry", said, "From: files", "alpha.txt")
    said = key("Down")
    expect("the next file", said, "beta.txt")
    said = key("Tab")
    expect("a button, by its caption without its padding", said, "Delete push button")
    expect_not("a button's name", said, "Delete  ")
    said = key("space")
    expect("the popup menu, on opening", said, "File")
    key("Escape")


def open_the_editor():
    """Opens the editor with "&Create" (the other button with that access key is disabled)."""
    before = len(speech_lines())
    xdotool("key", "--clearmodifiers", "alt+c")
    editor = find_window("Create File")
    if not editor:
        failures.append("the editor did not open")
        return
    # No window manager: the editor gets the keyboard when told.
    xdotool("windowfocus", "--sync", editor)
    time.sleep(SETTLE)
    said = " | ".join(speech_lines()[before:])
    expect("the editor's text area, by its name", said, "Text")
    write_in_the_editor()


def write_in_the_editor():
    key("H", "e", "l", "l", "o", "space", "w", "o", "r", "l", "d", "Return")
    key("L", "i", "n", "e", "space", "t", "w", "o")
    said = key("Up")
    expect("a line, whole", said, "Hello world")
    expect_not("a line cut short", said.replace("Hello world", ""), "Hello worl")
    said = key("Down")
    expect("the last line, whole", said, "Line two")
    said = key("BackSpace")
    expect("the character BackSpace deletes", said, "o")
    said = key("shift+Left", "shift+Left")
    expect("a selection as it grows", said, "selected")
    said = key("Left")
    expect("a selection collapsed with Left", said, "unselected")
    said = key("F10")
    expect("F10 opens the menu bar", said, "File")
    key("Escape")


def main():
    if not shutil.which("orca") or not os.path.exists("/usr/bin/python3"):
        skip("orca is not installed")
    set_up_speech()
    start_reader()
    window, docs = start_program()
    if window:
        walk_the_main_window(window, docs)
        open_the_editor()
        if processes[-1].poll() is not None:
            status = processes[-1].returncode
            failures.append(f"the program ended (status {status}) while the reader listened")
    for line in failures:
        print("FAILED: " + line, file=sys.stderr)
    return 1 if failures else 0


try:
    code = main()
finally:
    if os.environ.get("KEEP_LOG"):
        shutil.copy(log_path, os.environ["KEEP_LOG"])
        shutil.copy(os.path.join(work, "orca.err"), os.environ["KEEP_LOG"] + ".err")
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
sys.exit(code)
