#!/usr/bin/env python3
"""Writes the benchmark text: 100 MiB of UTF-8 prose in 1.2 million lines (LF), among them a hundred
lines of 20 KiB and one of 1 MiB, with the word "Quetzalcoatl" once, in the last few hundred lines.
Deterministic: the same seed gives the same bytes.

Usage: generate_text.py PATH [--mib N] [--one-line] [--cyrillic]
  --mib N      N MiB instead of 100 (the line count grows with it)
  --one-line   the whole text as one line, the word near its end
  --cyrillic   mostly Cyrillic words (two bytes a letter)"""
import random
import sys

TOTAL = 100 * 1024 * 1024
LINES = 1_200_000
LONG_LINES = 100
LONG_SIZE = 20 * 1024
HUGE_SIZE = 1024 * 1024
NEEDLE = "Quetzalcoatl"

CYRILLIC = ("и в не на что с он как это по но они к у же вы за бы только его мне было вот от меня ещё "
            "нет о из ему теперь когда даже ну вдруг ли если уже или ни быть был него до вас нибудь опять "
            "уж вам ведь там потом себя ничего ей может они тут где есть надо ней для мы тебя их чем была "
            "файл папка окно текст строка правка копия поиск замена слово буква регистр file text").split()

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


def one_line(path, total, words):
    rng = random.Random(1)
    with open(path, "wb") as out:
        written = 0
        chunk = []
        needle_at = total - 4096
        placed = False
        while written < total - 1:
            word = rng.choice(words)
            if not placed and written >= needle_at:
                word = NEEDLE.lower()
                placed = True
            data = (word + " ").encode()
            data = data[: total - 1 - written]
            chunk.append(data)
            written += len(data)
            if len(chunk) > 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
        out.write(b"\n")
    print(f"{path}: {written + 1} bytes, one line", file=sys.stderr)


def main(path, total=TOTAL, words=None):
    global WORDS
    if words:
        WORDS = words
    lines = LINES * total // TOTAL
    rng = random.Random(1)
    special = {lines // 2: HUGE_SIZE}
    for i in range(LONG_LINES):
        special[(i * 11939 + 5000) % lines] = LONG_SIZE
    budget = total - sum(special.values()) - lines  # one newline per line
    regular = lines - len(special)
    average = budget / regular
    needle_line = lines - 300
    written = 0
    with open(path, "wb") as out:
        for i in range(lines):
            if i == lines - 1:
                size = total - written - 1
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
    print(f"{path}: {written} bytes, {lines} lines", file=sys.stderr)


if __name__ == "__main__":
    args = sys.argv[1:]
    path = next((a for a in args if not a.startswith("--") and not a.isdigit()), "/tmp/vostrel-bench-100mib.txt")
    total = int(args[args.index("--mib") + 1]) * 1024 * 1024 if "--mib" in args else TOTAL
    words = CYRILLIC if "--cyrillic" in args else WORDS
    if "--one-line" in args:
        one_line(path, total, words)
    else:
        main(path, total, words)
