"""easel as a person uses it: click a command, type the answers into the real
input boxes, and see the figure in the picture; a bad answer brings up the
Russian error report, and after it the program and its picture are still
there."""
import sys
import time

from accessibility import Accessibility
from e2elib import Session, check, program, twips

EASEL = program("easel")
TITLE = EASEL.window
# The error report is titled with the program's name, the name of its executable.
NAME = EASEL.executable
BUTTONS = {"Система координат": (120, 240, 1695, 495), "Точка": (120, 960, 1695, 495),
           "Прямоугольник": (120, 2400, 1695, 495), "Закрашенный прямоугольник": (120, 3120, 1695, 495),
           "Окружность": (120, 3840, 1695, 495)}
PICPAINT = (2160, 240, 4000, 4000)
FRAME = 2  # the picture box's sunken border, in pixels
RED, BLUE, WHITE = (255, 0, 0), (0, 0, 255), (255, 255, 255)


class Picture:
    """picPaint's inner area in the window, in the 0..100 system upwards."""

    def __init__(self):
        left, top, width, _ = PICPAINT
        self.x0, self.y0 = twips(left) + FRAME, twips(top) + FRAME
        self.side = twips(width) - 2 * FRAME

    def at(self, x, y):
        """The window pixel that user (x, y) falls in."""
        return self.x0 + int(x / 100.0 * self.side), self.y0 + int((100 - y) / 100.0 * self.side)

    def count(self, shot, rgb):
        return shot.count(rgb, self.x0, self.y0, self.x0 + self.side, self.y0 + self.side)

    def region(self, shot):
        return shot.region(self.x0, self.y0, self.x0 + self.side, self.y0 + self.side)


def command(s, proc, wid, caption, answers):
    """Clicks a command and types one answer into each input box it opens, in
    order, taking each with Enter; returns once the program is idle again."""
    s.click_control(wid, *BUTTONS[caption])
    for title, text in answers:
        box = s.window(title)
        check(s.has_focus(box), "the input box «%s» takes the keyboard" % title)
        s.type(text, 60)
        s.key("Return")
        check(s.window_gone(title), "the input box «%s» closes on Enter" % title)
    s.idle(proc)


def point(x, y):
    return [("Координата X", x), ("Координата Y", y)]


def corners(x1, y1, x2, y2):
    return [("Координата X1", x1), ("Координата Y1", y1), ("Координата X2", x2), ("Координата Y2", y2)]


def intensities(r, g, b):
    return [("Красный цвет", r), ("Зеленый цвет", g), ("Синий цвет", b)]


def main():
    with Session() as s, Accessibility(s) as a11y:
        proc, wid = s.open("easel")
        x, y, w, h = s.geometry(wid)
        check((x, y, w, h) == (twips(2910), twips(2400), twips(6375), twips(4605)),
              "the editor opens at its stored place and size, not %s" % ((x, y, w, h),))
        pic = Picture()
        white = lambda shot: pic.count(shot, WHITE) == pic.side * pic.side
        check(white(s.steady_screenshot(wid, white)), "the picture starts white and empty")

        s.idle(proc)
        s.click_control(wid, *BUTTONS["Система координат"])
        s.idle(proc)

        # A red circle of radius 20 around the centre.
        command(s, proc, wid, "Окружность", point("50", "50") + [("Радиус", "20")] + intensities("255", "0", "0"))
        radius = 0.2 * pic.side
        cx, cy = pic.at(50, 50)
        shot = s.steady_screenshot(wid, lambda shot: shot.pixel(int(cx + radius), cy) == RED)
        for dx, dy in [(radius, 0), (-radius, 0), (0, radius), (0, -radius), (0.7071 * radius, 0.7071 * radius)]:
            check(shot.pixel(int(cx + dx), int(cy + dy)) == RED, "the circle passes (%+.0f, %+.0f) px" % (dx, dy))
        check(shot.pixel(cx, cy) == WHITE, "the circle is an outline only")
        ring = pic.count(shot, RED)
        expected = 2 * 3.14159 * radius * 5
        check(0.8 * expected < ring < 1.2 * expected, "a ring 5 pixels wide: %d red pixels, about %d" % (ring, expected))

        # A blue filled box, its corners given the wrong way round, and a
        # decimal comma as the Russian desktop writes it.
        command(s, proc, wid, "Закрашенный прямоугольник", corners("80", "90", "60,5", "70") + intensities("0", "0", "255"))
        shot = s.steady_screenshot(wid, lambda shot: shot.pixel(*pic.at(70, 80)) == BLUE)
        for ux, uy in [(70, 80), (61, 71), (79, 89), (60.5, 80), (80, 70)]:
            check(shot.pixel(*pic.at(ux, uy)) == BLUE, "the filled box covers (%s, %s)" % (ux, uy))
        check(shot.pixel(*pic.at(57, 80)) == WHITE, "the box ends a little beyond x = 60.5")
        check(shot.pixel(*pic.at(50 + 20, 50)) == RED, "the circle is still there, under the input boxes it had")
        picture = pic.region(shot)

        # A coordinate that is no number: the Russian error report, titled
        # with the program's name.
        command(s, proc, wid, "Точка", point("абв", "10"))
        report = s.window(NAME)
        # The report's accessible tree may be filled in a little after it shows.
        deadline = time.time() + 20
        while True:
            boxes = [w for w in a11y.windows(NAME) if w["name"] == NAME]
            texts = a11y.texts(boxes[0]) if len(boxes) == 1 else []
            message = next((t for t in texts if t.startswith("Ошибка выполнения")), None)
            if message is not None or time.time() > deadline:
                break
            time.sleep(0.2)
        check(len(boxes) == 1, "one error report")
        check(message is not None, "the report begins «Ошибка выполнения»: %r" % texts)
        check("13" in message and "Несоответствие типов" in message, "it gives number and description: %r" % message)
        check("«абв»" in message, "it quotes the answer that was typed: %r" % message)
        check(s.has_focus(report), "the report takes the keyboard")
        s.key("Return")
        check(s.window_gone(NAME), "Enter dismisses the report")
        s.idle(proc)

        check(proc.poll() is None, "the program is still running")
        check(s.window(TITLE) == wid, "its form is still shown")
        shot = s.steady_screenshot(wid, lambda shot: pic.region(shot) == picture)
        check(pic.region(shot) == picture, "the picture is as it was: the bad command drew nothing and lost nothing")

        # Covered by another window and uncovered: the picture stays.
        other = s.start(NAME)
        deadline = time.time() + 30
        while len(s.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False).split()) < 2:
            check(time.time() < deadline, "the second editor shows")
            time.sleep(0.1)
        s.idle(other)
        other.kill()
        other.wait()
        shot = s.steady_screenshot(wid, lambda shot: pic.region(shot) == picture)
        check(pic.region(shot) == picture, "the picture survives being covered")

        # The editor still takes commands.
        command(s, proc, wid, "Точка", point("10", "10"))
        shot = s.steady_screenshot(wid, lambda shot: shot.pixel(*pic.at(10, 10)) == RED)
        check(shot.pixel(*pic.at(10, 10)) == RED, "a red point after the error")
        check(proc.poll() is None, "the program is still running")
    print("easel e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
