#!/usr/bin/env python3
"""Checks that includes run one way between the layers of the code:

    core/platform <- core/vocabulary <- core/scan <- core/clean
        <- core/providers, core/sessions, core/disk, core/protection <- cli, Quillbay

and inside the application, its floors:

    Quillbay/base <- Quillbay/theme <- Quillbay/desktop <- Quillbay/model <- Quillbay/views
        <- Quillbay/shell <- Quillbay/harness <- Quillbay (main.cpp)

where each page's folder under Quillbay/views/ counts as a folder of the views floor (a page may
use another page's rules, never in a cycle).

An include is resolved as the compiler would: from the including file's folder, then from the
application's private include folders (read from Quillbay/CMakeLists.txt), then from the root,
so a bare "tray_item.h" counts where it lands.

A file may include its own folder, its own layer's other folders and any lower layer; an
include that runs up the order fails, and so does a cycle between the folders named above
(within a layer, e.g. sessions -> providers -> sessions).

The demo is a set of core services (Quillbay/demo, built by main.cpp and the tests alone),
never a branch in an operation: a file of Quillbay/model or Quillbay/views that names a demo
hook (acted..., simulated, isDemo..., sample(), tellActedOut, DemoCoreServices) fails too,
unless DEMO_HOOKS_KEPT gives the reason it stays.

Prints each offence and exits 1; silent on success.
"""
import os
import re
import sys

LAYERS = [
    ["core/platform"],
    ["core/vocabulary"],
    ["core/scan"],
    ["core/clean"],
    ["core/providers", "core/sessions", "core/disk", "core/protection"],
    ["cli", "Quillbay/base"],
    ["Quillbay/theme"],
    ["Quillbay/desktop"],
    ["Quillbay/model"],
    ["Quillbay/views"],
    ["Quillbay/shell"],
    ["Quillbay/harness"],
    ["Quillbay/demo"],
    ["Quillbay"],
]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")
DEMO_HOOK = re.compile(r"\b(?:[Aa]cted\w*|simulated|isDemo\w*|tellActedOut|DemoCoreServices)\b"
                       r"|\bsample\(\)")
DEMO_FREE = ("Quillbay/model", "Quillbay/views")
# Hooks still named on those floors: {path: (the words it may name, why they stay)}.
DEMO_HOOKS_KEPT = {}


def layer_of(path):
    """The layer folder a repository path belongs to, or None (tests, bench, generated)."""
    parts = path.split("/")
    if parts[:2] == ["Quillbay", "views"] and len(parts) > 3:
        return "/".join(parts[:3])  # a page's folder, on the views floor
    for length in (2, 1):
        folder = "/".join(parts[:length])
        if folder in RANK and len(parts) > length:
            return folder
    return None


def rank_of(folder):
    if folder.startswith("Quillbay/views/"):
        return RANK["Quillbay/views"]
    return RANK[folder]


def private_include_folders(root):
    """The folders QuillbayApp and its siblings put on their private include path."""
    with open(os.path.join(root, "Quillbay", "CMakeLists.txt"), errors="replace") as text:
        cmake = text.read()
    folders = []
    for block in re.findall(r"target_include_directories\(([^)]*)\)", cmake):
        words = block.split()
        if "PRIVATE" not in words:
            continue
        for word in words[words.index("PRIVATE") + 1:]:
            if word in ("PUBLIC", "INTERFACE"):
                break
            if not word.startswith("$"):
                folders.append("Quillbay/" + word)
    return folders


def resolve(root, path, included, private):
    """The repository path an include lands on, as the compiler searches for it."""
    searched = [os.path.dirname(path)]
    if path.startswith("Quillbay/"):
        searched += private
    for folder in searched:
        candidate = os.path.normpath(os.path.join(folder, included))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return included


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    private = private_include_folders(root)
    offences = []
    edges = {}  # folder -> {included folder: first include seen}
    for top in ("core", "cli", "Quillbay"):
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                source = layer_of(path)
                demo_free = path.startswith(DEMO_FREE)
                kept = DEMO_HOOKS_KEPT.get(path, (set(), ""))[0]
                with open(os.path.join(root, path), errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        hooks = DEMO_HOOK.findall(line) if demo_free else []
                        for hook in (hook for hook in hooks if hook not in kept):
                            offences.append(f"{path}:{number}: names the demo hook \"{hook}\": "
                                            "the demo's core services answer, never a branch")
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        target = layer_of(resolve(root, path, included, private))
                        if source is None or target is None:
                            continue
                        where = f"{path}:{number}: #include \"{included}\""
                        if rank_of(target) > rank_of(source):
                            offences.append(f"{where} runs up from {source} to {target}")
                        if target != source:
                            edges.setdefault(source, {}).setdefault(target, where)

    # A cycle between folders: depth-first search for a back edge.
    state = {}
    stack = []

    def visit(folder):
        state[folder] = "open"
        stack.append(folder)
        for target in sorted(edges.get(folder, {})):
            if state.get(target) == "open":
                cycle = stack[stack.index(target):] + [target]
                steps = [edges[a][b] for a, b in zip(cycle, cycle[1:])]
                offences.append("folders include each other: " + " -> ".join(cycle) +
                                "".join(f"\n    {step}" for step in steps))
            elif target not in state:
                visit(target)
        stack.pop()
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            visit(folder)

    for offence in offences:
        print(f"check-layers: {offence}", file=sys.stderr)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
