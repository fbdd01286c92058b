#!/usr/bin/env python3
"""Writes the benchmark text: 100 MiB of UTF-8 prose in 1.2 million lines (LF), among them a hundred
lines of 20 KiB and one of 1 MiB, with the word "Quetzalcoatl" once, in the last few hundred lines.
Deterministic: the same seed gives the same bytes."""
import random
import sys

TOTAL = 100 * 1024 * 1024
LINES = 1_200_000
LONG_LINES = 100
LONG_SIZE = 20 * 1024
HUGE_SIZE = 1024 * 1024
NEEDLE = "Quetzalcoatl"

WORDS = ("the of and to in is was for on that with as by at from his her it an were are which this be "
         "editor window file folder copy move delete text saved line break caret selection mouse key "
         "press clipboard paste undo find replace word letter case café naïve résumé über").split()


def line_of(rng, size):
    parts, length = [], 0
    while length < size:
        word = rng.choice(WORDS)
        if rng.random() < 0.1:
            word = word.capitalize()
        parts.append(word)
        length += len(word.encode()) + 1
    text = " ".join(parts)
    return text.encode()[:size].decode("utf-8", "ignore")


def main(path):
    rng = random.Random(1)
    special = {LINES // 2: HUGE_SIZE}
    for i in range(LONG_LINES):
        special[(i * 11939 + 5000) % LINES] = LONG_SIZE
    budget = TOTAL - sum(special.values()) - LINES  # one newline per line
    regular = LINES - len(special)
    average = budget / regular
    needle_line = LINES - 300
    written = 0
    with open(path, "wb") as out:
        for i in range(LINES):
            if i == LINES - 1:
                size = TOTAL - written - 1
            elif i in special:
                size = special[i]
            else:
                size = max(1, int(rng.gauss(average, average / 3)))
            text = line_of(rng, size)
            if i == needle_line:
                text = text[: len(text) // 2] + NEEDLE.lower() + text[len(text) // 2 :]
            data = (text + "\n").encode()
            out.write(data)
            written += len(data)
    print(f"{path}: {written} bytes, {LINES} lines", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/tmp/vostrel-bench-100mib.txt")
