"""The programs without a mouse: Tab walks the buttons in the tab order of the
layout tables, Space and Enter press the focused button, and the editor's
input boxes take an answer with Enter and give up with Escape."""
import collections
import sys

from e2elib import Session, built, check, program, twips, wait_exit

BLACK = (0, 0, 0)

# Домики's Form1 buttons in tab order: caption, left, top, width, height.
FORM1 = [("Стена", 6600, 240, 2295, 495), ("Крыша", 6600, 960, 2295, 495),
         ("Показать вторую форму", 6600, 1800, 2295, 495), ("Показать третью форму", 6600, 2640, 2295, 495),
         ("Выход", 6600, 3720, 2295, 495)]
# easel's buttons; its picture box stands second in the tab order.
EASEL = [("Система координат", 120, 240, 1695, 495), ("Точка", 120, 960, 1695, 495),
         ("Линия", 120, 1680, 1695, 495), ("Прямоугольник", 120, 2400, 1695, 495),
         ("Закрашенный прямоугольник", 120, 3120, 1695, 495), ("Окружность", 120, 3840, 1695, 495)]
PICPAINT = (2160, 240, 4000, 4000)


def focus_walk(s, proc, wid, buttons, keys):
    """Presses the keys one by one and tells, before the first and after each,
    which buttons look different from how they look at rest. A button is at
    rest in most of the pictures, so its commonest look is its rest look, and
    the focused one is the one that differs, whatever the style draws."""
    def looks(shot):
        return [shot.region(twips(left), twips(top), twips(left) + twips(width), twips(top) + twips(height))
                for _, left, top, width, height in buttons]

    check(s.has_focus(wid), "the window takes the keyboard")
    s.idle(proc)
    shots = [s.steady_screenshot(wid)]
    for k in keys:
        s.key(k)
        s.idle(proc)
        # Every key moves the focus, so some button's look changes.
        shots.append(s.steady_screenshot(wid, lambda shot: looks(shot) != looks(shots[-1])))
    changed = [[] for _ in shots]
    for b, (caption, left, top, width, height) in enumerate(buttons):
        looks_of_b = [looks(shot)[b] for shot in shots]
        rest = collections.Counter(looks_of_b).most_common(1)[0][0]
        for i, look in enumerate(looks_of_b):
            if look != rest:
                changed[i].append(caption)
    return changed


def expect_focus(changed, expected, keys):
    for i, (got, want) in enumerate(zip(changed, expected)):
        after = "at start" if i == 0 else "after " + " ".join(keys[:i])
        check(got == ([want] if want else []), "%s the focus shows on %s, not on %s" % (after, got, want or "no button"))


def user_pixel(x, y, width, height):
    """User (x, y) in Scale (0, 170)-(350, 0) to its pixel."""
    return int(x / 350.0 * width), int((170 - y) / 170.0 * height)


def ink_near(shot, px, radius=1):
    x, y = px
    return any(shot.pixel(x + dx, y + dy) == BLACK for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1))


def houses(s):
    proc, f1 = s.open("houses")
    _, _, w, h = s.geometry(f1)

    keys = ["Tab"] * 5 + ["shift+Tab", "Tab"]
    order = [b[0] for b in FORM1]
    expect_focus(focus_walk(s, proc, f1, FORM1, keys), order + [order[0], order[-1], order[0]], keys)

    # Focus is on "Стена" again: Space presses it.
    wall = [user_pixel(x, y, w, h) for x, y in [(20, 100), (220, 100), (20, 20), (220, 20), (120, 20)]]
    ridge = user_pixel(120, 150, w, h)
    s.key("space")
    shot = s.steady_screenshot(f1, lambda shot: shot.pixel(*wall[0]) == BLACK)
    check(all(shot.pixel(*p) == BLACK for p in wall), "Space on «Стена» draws the wall")
    check(not ink_near(shot, ridge), "Space on «Стена» draws no roof")

    s.idle(proc)
    s.key("Tab", "Return")  # "Крыша"
    shot = s.steady_screenshot(f1, lambda shot: ink_near(shot, ridge))
    check(ink_near(shot, ridge) and ink_near(shot, user_pixel(70, 125, w, h)), "Enter on «Крыша» draws the roof")

    s.idle(proc)
    s.key("Tab", "space")  # "Показать вторую форму"
    f2 = s.window("Form2")
    check(s.has_focus(f2), "Form2 takes the keyboard")
    s.idle(proc)
    _, _, w2, h2 = s.geometry(f2)
    # Two buttons take turns, so here what they do tells which has the focus.
    s.key("Return")  # "Домики", first in tab order
    shot = s.steady_screenshot(f2, lambda shot: ink_near(shot, user_pixel(240, 165, w2, h2)))
    for point in [(30, 75), (105, 150), (240, 165)]:
        check(ink_near(shot, user_pixel(*point, w2, h2)), "Enter on «Домики» draws the ridge at %s on Form2" % (point,))
    s.idle(proc)
    s.key("Tab", "space")  # "Назад"
    check(s.window_gone("Form2"), "Space on «Назад» hides Form2")
    check(s.has_focus(f1), "Form1 takes the keyboard back")
    s.idle(proc)

    # Back on Form1, the focus is where it was: on "Показать вторую форму".
    s.key("Tab", "Tab", "KP_Enter")  # "Выход", with the keypad's Enter
    code = wait_exit(proc)
    check(code == 0, "Enter on «Выход» ends the program (exit code %r)" % code)


def answer(s, title, keys, text=None):
    box = s.window(title)
    check(s.has_focus(box), "the input box «%s» takes the keyboard" % title)
    if text is not None:
        s.type(text)
    s.key(keys)
    check(s.window_gone(title), "the input box «%s» closes on %s" % (title, keys))


def easel(s):
    proc, f = s.open("easel")

    keys = ["Tab"] * 7
    captions = [b[0] for b in EASEL]
    order = ["Система координат", None, "Линия", "Прямоугольник", "Закрашенный прямоугольник", "Точка", "Окружность"]
    check(sorted(c for c in order if c) == sorted(captions), "every easel button is in the walk")
    expect_focus(focus_walk(s, proc, f, EASEL, keys), order + [order[0]], keys)

    left, top, width, height = PICPAINT
    px0, py0 = twips(left) + 2, twips(top) + 2  # inside the picture's frame
    side = twips(width) - 4
    before = s.screenshot(f)
    check(before.count(BLACK, px0, py0, px0 + side, py0 + side) == 0, "the picture starts white")

    s.key("Return")  # "Система координат": x 0..100, y 0..100 upwards
    s.idle(proc)
    s.key("Tab", "Tab", "space")  # "Линия"
    for title, text in [("Координата X1", "10"), ("Координата Y1", "20"), ("Координата X2", "90"),
                        ("Координата Y2", "80")]:
        answer(s, title, "Return", text)
    answer(s, "Цвет", "Escape", "12")  # typed, then given up: empty text, colour 0 (black)
    middle = (px0 + side // 2, py0 + side // 2)
    shot = s.steady_screenshot(f, lambda shot: ink_near(shot, middle))
    check(ink_near(shot, middle), "the line from (10, 20) to (90, 80) passes the picture's middle in black")
    check(shot.count(BLACK, px0, py0, px0 + side, py0 + side) > 5 * side // 2, "a line 5 pixels wide is drawn")

    # Escape in the first box of "Точка" still brings up the second. The
    # focus is back on "Линия" once the editor has the keyboard again.
    s.idle(proc)
    s.focus(f)
    s.key("Tab", "Tab", "Tab", "space")  # "Точка"
    answer(s, "Координата X", "Escape")
    answer(s, "Координата Y", "Escape")
    report = s.window(program("easel").executable)  # empty text is no number: the error report
    check(s.has_focus(report), "the error report takes the keyboard")
    s.key("Return")
    check(s.window_gone(program("easel").executable), "Enter closes the error report")


def main():
    with Session() as s:
        houses(s)
    if not built("easel"):
        print("easel is not built: its keyboard part is left out")
    else:
        with Session() as s:
            easel(s)
    print("keyboard e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
