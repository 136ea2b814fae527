"""Домики as a person uses it: click its buttons on a real X display and see
the wall, the roof and the houses where the coordinate system puts them."""
import sys

from e2elib import Session, check, program, twips, wait_exit

BLACK = (0, 0, 0)


def to_pixel(x, y, width, height):
    """User (x, y) in Scale (0, 170)-(350, 0) to the pixel it falls in."""
    return int(x / 350.0 * width), int((170 - y) / 170.0 * height)


def ink_near(shot, origin, px, radius=1):
    ox, oy = origin
    x, y = px
    return any(shot.pixel(ox + x + dx, oy + y + dy) == BLACK
               for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1))


def main():
    with Session() as s:
        proc, f1 = s.open("houses")
        x, y, w, h = s.geometry(f1)
        check((w, h) == (twips(9135), twips(5805)), "Form1's client area is %dx%d" % (w, h))
        origin = (x, y)

        s.idle(proc)
        shot = s.steady_screenshot()
        left, top = to_pixel(20, 100, w, h)
        check(shot.pixel(x + left, y + top) != BLACK, "the form opens empty")

        s.click_control(f1, 6600, 240, 2295, 495)  # "Стена"
        s.idle(proc)
        right, bottom = to_pixel(220, 20, w, h)
        shot = s.steady_screenshot(ready=lambda shot: shot.pixel(x + right, y + bottom) == BLACK)
        for corner in [(left, top), (right, top), (left, bottom), (right, bottom), ((left + right) // 2, bottom)]:
            check(shot.pixel(x + corner[0], y + corner[1]) == BLACK, "wall pixel %s" % (corner,))
        check(shot.pixel(x + (left + right) // 2, y + (top + bottom) // 2) != BLACK, "the wall is an outline")
        ridge = to_pixel(120, 150, w, h)
        check(not ink_near(shot, origin, ridge), "no roof before \u00abКрыша\u00bb")

        s.click_control(f1, 6600, 960, 2295, 495)  # "Крыша"
        s.idle(proc)
        shot = s.steady_screenshot(ready=lambda shot: ink_near(shot, origin, ridge))
        check(ink_near(shot, origin, ridge), "the ridge at (120, 150)")
        check(ink_near(shot, origin, to_pixel(70, 125, w, h)), "the left slope")
        check(ink_near(shot, origin, to_pixel(170, 125, w, h)), "the right slope")

        s.click_control(f1, 6600, 1800, 2295, 495)  # "Показать вторую форму"
        f2 = s.window("Form2")
        s.idle(proc)
        x2, y2, w2, h2 = s.geometry(f2)
        check((w2, h2) == (twips(9060), twips(6180)), "Form2's client area")
        s.click_control(f2, 6360, 5280, 2655, 615)  # "Домики"
        s.idle(proc)
        shot = s.steady_screenshot(ready=lambda shot: ink_near(shot, (x2, y2), to_pixel(320, 110, w2, h2)))
        for point in [(30, 75), (105, 150), (240, 165), (160, 50), (320, 110)]:
            check(ink_near(shot, (x2, y2), to_pixel(*point, w2, h2)), "Form2 house point %s" % (point,))
        s.click_control(f2, 3480, 5400, 2535, 495)  # "Назад"
        check(s.window_gone("Form2"), "Назад hides Form2")
        s.idle(proc)

        s.click_control(f1, 6600, 2640, 2295, 495)  # "Показать третью форму"
        f3 = s.window("Form3")
        s.idle(proc)
        x3, y3, w3, h3 = s.geometry(f3)
        s.click_control(f3, 6360, 4920, 2535, 735)  # "Домики"
        s.idle(proc)
        shot = s.steady_screenshot(ready=lambda shot: ink_near(shot, (x3, y3), to_pixel(240, 150, w3, h3)))
        check(ink_near(shot, (x3, y3), to_pixel(240, 150, w3, h3)), "Form3's third ridge at (240, 150)")
        check(not ink_near(shot, (x3, y3), to_pixel(240, 165, w3, h3), 0), "no ridge at (240, 165) on Form3")

        s.idle(proc)
        s.click_control(f3, 4320, 5040, 1815, 615)  # "Выход"
        code = wait_exit(proc)
        check(code == 0, "Выход ends the process (exit code %r)" % code)
        check(s.window_gone(program("houses").window, 2) and s.window_gone("Form3", 2), "no window is left")
    print("houses e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
