#!/usr/bin/env python3
"""Reads hyperfine JSON exports of one comparison (ours first, the peer second) and prints
the medians over all runs of all rounds, and their ratio."""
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
verdict = "met" if ratio <= target else "MISSED"
print(f"{name:<34} ours {a * 1000:9.1f} ms  peer {b * 1000:9.1f} ms  ratio {ratio:5.2f}  "
      f"(target <= {target:.2f}, {verdict}; {len(times[ours[0]])}+{len(times[peer[0]])} runs)")
