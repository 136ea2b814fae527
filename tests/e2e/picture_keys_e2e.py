"""The picture menu from the keyboard in the real График under Xvfb: its
picture box has the focus at start and shows it by a mark on its border,
outside the picture, which goes when Tab takes the focus on; Shift+F10 and
the Menu key open the picture menu over the middle of the focused picture,
and with a button focused over the picture the keys act on."""
import re
import sys
import time

from e2elib import Session, check, twips

PICTURE = (1080, 1080, 7575, 4695)
FRAME = 2


def mapped_windows(s):
    """{id: (x, y)} of every mapped top-level window on the display."""
    found = {}
    for wid in re.findall(r"^\s+(0x[0-9a-f]+) ", s.run("xwininfo", "-root", "-children"), re.M):
        info = s.run("xwininfo", "-id", wid, check=False)
        if "IsViewable" in info:
            found[wid] = tuple(int(re.search(r"Absolute upper-left %s:\s+(-?\d+)" % k, info).group(1))
                               for k in ("X", "Y"))
    return found


def menu_after(s, keys, before, timeout=10):
    """Presses keys and returns (x, y) of the one new window they map: the menu."""
    s.key(*keys)
    deadline = time.time() + timeout
    while True:
        new = {w: at for w, at in mapped_windows(s).items() if w not in before}
        if new or time.time() > deadline:
            break
        time.sleep(0.1)
    check(len(new) == 1, "%s: %d windows open, not the one menu" % ("+".join(keys), len(new)))
    s.key("Escape")
    while [w for w in mapped_windows(s) if w not in before]:
        check(time.time() < deadline + timeout, "Escape closes the menu")
        time.sleep(0.1)
    return next(iter(new.values()))


def main():
    left, top, width, height = (twips(v) for v in PICTURE)
    with Session() as s:
        proc, wid = s.open("sinegraph")
        s.idle(proc)
        check(s.has_focus(wid), "the form takes the keyboard")
        x0, y0, _, _ = s.geometry(wid)
        middle = (x0 + left + width // 2, y0 + top + height // 2)
        s.xdotool("mousemove", 1200, 1000)  # over no surface

        def looks():
            shot = s.screenshot(wid)
            border = [shot.pixel(left + i, top + height // 2) for i in range(FRAME)]
            border += [shot.pixel(left + width // 2, top + i) for i in range(FRAME)]
            inside = shot.region(left + FRAME, top + FRAME, left + width - FRAME, top + height - FRAME)
            return border, inside

        focused, inside = looks()
        before = mapped_windows(s)
        for keys in (("shift+F10",), ("Menu",)):
            at = menu_after(s, keys, before)
            check(abs(at[0] - middle[0]) <= 2 and abs(at[1] - middle[1]) <= 2,
                  "%s on the focused picture: the menu opens at %s, not at its middle %s" % (keys[0], at, middle))
            s.idle(proc)
            print("%s: the menu over the focused picture's middle" % keys[0])

        s.key("Tab")  # on to «График»
        s.idle(proc)
        deadline = time.time() + 10
        while looks()[0] == focused:
            check(time.time() < deadline, "the picture box keeps its mark %s with the focus on a button" % focused)
            time.sleep(0.1)
        unfocused, inside_unfocused = looks()
        check(inside_unfocused == inside, "the mark stays outside the picture")
        print("the focus mark: border %s focused, %s not; the picture the same" % (focused[0], unfocused[0]))
        for keys in (("shift+F10",), ("Menu",)):
            at = menu_after(s, keys, before)
            check(abs(at[0] - middle[0]) <= 2 and abs(at[1] - middle[1]) <= 2,
                  "%s on a button: the menu opens at %s, not over the picture's middle %s" % (keys[0], at, middle))
            s.idle(proc)
            print("%s on a button: the menu over the picture the keys act on" % keys[0])
    print("picture keys e2e: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
