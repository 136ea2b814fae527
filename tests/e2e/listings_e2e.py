"""Every program's listing on a real X display: F4 on the form it opens with
brings up «Текст программы — <program>» beside that form, a tab for each
.h and .cpp of the program's folder in the order of their names, the first
shown with that file's text, drawn on the screen. A screenshot of the form
and its listing side by side is left for each in the test's output folder."""
import os
import subprocess
import sys

import listinglib
from accessibility import Accessibility
from e2elib import PROGRAMS, Session, check, output_dir, wait_exit

DARK = 96  # a pixel of text: every channel below this


def dark_pixels(shot, x, y, width, height):
    count = 0
    for row in range(y, y + height):
        line = shot.data[(row * shot.width + x) * 3:(row * shot.width + x + width) * 3]
        count += sum(1 for i in range(0, len(line), 3) if max(line[i:i + 3]) < DARK)
    return count


def listing_of(s, a11y, target, folder):
    p = PROGRAMS[target]
    proc, form = s.open(target)
    s.idle(proc)
    s.focus(form)
    s.key("F4")
    title = listinglib.title(target)
    window = s.window(title)
    fx, fy, fw, fh = s.geometry(form)
    lx, ly, lw, lh = s.geometry(window)
    check(ly == fy and (lx >= fx + fw or lx + lw <= fx),
          "%s: the listing at %s is not beside the form at %s" % (target, (lx, ly, lw, lh), (fx, fy, fw, fh)))

    listing = listinglib.window(a11y, p.executable, title)
    files = listinglib.sources(target)
    tabs = [t.name for t in listing.find("page tab list").children() if t.role == "page tab"]
    check(tabs == [os.path.basename(f) for f in files], "%s: the tabs are %s, not the folder's %s" % (target, tabs, files))
    shown = [t for t in listing.find("layered pane").children() if t.role == "text" and t.showing()]
    check(len(shown) == 1, "%s: %d texts are shown" % (target, len(shown)))
    with open(files[0], encoding="utf-8") as f:
        want = f.read()
    got = shown[0].text()
    check(got.rstrip("\n") == want.rstrip("\n"),
          "%s: the first tab shows %r..., not %s's text %r..." % (target, got[:80], files[0], want[:80]))

    # On the screen: the text's area holds text, and the form stands beside it.
    tx, ty, tw, th = shown[0].extents()
    shot = s.steady_screenshot()
    ink = dark_pixels(shot, tx, ty, tw, th)
    check(ink > 1000, "%s: the listing's text area at %s has %d dark pixels" % (target, (tx, ty, tw, th), ink))
    left, top = min(fx, lx), min(fy, ly)
    right, bottom = max(fx + fw, lx + lw), max(fy + fh, ly + lh)
    ppm = os.path.join(s.tmp, target + ".ppm")
    shot.crop(left, top, right, bottom).save(ppm)
    png = os.path.join(folder, target + "-listing.png")
    subprocess.run(["convert", ppm, png], check=True)
    print("%s: %s, %d tabs, %s shown; screenshot %s" % (target, title, len(tabs), tabs[0], png))

    s.request_close(form)  # its only form: the program ends, the listing with it
    code = wait_exit(proc, 10)
    check(code == 0, "%s ends with %r" % (target, code))
    check(s.window_gone(title, 5), "%s: the listing outlived the program" % target)


def main():
    folder = output_dir("listings")
    with Session(1920, 1200) as s, Accessibility(s) as a11y:
        for target in PROGRAMS:
            listing_of(s, a11y, target, folder)
    print("listings e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
