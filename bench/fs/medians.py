#!/usr/bin/env python3
"""Reads hyperfine JSON exports of one comparison (ours first, the peer second) and prints
the medians over all runs of all rounds, and their ratio against the target (0: reported only)."""
import json
import statistics
import sys

name, target, files = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
times = {}
for path in files:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
def is_ours(command):
    return "fs_op " in command or "save_op editor " in command


ours, peer = [c for c in times if is_ours(c)], [c for c in times if not is_ours(c)]
a, b = statistics.median(times[ours[0]]), statistics.median(times[peer[0]])
ratio = a / b
# A target of 0 marks a comparison that is reported only.
verdict = "reported" if target <= 0 else f"target <= {target:.2f}, " + ("met" if ratio <= target else "MISSED")
print(f"{name:<34} ours {a * 1000:9.1f} ms  peer {b * 1000:9.1f} ms  ratio {ratio:5.2f}  "
      f"({verdict}; {len(times[ours[0]])}+{len(times[peer[0]])} runs)")
