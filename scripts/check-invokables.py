#!/usr/bin/env python3
"""Checks that every Q_INVOKABLE of the application is called from QML: a method that only C++
calls is a plain method, and one nobody calls goes. A call counts when a QML file of the
application (or of its QML tests) names the method followed by "(", or C++ invokes it by name
(QMetaObject::invokeMethod(..., "name", ...)). Prints each method without a caller and exits 1;
silent on success.
"""
import os
import re
import sys

INVOKABLE = re.compile(r'Q_INVOKABLE\s+(?:static\s+)?(?:virtual\s+)?[\w:<>,*&\s]+?\b(\w+)\s*\(')


def files(root, top, endings):
    for directory, _, names in os.walk(os.path.join(root, top)):
        for name in sorted(names):
            if name.endswith(endings):
                yield os.path.join(directory, name)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    qml = ""
    for top in ("Quillbay", "tests/app/qml"):
        for path in files(root, top, (".qml", ".js")):
            qml += open(path, errors="replace").read()
    cpp = ""
    for top in ("Quillbay", "tests/app"):
        for path in files(root, top, (".cpp", ".h")):
            cpp += open(path, errors="replace").read()
    offences = []
    for path in files(root, "Quillbay", (".h",)):
        for number, line in enumerate(open(path, errors="replace"), 1):
            match = INVOKABLE.search(line)
            if not match:
                continue
            name = match.group(1)
            if re.search(r'\b' + name + r'\s*\(', qml) or f'"{name}"' in cpp:
                continue
            where = os.path.relpath(path, root)
            offences.append(f"{where}:{number}: Q_INVOKABLE {name} has no caller in QML")
    for offence in offences:
        print(f"check-invokables: {offence}", file=sys.stderr)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
