#!/usr/bin/env python3
"""Checks that every text item of the application's QML draws plain text.

A Text, Label, TextEdit or TextArea left at its default format reads a name holding "<img>"
or "<font>" as markup: it would fetch the image and draw the markup instead of the name. So
each such item under Quillbay/qml and Quillbay/dev sets

    textFormat: Text.PlainText          (TextEdit.PlainText for the editable ones)

among its own properties. An item whose text is markup the product writes itself may set
another format, with a comment on that line or the line above saying why.

The style's tooltip is such an item too: an attached "ToolTip.text:" holds a literal text or
a text of ours, said so by a comment on that line or the line above; outside text goes in a
PlainToolTip.

Prints each offence as "file:line: reason" and exits 1; silent on success.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["Quillbay/qml", "Quillbay/dev"]
# The Qt types whose default format guesses at markup.
TYPES = ("Text", "Label", "TextEdit", "TextArea")
OPENING = re.compile(r"(?<![\w.])(" + "|".join(TYPES) + r")\s*\{")
ATTACHED_TIP = re.compile(r"(?<![\w.])ToolTip\.text\s*:\s*([^;}\n]*)")
FORMAT = re.compile(r"^\s*textFormat\s*:\s*(\w+)\.(\w+)\s*$")


def blank_comments_and_strings(source):
    """The source with comments and string contents replaced by spaces, line breaks kept, so
    braces inside them don't count and offsets stay the same."""
    out = []
    i = 0
    n = len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in source[i:end]))
            i = end
        elif c in "\"'`":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(c + "".join(ch if ch == "\n" else " " for ch in source[i + 1:end - 1]))
            out.append(c if end - 1 > i else "")
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def own_lines(code, start):
    """The lines of the object whose "{" is at `start`, as (line number from its opening line,
    text), with everything inside a child object or a function blanked out."""
    depth = 0
    kept = []
    for c in code[start:]:
        if c == "{":
            depth += 1
            kept.append(" ")
        elif c == "}":
            depth -= 1
            if depth == 0:
                break
            kept.append(" ")
        else:
            kept.append(c if depth == 1 or c == "\n" else " ")
    return list(enumerate("".join(kept).split("\n")))


def check_file(path, relative):
    with open(path, encoding="utf-8") as handle:
        source = handle.read()
    code = blank_comments_and_strings(source)
    source_lines = source.split("\n")
    offences = []
    for match in OPENING.finditer(code):
        kind = match.group(1)
        brace = match.end() - 1
        line_number = code.count("\n", 0, match.start()) + 1
        first = code.count("\n", 0, brace) + 1
        formats = []
        for index, text in own_lines(code, brace):
            for part in text.split(";"):
                found = FORMAT.match(part)
                if found:
                    formats.append((first + index, found.group(2)))
        if not formats:
            offences.append(f"{relative}:{line_number}: {kind} without textFormat: Text.PlainText")
            continue
        for format_line, value in formats:
            if value == "PlainText":
                continue
            if not commented(source_lines, format_line):
                offences.append(f"{relative}:{format_line}: {kind} with textFormat {value} "
                                "and no comment saying the product writes its markup")
    for number, line in enumerate(code.split("\n"), 1):
        tip = ATTACHED_TIP.search(line)
        if not tip or re.fullmatch(r'"\s*"', tip.group(1).strip()):
            continue
        if not commented(source_lines, number):
            offences.append(f"{relative}:{number}: ToolTip.text of outside text: use PlainToolTip, "
                            "or say in a comment that the text is ours")
    return offences


def commented(source_lines, number):
    """Whether line `number` (from 1) or the line above carries a comment."""
    said = source_lines[number - 1]
    above = source_lines[number - 2] if number >= 2 else ""
    return "//" in said or above.strip().startswith("//")


def main():
    offences = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith(".qml"):
                    continue
                path = os.path.join(base, name)
                offences += check_file(path, os.path.relpath(path, ROOT))
    for offence in sorted(offences):
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
