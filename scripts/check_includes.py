#!/usr/bin/env python3
"""Fails, naming the includes, where an include of src/ runs upward.

Layers, lowest first: runtime/ and artwork/; the contracts at the root of platform/ and
system/; platform/common, posix and win32; platform/pictures; the window systems
(platform/qt, platform/win32gui) and the system's own folders (system/posix, ...);
show/; window/ and index_tool/; app/. A file includes its own layer or a lower one.
show/ and window/ include no toolkit or system code: only the contracts at the roots of
platform/ and system/. And no two files include each other, however indirectly (a file
and its header count as one), so that within a folder too the includes point one way.
"""
import os
import re
import sys

RANKS = [
    ("runtime", 0), ("artwork", 0),
    ("platform/common", 2), ("platform/posix", 2), ("platform/win32", 2),
    ("platform/pictures", 3),
    ("platform/qt", 4), ("platform/win32gui", 4),
    ("system/", 4),
    ("platform", 1), ("system", 1),
    ("show", 5), ("window", 6), ("index_tool", 6), ("app", 7),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder(path):
    return os.path.dirname(path)


def rank(path):
    directory = folder(path)
    for prefix, value in RANKS:
        if prefix.endswith("/"):
            if directory.startswith(prefix):
                return value
        elif directory == prefix or directory.startswith(prefix + "/"):
            return value
    raise SystemExit(f"check_includes: no layer for {path}")


def main(src):
    files = {}
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.relpath(os.path.join(root, name), src)
                with open(os.path.join(root, name), encoding="utf-8") as text:
                    files[path] = [i for i in INCLUDE.findall(text.read()) if i.count("/")]
    faults = []
    graph = {}
    for path, includes in sorted(files.items()):
        stem = os.path.splitext(path)[0]
        for included in includes:
            if included not in files:
                continue
            if rank(included) > rank(path):
                faults.append(f"{path} includes {included}, a layer above it")
            if folder(path).split("/")[0] in ("show", "window") and folder(included) not in (
                    "platform", "system", "runtime", "show", "window"):
                faults.append(f"{path} includes {included}: only the contracts of platform/ "
                              "and system/ are for show/ and window/")
            target = os.path.splitext(included)[0]
            if target != stem:
                graph.setdefault(stem, set()).add(target)
    faults += cycles(graph)
    for fault in faults:
        print(f"check_includes: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"check_includes: {len(files)} sources, every include points down", file=sys.stderr)
    return 0


def cycles(graph):
    """The include cycles, each named by the files in it (Tarjan's components)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for following in sorted(graph.get(node, ())):
            if following not in index:
                visit(following)
                low[node] = min(low[node], low[following])
            elif following in on_stack:
                low[node] = min(low[node], index[following])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append("these include each other: " + ", ".join(sorted(component)))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")))
