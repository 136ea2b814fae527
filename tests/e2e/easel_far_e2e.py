"""easel with a line whose ends lie far away, up to the single range: after
"Система координат", the diagonal between (-1e17, -1e17) and (1e17, 1e17)
is the 5-pixel line across the picture, the very pixels of the line between
the corner pixels that it passes; drawn over one another in turn, each
covers the other exactly."""
import sys

from e2elib import Session, check
from easel_e2e import BUTTONS, TITLE, Picture, command, corners

LINE = (120, 1680, 1695, 495)  # "Линия"
RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 255, 0)
PALETTE = {RED: "12", BLUE: "9", GREEN: "10"}


def line(s, proc, wid, ends, rgb):
    BUTTONS["Линия"] = LINE
    command(s, proc, wid, "Линия", corners(*ends) + [("Цвет", PALETTE[rgb])])


def main():
    with Session() as s:
        proc = s.start("easel")
        wid = s.window(TITLE)
        pic = Picture()
        s.idle(proc)
        s.click_control(wid, *BUTTONS["Система координат"])
        s.idle(proc)

        def shot(rgb, count):
            return s.steady_screenshot(wid, lambda shot: pic.count(shot, rgb) == count)

        # Far: the line through the picture's corners, 5 pixels across.
        line(s, proc, wid, ("-1e17", "-1e17", "1e17", "1e17"), RED)
        picture = s.steady_screenshot(wid, lambda shot: pic.count(shot, RED) > 0)
        red = pic.count(picture, RED)
        band = [(x, y) for x, y in picture.positions(RED, pic.x0, pic.y0, pic.side, pic.side)]
        across = {x + y for x, y in band}
        print("the far diagonal: %d red pixels on %d anti-diagonals" % (red, len(across)))
        check(len(across) == 7 and max(across) - min(across) == 6,
              "the far line is no 5-pixel diagonal: it covers the anti-diagonals %s" % sorted(across))
        check(7 * pic.side - 30 < red < 7 * pic.side, "the far line has %d pixels" % red)

        # Near: between the corner pixels it passes, in blue over it.
        line(s, proc, wid, ("0,19", "0,19", "99,81", "99,81"), BLUE)
        after = shot(BLUE, red)
        check(pic.count(after, RED) == 0 and pic.count(after, BLUE) == red,
              "the near line does not cover the far one exactly: %d red left, %d blue"
              % (pic.count(after, RED), pic.count(after, BLUE)))

        # Far again, the ends swapped, in green over the blue; then at the
        # edge of the single range, in red over the green.
        line(s, proc, wid, ("1e17", "1e17", "-1e17", "-1e17"), GREEN)
        after = shot(GREEN, red)
        check(pic.count(after, BLUE) == 0 and pic.count(after, GREEN) == red,
              "the far line does not cover the near one exactly: %d blue left, %d green"
              % (pic.count(after, BLUE), pic.count(after, GREEN)))
        line(s, proc, wid, ("-3,4e38", "-3,4e38", "3,4e38", "3,4e38"), RED)
        after = shot(RED, red)
        check(pic.count(after, GREEN) == 0 and pic.count(after, RED) == red,
              "the line at the edge of the single range is another: %d green left, %d red"
              % (pic.count(after, GREEN), pic.count(after, RED)))
        check(proc.poll() is None, "the program is still running")
    print("easel far e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
