"""Домики at QT_SCALE_FACTOR=2: the form is twice the size and the drawing is
made at the screen's own resolution. Lines one pixel wide are two device
pixels wide, the roof's slopes climb in single device-pixel steps (a picture
drawn at half resolution and blown up would climb in 2x2 blocks), and the
roof's base lies exactly on the wall's top edge."""
import sys

from e2elib import Session, check, twips

BLACK = (0, 0, 0)
SCALE = 2


def main():
    with Session(env={"QT_SCALE_FACTOR": str(SCALE)}) as s:
        proc, f1 = s.open("houses")
        _, _, w, h = s.geometry(f1)
        check((w, h) == (SCALE * twips(9135), SCALE * twips(5805)),
              "Form1's client area is %dx%d device pixels, not twice %dx%d" % (w, h, twips(9135), twips(5805)))

        def col(x):  # user x in Scale (0, 170)-(350, 0) to its device column
            return int(x * w / 350.0)

        def row(y):
            return int((170 - y) * h / 170.0)

        def ink(shot, x, y):
            return shot.pixel(x, y) == BLACK

        def run_down(shot, x, y0, y1):
            """The inked rows of column x within [y0, y1)."""
            return [y for y in range(y0, y1) if ink(shot, x, y)]

        def run_across(shot, y, x0, x1):
            return [x for x in range(x0, x1) if ink(shot, x, y)]

        s.idle(proc)
        base, mid = row(100), col(120)
        s.click_control(f1, 6600, 960, 2295, 495, SCALE)  # "Крыша" first: the roof alone
        roof = s.steady_screenshot(f1, lambda shot: ink(shot, mid, base))
        got = run_down(roof, mid, base - 8, base + 8)
        check(got == [base, base + 1], "the roof's base is rows %s at x = 120, not the two rows %d, %d"
              % (got, base, base + 1))

        # The left slope from just below the ridge to just above the base:
        # its left edge moves in every device row, by about 1.5 pixels.
        left, ridge = col(20), row(150)
        edges = []
        for y in range(ridge + 4, base - 3):
            xs = run_across(roof, y, left - 4, mid)
            check(xs, "no slope in row %d" % y)
            edges.append(xs[0])
        steps = [a - b for a, b in zip(edges, edges[1:])]
        check(min(steps) >= 1, "the slope's edge stands still between two rows (doubled rows): %s" % steps)
        check(max(steps) <= 2 and 1 in steps, "the slope's edge does not climb in single pixels: %s" % steps)
        for x in range(left + 6, mid - 6, 7):
            thick = run_down(roof, x, ridge - 4, base - 1)
            check(2 <= len(thick) <= 3 and thick == list(range(thick[0], thick[0] + len(thick))),
                  "the slope is %s in column %d, not one band 2-3 pixels high" % (thick, x))

        right, bottom = col(220), row(20)
        s.idle(proc)
        s.click_control(f1, 6600, 240, 2295, 495, SCALE)  # "Стена"
        house = s.steady_screenshot(f1, lambda shot: ink(shot, left, bottom))
        middle_y, middle_x = (base + bottom) // 2, (left + right) // 2
        sides = run_across(house, middle_y, left - 6, right + 8)
        check(sides == [left, left + 1, right, right + 1],
              "the wall's sides are columns %s, not %s" % (sides, [left, left + 1, right, right + 1]))
        edges = run_down(house, middle_x, base - 8, bottom + 8)
        check(edges == [base, base + 1, bottom, bottom + 1],
              "the wall's top and bottom (the top under the roof's base) are rows %s, not %s"
              % (edges, [base, base + 1, bottom, bottom + 1]))
        check(not run_down(house, middle_x, base + 2, bottom), "the wall is an outline")
    print("hidpi e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
