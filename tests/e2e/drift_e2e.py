"""drift on a real X display: the ring steps from left to right while the
handler runs, as screenshots taken meanwhile show; a click on "Пуск" made
during a run does not start another; "Выход" ends the program."""
import sys
import time

from e2elib import Session, check, program, twips, wait_exit

WHITE = (255, 255, 255)
START = (480, 5280, 2775, 735)  # "Пуск"
EXIT = (5760, 5280, 2655, 855)  # "Выход"
BORDER = 2  # the picture box's sunken frame
LEFT, TOP = twips(960) + BORDER, twips(360) + BORDER
WIDTH, HEIGHT = twips(6975) - 2 * BORDER, twips(3255) - 2 * BORDER
UNIT = WIDTH / 20.0  # pixels per x unit: the ring's radius


def white_pixels(shot, left=LEFT, top=TOP):
    """(x, y) of the white pixels in the picture, whose top left pixel is at (left, top)."""
    return shot.positions(WHITE, left, top, WIDTH, HEIGHT)


def ring_place(shot, left=LEFT, top=TOP):
    """The x of the white ring's centre (-10..10), None when there is no ring;
    fails when white pixels stand anywhere but on one of the 21 rings."""
    pixels = white_pixels(shot, left, top)
    if not pixels:
        return None
    top = min(y for _, y in pixels)
    xs = [x for x, y in pixels if y == top]
    middle = (min(xs) + max(xs) + 1) / 2.0
    k = min(range(21), key=lambda k: abs(int(k * UNIT) + 0.5 - middle))
    centre_x, centre_y = int(k * UNIT) + 0.5, int(HEIGHT / 2.0) + 0.5
    check(abs(top - (centre_y - UNIT)) <= 2, "the ring's top row is %d, not about %.1f" % (top, centre_y - UNIT))
    check(abs(middle - centre_x) <= 3 or min(xs) == 0 or max(xs) == WIDTH - 1,
          "the ring's top is at x = %.1f, not on one of the 21 places" % middle)
    for x, y in pixels:
        distance = ((x + 0.5 - centre_x) ** 2 + (y + 0.5 - centre_y) ** 2) ** 0.5
        check(abs(distance - UNIT) <= 1.5, "a white pixel at (%d, %d) is off the ring at x = %d" % (x, y, k - 10))
    return k - 10


def main():
    with Session() as s:
        proc, form = s.open("drift")
        _, _, w, h = s.geometry(form)
        check((w, h) == (twips(9360), twips(6705)), "Form1's client area is %dx%d" % (w, h))
        black = lambda shot: shot.pixel(LEFT + WIDTH // 2, TOP + HEIGHT // 2) == (0, 0, 0)
        first = s.steady_screenshot(form, black)
        s.idle(proc)
        check(black(first), "the picture is not black")
        check(ring_place(first) is None, "the picture is not empty before the first run")

        # One run, sampled while it goes; "Пуск" clicked again once a ring shows.
        s.click_control(form, *START)
        places, clicked_again, empty_in_a_row = [], False, 0
        started = time.time()
        while time.time() - started < 120:
            place = ring_place(s.screenshot(form))
            if place is None:
                empty_in_a_row += 1
                # Between two rings there is no pause: two empty shots in a
                # row after rings were seen mean the run is over, unless a
                # busy machine held the program just there; then it is still
                # at work rather than back in its event loop.
                if places and empty_in_a_row >= 2 and s.idle(proc, timeout=1.0, must=False):
                    break
                continue
            empty_in_a_row = 0
            places.append(place)
            if not clicked_again:
                s.click_control(form, *START)
                clicked_again = True
        run_time = time.time() - started
        print("ring places seen during the run (%.1f s): %s" % (run_time, places))
        check(places, "no ring was seen during the run")
        check(all(a <= b for a, b in zip(places, places[1:])), "the ring went back to the left (a second run?): %s" % places)
        check(len(set(places)) >= 2, "the ring stood still in every screenshot: %s" % places)

        # The click made during the run starts nothing once it is over.
        watch_until = time.time() + max(2.0, 1.5 * run_time)
        while time.time() < watch_until:
            place = ring_place(s.screenshot(form))
            check(place is None, "a second run started (ring at x = %s)" % place)
            time.sleep(0.1)

        s.idle(proc)
        s.click_control(form, *EXIT)
        code = wait_exit(proc)
        check(code == 0, "Выход ends the program (exit code %r)" % code)
        check(s.window_gone(program("drift").window, 2), "no window is left")
    print("drift e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
