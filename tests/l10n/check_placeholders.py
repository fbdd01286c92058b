#!/usr/bin/env python3
"""Every translation keeps its source's placeholders (%1, %2 ...), its one access key where the source has
one, and its line breaks: a lost "%1" drops a path from a message, a lost "&" the key that reaches a
control. Usage: check_placeholders.py CATALOG.ts...; exits 1 on the first catalog with a fault."""
import re
import sys
import xml.etree.ElementTree as ET


def faults(path):
    for context in ET.parse(path).getroot().iter("context"):
        name = context.find("name").text
        for message in context.iter("message"):
            source = message.find("source").text or ""
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.findall("numerusform")] or [translation.text or ""]
            for text in forms:
                where = f"{path}: {name}: {source!r} -> {text!r}"
                if sorted(set(re.findall(r"%\d", text))) != sorted(set(re.findall(r"%\d", source))):
                    yield where + ": other placeholders"
                if source.replace("&&", "").count("&") != text.replace("&&", "").count("&"):
                    yield where + ": other access keys"
                if source.count("\n") != text.count("\n"):
                    yield where + ": other line breaks"


found = [fault for path in sys.argv[1:] for fault in faults(path)]
print("\n".join(found), file=sys.stderr)
sys.exit(1 if found else 0)
