#!/usr/bin/env python3
"""The run time's rooms (a header and its source count as one) include each
other one way only, and each folder keeps to what it may reach:

  include/rt/  what a program includes: only other rt/ headers, no Qt
  core/        pure C++: only core/ and the value types of rt/, no Qt or X
  qt/screen/   how changed pixels reach the screen: a leaf of the Qt layer,
               reaching nothing of it outside screen/
  qt/picture/  the picture tools: the rest of the Qt layer reaches them only
               through their entry headers
  the drawing rooms (the surface, the canvas and the screen) never call up
  into the program's life (rt/program.h)."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime"))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
# Where an include's name is looked for, after the including file's folder.
SEARCH = ("include", "qt", "core")
CORE_MAY_INCLUDE = {"include/rt/value", "include/rt/color", "include/rt/error", "include/rt/programinfo"}
PICTURE_ENTRIES = {"qt/picture/picturemenu", "qt/picture/picturetools"}
DRAWING = re.compile(r"^(qt/surface|qt/canvas|qt/screen/.*)$")


def rooms():
    """{room: [files]}: a room is a path under runtime/ without its extension."""
    found = {}
    for folder, _, names in os.walk(ROOT):
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext in (".h", ".cpp"):
                path = os.path.join(folder, name)
                room = os.path.relpath(os.path.join(folder, stem), ROOT)
                found.setdefault(room, []).append(path)
    return found


def resolve(including, name, known):
    """The room an include names, or None for a system or library header."""
    for base in [os.path.dirname(including)] + [os.path.join(ROOT, s) for s in SEARCH]:
        room = os.path.relpath(os.path.join(base, os.path.splitext(name)[0]), ROOT)
        if room in known and os.path.exists(os.path.join(base, name)):
            return room
    return None


def faults_of(room, inc, target):
    top = room.split("/")[0]
    if top == "include":
        if target is None and (inc.startswith("Q") or inc.startswith("xcb")):
            yield "%s includes %s: what a program includes has no Qt" % (room, inc)
        if target is not None and not target.startswith("include/"):
            yield "%s includes the internal %s" % (room, target)
    if top == "core":
        if target is None and (inc.startswith("Q") or inc.startswith("xcb") or inc.startswith("X11")):
            yield "%s includes %s: the core stays free of Qt and X" % (room, inc)
        if target is not None and not (target.startswith("core/") or target in CORE_MAY_INCLUDE):
            yield "core room %s includes %s" % (room, target)
    if target is None:
        return
    if room.startswith("qt/screen/") and target.startswith("qt/") and not target.startswith("qt/screen/"):
        yield "%s includes %s: screen/ reaches nothing of the Qt layer outside it" % (room, target)
    if (target.startswith("qt/picture/") and not room.startswith("qt/picture/")
            and target not in PICTURE_ENTRIES):
        yield "%s includes %s: picture/ is reached through %s" % (room, target, " and ".join(sorted(PICTURE_ENTRIES)))
    if DRAWING.match(room) and target == "include/rt/program":
        yield "%s includes rt/program.h: a drawing room never calls up into the program" % room


def main():
    known = rooms()
    arrows, faults = {}, []
    for room, files in known.items():
        for f in files:
            for quote, inc in INCLUDE.findall(open(f, encoding="utf-8").read()):
                target = resolve(f, inc, known)
                faults.extend(faults_of(room, inc, target))
                if target is not None and target != room:
                    arrows.setdefault(room, set()).add(target)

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
        print("%d rooms, no cycle, each folder within its bounds" % len(known))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
