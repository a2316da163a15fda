#!/usr/bin/env python3
"""Fails when a text a Linux user sees names a macOS thing.

Reads the texts the screenshot harness wrote beside each picture ("<shot>.txt" beside
"<shot>.png", one text per line) in every FOLDER given, and, with --cli, what quillbay-cli
prints for `scan`, `protect`, `health`, `startup` and `insights` on an empty temporary home
and the tool descriptions its tool server lists (`tools/list` over `quillbay-cli mcp`).
With --sources ROOT it also reads every string literal of the QML and C++ under
ROOT/Quillbay, ROOT/cli and ROOT/core, so the texts no picture shows (sheets, popovers,
dialogs, alerts, error lines) are checked too. Every line is matched against WORDS after the
parts EXCEPTIONS name are taken out; a source text only macOS reaches is listed in
SOURCE_EXCEPTIONS with its reason. Prints each offence (where, the word, the line) and exits
1; prints a one-line summary on success. A folder without any picture texts fails too: the
check would pass on nothing.

Usage: scripts/check-linux-words.py [--cli build/bin/quillbay-cli] [--sources .] [FOLDER...]
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# The macOS words no text may hold on Linux: (shown name, pattern).
WORDS = [
    ("Full Disk Access", re.compile(r"Full Disk Access", re.I)),
    ("Finder", re.compile(r"\bFinder\b")),
    ("macOS", re.compile(r"\bmacOS\b", re.I)),
    ("Mac", re.compile(r"\bMac\b")),
    ("~/Library", re.compile(r"~/Library\b")),
    ("/Applications", re.compile(r"/Applications\b")),
    ("Gatekeeper", re.compile(r"Gatekeeper", re.I)),
    ("FileVault", re.compile(r"FileVault", re.I)),
    ("XProtect", re.compile(r"XProtect", re.I)),
    ("System Integrity", re.compile(r"System Integrity", re.I)),
    ("Time Machine", re.compile(r"Time Machine", re.I)),
    ("Spotlight", re.compile(r"\bSpotlight\b")),
    ("iCloud", re.compile(r"iCloud", re.I)),
    ("keychain", re.compile(r"keychain", re.I)),
    ("Dynamic Island", re.compile(r"Dynamic Island", re.I)),
    ("MacBook", re.compile(r"MacBook", re.I)),
    ("notch", re.compile(r"\bnotch(es)?\b", re.I)),
    ("menu bar", re.compile(r"menu[ -]?bar", re.I)),
    ("⌘", re.compile(r"⌘")),
    ("System Settings", re.compile(r"System Settings", re.I)),
    ("App Store", re.compile(r"App Store", re.I)),
    ("Apple", re.compile(r"\bApple\b")),
    ("Dynamic-Island", re.compile(r"Dynamic-Island", re.I)),
    ("Cmd+", re.compile(r"(?<![\w-])(Cmd|Command)\s*\+", re.I)),
    ("Option-click", re.compile(r"\bOption[- ]click", re.I)),
    ("/Users/…/Library", re.compile(r"/Users/[^/\s]*/Library\b")),
    ("Library", re.compile(r"\bLibrary\b")),
]

# The forms a text without a space can still hold. Such a literal is otherwise an identifier,
# a key or a path fragment the code matches (menuBar, filevault, Library/Caches/pip).
FORM_WORDS = {"Dynamic-Island", "Cmd+", "Option-click", "/Users/…/Library", "⌘"}

# Parts of a line that may hold one of the words, each with its reason.
EXCEPTIONS = [
    # A recipe's title names what it finds, as "Xcode build data" names Xcode: the installer
    # apps "Install macOS …". It finds none on Linux, and the full scan listing shows it at 0 KB.
    (re.compile(r"\bmacOS installers\b"), "a recipe named by what it finds"),
]

# Source texts a Linux user never meets, each with the reason: (file pattern, text pattern,
# reason). The file pattern is matched against the path below ROOT.
SOURCE_EXCEPTIONS = [
    (r"(^|/)demo_(data|core_services)", r".",
     "the demo data set: what it shows is checked in its own pictures (--demo)"),
    (r"^(core/disk/(snapshot_remover|disk_ledger)\.cpp|core/clean/clean_report\.cpp|"
     r"Quillbay/model/snapshot_work\.cpp|Quillbay/views/disk/disk_rules\.cpp|"
     r"Quillbay/qml/disk/DiskView\.qml)$",
     r"Time Machine|macOS (removes|may ask|update)|the macOS update",
     "local snapshots: shown only for snapshots a reading found, and Linux keeps none"),
    (r"^core/scan/(catalog|explanations)\.cpp$", r".*(macOS installers|Install macOS|install macOS).*",
     "a recipe that finds nothing on Linux (platform/linux_absent.h): not shown in text"),
    (r"^core/scan/safety_guard\.cpp$", r"from /Applications",
     "the guard's reason for a path under /Applications, which Linux lacks"),
    (r"^core/protection/(code_signature|startup_risk)\.cpp$", r"\bApple\b",
     "Apple's signature comes from codesign alone, which Linux lacks"),
    (r"^core/protection/protection_scanner\.h$", r"\bMac\b",
     "names of known macOS adware: matched, shown only when one is installed"),
    (r"^core/sessions/artifact_scanner\.cpp$", r"Photos Library",
     "a folder name the artifact scan passes over, never shown"),
]

SOURCE_FOLDERS = ["Quillbay", "cli", "core"]
SOURCE_SUFFIXES = (".cpp", ".h", ".qml")

CLI_COMMANDS = ["scan", "protect", "health", "startup", "insights"]
TIMEOUT = 300


def offences_in(where, lines):
    found = []
    for number, line in enumerate(lines, 1):
        rest = line
        for pattern, _reason in EXCEPTIONS:
            rest = pattern.sub(" ", rest)
        for name, pattern in WORDS:
            if pattern.search(rest):
                found.append(f"{where}:{number}: {name}: {line.strip()}")
    return found


def string_literals(path):
    """(line, text) of every string literal of a C++ or QML file, comments left out: "…",
    raw strings R"d(…)d" and, in QML, '…'."""
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    qml = path.endswith(".qml")
    at, line, end = 0, 1, len(text)
    while at < end:
        c = text[at]
        if c == "\n":
            line += 1
            at += 1
        elif text.startswith("//", at):
            stop = text.find("\n", at)
            at = end if stop < 0 else stop
        elif text.startswith("/*", at):
            stop = text.find("*/", at + 2)
            stop = end if stop < 0 else stop + 2
            line += text.count("\n", at, stop)
            at = stop
        elif (c == "R" and text.startswith('"', at + 1)
              and (at == 0 or not (text[at - 1].isalnum() or text[at - 1] == "_"))):
            opening = re.match(r'R"([^(\s]*)\(', text[at:at + 20])
            if not opening:
                at += 1
                continue
            closing = ")" + opening.group(1) + '"'
            stop = text.find(closing, at + opening.end())
            stop = end if stop < 0 else stop
            literal = text[at + opening.end():stop]
            yield line, literal
            line += literal.count("\n")
            at = stop + len(closing)
        elif c == '"' or c == "'":
            stop = at + 1
            while stop < end and text[stop] != c and text[stop] != "\n":
                stop += 2 if text[stop] == "\\" else 1
            if c == '"' or qml:
                yield line, text[at + 1:stop]
            at = stop + 1
        else:
            at += 1


def source_offences(root):
    """(offences, number of texts read) over the string literals below the source folders."""
    offences, read = [], 0
    for top in SOURCE_FOLDERS:
        for folder, _dirs, names in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                where = os.path.relpath(path, root)
                excepted = [(re.compile(text), reason) for files, text, reason in SOURCE_EXCEPTIONS
                            if re.search(files, where)]
                for number, literal in string_literals(path):
                    # Paths and resource names the code matches are no sentences.
                    if literal.startswith(("/", "~/", "{", "*", "qrc:")):
                        continue
                    read += 1
                    rest = literal
                    for pattern, _reason in EXCEPTIONS + excepted:
                        rest = pattern.sub(" ", rest)
                    spaced = any(blank in literal.strip() for blank in " \t")
                    for word, pattern in WORDS:
                        if not spaced and word not in FORM_WORDS:
                            continue
                        if pattern.search(rest):
                            offences.append(f"{where}:{number}: {word}: {literal.strip()[:160]}")
    return offences, read


def picture_texts(folder):
    """(file, lines) of every "<shot>.txt" that has its "<shot>.png" beside it."""
    texts = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        if not os.path.exists(os.path.join(folder, name[:-4] + ".png")):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8", errors="replace") as file:
            texts.append((path, file.read().splitlines()))
    return texts


def sandbox(home):
    env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
    env["HOME"] = home
    for key, sub in (("XDG_DATA_HOME", ".local/share"), ("XDG_CONFIG_HOME", ".config"),
                     ("XDG_CACHE_HOME", ".cache")):
        env[key] = os.path.join(home, sub)
        os.makedirs(env[key], exist_ok=True)
    return env


def cli_texts(cli, env):
    """(where, lines) for each command's output and for the tool server's tool list."""
    outputs = []
    for command in CLI_COMMANDS:
        run = subprocess.run([cli, command], env=env, capture_output=True, text=True,
                             errors="replace", timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        outputs.append((f"quillbay-cli {command}", (run.stdout + run.stderr).splitlines()))
    requests = [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"protocolVersion": "2024-11-05", "capabilities": {},
                    "clientInfo": {"name": "check-linux-words", "version": "1"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
        {"jsonrpc": "2.0", "id": 2, "method": "tools/list"},
    ]
    run = subprocess.run([cli, "mcp"], env=env, capture_output=True, text=True, errors="replace",
                         timeout=TIMEOUT,
                         input="".join(json.dumps(request) + "\n" for request in requests))
    tools = None
    for line in run.stdout.splitlines():
        try:
            message = json.loads(line)
        except ValueError:
            continue
        if isinstance(message, dict) and message.get("id") == 2:
            tools = message.get("result", {}).get("tools")
    if not tools:
        raise SystemExit("check-linux-words: quillbay-cli mcp listed no tools")
    strings = []

    def gather(value):
        if isinstance(value, str):
            strings.extend(value.splitlines())
        elif isinstance(value, dict):
            for inner in value.values():
                gather(inner)
        elif isinstance(value, list):
            for inner in value:
                gather(inner)

    gather(tools)
    outputs.append(("quillbay-cli mcp tools/list", strings))
    return outputs


def main(argv):
    cli = None
    sources = None
    folders = []
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg in ("--cli", "--sources"):
            if not args:
                raise SystemExit(__doc__)
            value = os.path.abspath(args.pop(0))
            if arg == "--cli":
                cli = value
            else:
                sources = value
        elif arg.startswith("-"):
            raise SystemExit(__doc__)
        else:
            folders.append(arg)
    if cli is None and sources is None and not folders:
        raise SystemExit(__doc__)

    offences = []
    checked = 0
    for folder in folders:
        texts = picture_texts(folder)
        if not texts:
            offences.append(f"{folder}: no picture texts (<shot>.txt beside <shot>.png)")
        for path, lines in texts:
            offences += offences_in(path, lines)
            checked += 1
    if sources is not None:
        found, read = source_offences(sources)
        if read == 0:
            found.append(f"{sources}: no source texts read")
        offences += found
        checked += read
    if cli is not None:
        with tempfile.TemporaryDirectory() as home:
            for where, lines in cli_texts(cli, sandbox(home)):
                offences += offences_in(where, lines)
                checked += 1
    if offences:
        print("\n".join(offences), flush=True)
        print(f"check-linux-words: {len(offences)} macOS words in what a Linux user sees",
              file=sys.stderr)
        return 1
    print(f"check-linux-words: {checked} texts checked, no macOS words")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
