#!/usr/bin/env python3
"""The product's floors, checked from its sources and, when given, its built
libraries:

- every #include "..." of a product file stays inside its own folder or runs
  down to a folder that allowed_includes.txt lets it stand on;
- a header that the table keeps for some files (in a folder of two layers)
  is included by those files alone, and by its own source;
- no two product files share a base name (the error stop's call site hashes
  the base name);
- with library paths after the source root: no object file needs, directly
  or through others, a symbol of a file that needs one of its own.

Usage: layering_test.py SOURCE_ROOT [LIBRARY.a ...]
"""
import collections
import os
import re
import subprocess
import sys

PRODUCT = ("app", "console", "editor", "files", "grid", "levels", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NM_LINE = re.compile(r"^.*:([^:/]+\.o):\s*(.*)$")
HERE = os.path.dirname(os.path.abspath(__file__))


KEPT_FOR = " only for:"


def read_allowed(path):
    """Folder -> folders it may stand on; header -> the files it is kept for."""
    allowed, kept = {}, {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if KEPT_FOR in line:
                header, _, users = line.partition(KEPT_FOR)
                kept[header.strip()] = set(users.split())
                continue
            folder, _, below = line.partition(":")
            allowed[folder.strip()] = set(below.split())
    return allowed, kept


def product_files(root):
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def include_faults(root, files, allowed, kept):
    faults = []
    for path in files:
        folder = os.path.dirname(path)
        if folder not in allowed:
            faults.append(f"{path}: folder {folder} has no line in allowed_includes.txt")
            continue
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        own = os.path.splitext(path)[0]
        for included in INCLUDE.findall(text):
            users = kept.get(included)
            if users is not None and path not in users and os.path.splitext(included)[0] != own:
                faults.append(f"{path}: includes {included}, which is kept for {', '.join(sorted(users))}")
            target = os.path.dirname(included)
            if target == folder or target in allowed[folder]:
                continue
            faults.append(f"{path}: includes {included}, but {folder} may not stand on {target or '.'}")
    return faults


def name_faults(files):
    seen = collections.defaultdict(list)
    for path in files:
        seen[os.path.basename(path)].append(path)
    return [f"base name {name} used by {', '.join(paths)}" for name, paths in sorted(seen.items()) if len(paths) > 1]


def symbol_graph(libraries):
    """Object file -> set of object files whose strong symbols it uses."""
    defines, needs = {}, collections.defaultdict(set)
    for library in libraries:
        out = subprocess.run(["nm", "-A", "--no-sort", library], check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            # archive:member:[value] type name
            match = NM_LINE.match(line)
            if not match:
                continue
            member, fields = match.group(1), match.group(2).split()
            needs.setdefault(member, set())
            if len(fields) == 2 and fields[0] == "U":
                needs[member].add(fields[1])
            elif len(fields) == 3 and fields[1] in "TDBR":
                defines.setdefault(fields[2], member)
    graph = {member: {defines[s] for s in symbols if s in defines and defines[s] != member}
             for member, symbols in needs.items()}
    return graph


def circles(graph):
    """Strongly connected parts of more than one file (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main(argv):
    root = os.path.abspath(argv[1])
    allowed, kept = read_allowed(os.path.join(HERE, "allowed_includes.txt"))
    files = sorted(product_files(root))
    faults = include_faults(root, files, allowed, kept) + name_faults(files)
    libraries = argv[2:]
    if libraries:
        faults += ["files needing each other's symbols: " + " <-> ".join(part)
                   for part in circles(symbol_graph(libraries))]
    for fault in faults:
        print(fault)
    print(f"{len(files)} product files, {len(libraries)} libraries checked: "
          f"{'ok' if not faults else str(len(faults)) + ' faults'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
