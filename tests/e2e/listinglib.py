"""The listing of a program on a real X display, as the accessibility bus
(accessibility.py) shows it: its title, its tabs and their texts, its tool
bar's buttons where the pointer clicks them."""
import ast
import glob
import os
import re
import time

from accessibility import PAIR, _string
from e2elib import ROOT, check, program

TITLE = "Текст программы — %s"
CHECKED, SHOWING = 4, 25  # AT-SPI's StateType


def title(target):
    """The listing's title: the application's name is the executable's."""
    return TITLE % program(target).executable


def sources(target):
    """The program's files as its listing has them, one tab a file: every
    .h and .cpp of its folder, in the order of their names."""
    folder = os.path.join(ROOT, program(target).folder)
    return sorted(glob.glob(os.path.join(folder, "*.h")) + glob.glob(os.path.join(folder, "*.cpp")))


class Node:
    def __init__(self, a11y, ref):
        self.a11y, self.ref = a11y, ref

    def call(self, method, *args):
        return self.a11y._call(self.ref[0], self.ref[1], method, *args)

    @property
    def role(self):
        return _string(self.call("org.a11y.atspi.Accessible.GetRoleName"))

    @property
    def name(self):
        return _string(self.call("org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name"))

    def children(self):
        return [Node(self.a11y, r) for r in PAIR.findall(self.call("org.a11y.atspi.Accessible.GetChildren"))]

    def find(self, role, name=None, depth=8):
        """The first object below of this role (and name), depth first."""
        for c in self.children():
            if c.role == role and (name is None or c.name == name):
                return c
            if depth > 1:
                found = c.find(role, name, depth - 1)
                if found:
                    return found
        return None

    def text(self):
        """All the text of an object with the Text interface."""
        count = self.call("org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Text", "CharacterCount")
        n = int(re.search(r"-?\d+(?=>)", count).group(0))
        # The reply is a tuple of one string, written as Python writes one.
        return ast.literal_eval(self.call("org.a11y.atspi.Text.GetText", "0", str(n)))[0]

    def states(self):
        """The numbers of the states the object is in (AT-SPI's StateType)."""
        words = [int(v) for v in re.findall(r"\b\d+\b", self.call("org.a11y.atspi.Accessible.GetState").replace("uint32", ""))]
        return {32 * i + b for i, word in enumerate(words) for b in range(32) if word >> b & 1}

    def extents(self):
        """(x, y, width, height) on the screen."""
        reply = self.call("org.a11y.atspi.Component.GetExtents", "uint32 0")
        return tuple(int(v) for v in re.findall(r"-?\d+", reply)[:4])

    def checked(self):
        return CHECKED in self.states()

    def showing(self):
        return SHOWING in self.states()


def window(a11y, app, caption, timeout=20):
    """The application's top-level window of this caption."""
    deadline = time.time() + timeout
    while True:
        apps = a11y._call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                          "org.a11y.atspi.Accessible.GetChildren")
        seen = []
        for ref in PAIR.findall(apps):
            node = Node(a11y, ref)
            if node.name == app:
                for w in node.children():
                    seen.append(w.name)
                    if w.name == caption:
                        return w
        check(time.time() < deadline, "no window %r of %r among %s" % (caption, app, seen))
        time.sleep(0.2)


def tool_button(listing, name, timeout=10):
    """A button of the listing's tool bar: the speeds are check boxes."""
    deadline = time.time() + timeout
    while True:
        bar = listing.find("tool bar")
        for role in ("check box", "push button"):
            found = bar and bar.find(role, name, 2)
            if found:
                return found
        check(time.time() < deadline, "no button %r in the listing's tool bar" % name)
        time.sleep(0.2)


def click(session, node):
    """Clicks the middle of an accessible object with the pointer."""
    x, y, w, h = node.extents()
    check(w > 0 and h > 0, "%r has no place on the screen: %s" % (node.name, (x, y, w, h)))
    session.xdotool("mousemove", x + w // 2, y + h // 2)
    time.sleep(0.05)
    session.xdotool("click", "1")
