"""График as a person uses it: one click draws the sine curve with its axes
and labels in the picture, a second click changes nothing, and "Выход" ends
the program."""
import math
import sys

from e2elib import Session, check, program, twips, wait_exit

PICTURE = (1080, 1080, 7575, 4695)
GRAPH = (840, 6120, 3975, 975)
EXIT = (6360, 6360, 2655, 975)
FRAME = 2  # the picture box's sunken border, in pixels
BLACK = (0, 0, 0)


class Picture:
    """Picture1's inner area in the window, in Scale (-10, 2)-(10, -2)."""

    def __init__(self):
        left, top, width, height = PICTURE
        self.x0, self.y0 = twips(left) + FRAME, twips(top) + FRAME
        self.width, self.height = twips(width) - 2 * FRAME, twips(height) - 2 * FRAME

    def column(self, x):
        return int((x + 10) / 20.0 * self.width)

    def row(self, y):
        return int((2 - y) / 4.0 * self.height)

    def at(self, x, y):
        return self.x0 + self.column(x), self.y0 + self.row(y)

    def ink(self, shot, x0, y0, x1, y1):
        """Ink pixels in the picture's own rectangle [x0, x1) x [y0, y1)."""
        return shot.count(BLACK, self.x0 + x0, self.y0 + y0, self.x0 + x1, self.y0 + y1)

    def region(self, shot):
        return shot.region(self.x0, self.y0, self.x0 + self.width, self.y0 + self.height)


def main():
    with Session() as s:
        proc, wid = s.open("sinegraph")
        _, _, w, h = s.geometry(wid)
        check((w, h) == (twips(10035), twips(8205)), "Form1's client area is %dx%d" % (w, h))
        s.idle(proc)
        pic = Picture()
        check(pic.ink(s.steady_screenshot(wid), 0, 0, pic.width, pic.height) == 0, "the picture starts empty")

        s.click_control(wid, *GRAPH)
        s.idle(proc)
        axis_row, axis_column = pic.row(0), pic.column(0)
        # The last of the curve, at the right edge, and the axes drawn.
        drawn = lambda shot: (shot.pixel(*pic.at(9.99, math.sin(9.99))) == BLACK
                              and pic.ink(shot, 0, axis_row, pic.width, axis_row + 1) == pic.width)
        shot = s.steady_screenshot(wid, drawn)

        # Both axes through the origin, the whole width and height.
        check(pic.ink(shot, 0, axis_row, pic.width, axis_row + 1) == pic.width, "the x axis runs across")
        check(pic.ink(shot, axis_column, 0, axis_column + 1, pic.height) == pic.height, "the y axis runs down")

        # The curve: a point at every step, always within y -1..1.
        for k in range(0, 2001, 37):
            x = -10 + k * 0.01
            px, py = pic.at(x, math.sin(x))
            check(shot.pixel(px, py) == BLACK, "the curve at x = %.2f" % x)
        check(pic.ink(shot, 0, 0, pic.width, pic.row(1)) > 0, "labels above the curve")  # the y labels 2 and 1
        above = pic.ink(shot, 0, 0, axis_column - 1, pic.row(1) - 1)
        check(above == 0, "nothing left of the y axis above y = 1: %d px" % above)

        # Labels: −10 starts at the left edge below the axis, 2 at the top edge.
        check(pic.ink(shot, 0, axis_row + 2, 14, axis_row + 16) > 0, "the label of −10 shows at the left edge")
        check(pic.ink(shot, axis_column + 2, 0, axis_column + 14, 14) > 0, "the label of 2 shows at the top edge")
        check(pic.ink(shot, axis_column + 2, pic.height - 14, pic.width, pic.height) == 0,
              "the label of −2 falls below the bottom edge")

        picture = pic.region(shot)
        s.click_control(wid, *GRAPH)
        s.idle(proc)
        s.settle(1.5)
        check(pic.region(s.steady_screenshot(wid)) == picture, "a second click leaves the picture as it was")

        s.click_control(wid, *EXIT)
        code = wait_exit(proc)
        check(code == 0, "Выход ends the program (exit code %r)" % code)
        check(s.window_gone(program("sinegraph").window, 2), "no window is left")
    print("sinegraph e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
