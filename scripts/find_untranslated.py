#!/usr/bin/env python3
"""Lists texts in the windows' code that a user would read but that do not go through the translator:
a literal with words in it (a space between letters), or any literal handed straight to a caption,
title, tooltip, accessible name, menu or message. Names that are the same in every language (the forms'
names, the program's name, font families) are listed below. Exits 1 when it finds any."""
import pathlib
import re
import sys

FOLDERS = ["app", "platform/forms", "platform/dialogs", "platform/sysdlg", "platform/text", "platform/clipboard",
           "platform/vfs"]
# Shown as they are in every language.
NAMES = {"Form1", "Form2", "Form3", "cm", "Vostrel", "Vosterl", "Liberation Sans", "Nimbus Sans", "AaBbYyZz",
         "Sans Serif", "%1\\n%2"}
LITERAL = r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)'
WORDS = re.compile(LITERAL)
SHOWN = re.compile(r'(?:setText|setWindowTitle|setToolTip|setAccessibleName|setAccessibleDescription|addMenu|'
                   r'addAction|addItem|addRow|setPlaceholderText|MsgBox|InputBox|QLabel|QPushButton|QCheckBox|'
                   r'QGroupBox|QMenu)\(\s*' + LITERAL)


def findings(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                code = line.split("//", 1)[0]
                if "setObjectName" in code or "findChild" in code:
                    continue
                texts = {m.group(1) for m in SHOWN.finditer(code)}
                texts |= {m.group(1) for m in WORDS.finditer(code) if re.search(r"[A-Za-z] +[A-Za-z]", m.group(1))}
                for text in sorted(texts - NAMES):
                    yield f"{path.relative_to(root)}:{number}: \"{text}\""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(findings(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} texts do not go through the translator (wrap them in tr() or "
              "QCoreApplication::translate(), or list a name in scripts/find_untranslated.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
