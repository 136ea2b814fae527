#!/usr/bin/env python3
"""The run time's rooms (a header and its source count as one) include each
other one way only, and the pure core includes no Qt or X header (the
system's own POSIX headers, <sys/...>, it may)."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def rooms():
    """{room: (folder, [files])} for every .h/.cpp under runtime/."""
    found = {}
    for folder in sorted(os.listdir(ROOT)):
        path = os.path.join(ROOT, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            stem, ext = os.path.splitext(name)
            if ext in (".h", ".cpp"):
                found.setdefault(stem, (folder, []))[1].append(os.path.join(path, name))
    return found


def main():
    known = rooms()
    arrows, faults = {}, []
    for room, (folder, files) in known.items():
        for f in files:
            for inc in INCLUDE.findall(open(f, encoding="utf-8").read()):
                stem = os.path.splitext(os.path.basename(inc))[0]
                if folder == "core" and (inc.startswith("Q") or inc.startswith("xcb") or ("/" in inc and not inc.startswith("sys/"))):
                    faults.append("%s includes %s: the core stays free of Qt and X" % (os.path.relpath(f, ROOT), inc))
                if stem in known and stem != room:
                    if folder == "core" and known[stem][0] != "core":
                        faults.append("core room %s includes %s from %s" % (room, inc, known[stem][0]))
                    arrows.setdefault(room, set()).add(stem)

    # Depth-first search for a cycle among the rooms.
    state = {}

    def visit(room, path):
        state[room] = "open"
        for nxt in sorted(arrows.get(room, ())):
            if state.get(nxt) == "open":
                faults.append("include cycle: " + " -> ".join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[room] = "done"

    for room in sorted(known):
        if room not in state:
            visit(room, [room])
    for f in faults:
        print(f)
    if not faults:
        print("%d rooms, no cycle, core free of Qt" % len(known))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
