#!/usr/bin/env python3
"""Makes the benchmark tree: FOLDERS folders of FILES files each, of 1 to 8 KiB (fixed seed), or of
MIN to MAX bytes when given:  make_tree.py ROOT FOLDERS FILES [MIN MAX]"""
import os
import random
import sys

root, folders, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
low, high = (int(sys.argv[4]), int(sys.argv[5])) if len(sys.argv) > 5 else (1024, 8192)
rng = random.Random(20240601)
for f in range(folders):
    folder = os.path.join(root, f"folder{f:03d}")
    os.makedirs(folder, exist_ok=True)
    for n in range(files):
        with open(os.path.join(folder, f"file{n:03d}.dat"), "wb") as out:
            out.write(rng.randbytes(rng.randint(low, high)))
