"""orrery on a real X display: the Earth circles the Sun while "Пуск" runs,
at the places of the orbit, as screenshots taken meanwhile show; the slider
and "Скорость вращения" slow the run down; a click on "Пуск" made during a
run does not start another; a close request made during a run ends the
program at once. At a device pixel ratio of 2 the figures pushed during
a run land on the device pixels where Qt itself paints them."""
import math
import sys
import time

from e2elib import Session, check, mapped_files, program, twips, wait_exit

BLUE, YELLOW, CYAN = (0, 0, 255), (255, 255, 0), (0, 255, 255)
SLIDER = (120, 3000, 1815, 375)
SPEED = (2040, 3000, 1695, 375)  # "Скорость вращения"
START = (360, 3600, 1095, 375)  # "Пуск"
BORDER = 2  # the picture box's sunken frame, in pixels


class Picture:
    """picAnim on the screen at a device pixel ratio: where it is, and what
    its Scale (-10, 10)-(10, -10) puts where, in device pixels."""

    def __init__(self, scale=1):
        self.scale = scale
        self.left, self.top = scale * (twips(480) + BORDER), scale * (twips(120) + BORDER)
        self.width, self.height = scale * (twips(2895) - 2 * BORDER), scale * (twips(2775) - 2 * BORDER)
        self.sx, self.sy = self.width / 20.0, self.height / 20.0
        self.cx, self.cy = int(10 * self.sx) + 0.5, int(10 * self.sy) + 0.5

    def pixels_of(self, shot, rgb):
        """(x, y) of the picture's pixels of this colour."""
        return shot.positions(rgb, self.left, self.top, self.width, self.height)

    def pixels(self, shot):
        """The picture's pixels, to compare two screenshots."""
        rows = [((self.top + y) * shot.width + self.left) * 3 for y in range(self.height)]
        return b"".join(shot.data[r:r + self.width * 3] for r in rows)

    def earth_angle(self, shot):
        """Where the Earth stands, in degrees clockwise from the top; None when
        it is not on the picture. Fails when the cyan pixels are not one disk
        of radius one unit centred on the orbit."""
        cyan = self.pixels_of(shot, CYAN)
        if not cyan:
            return None
        ex = sum(x + 0.5 for x, _ in cyan) / len(cyan)
        ey = sum(y + 0.5 for _, y in cyan) / len(cyan)
        area = math.pi * self.sx * self.sx
        check(0.75 * area <= len(cyan) <= 1.25 * area,
              "the Earth is %d pixels, not a disk of about %d" % (len(cyan), area))
        check(all(math.hypot(x + 0.5 - ex, y + 0.5 - ey) <= self.sx + 1.5 for x, y in cyan), "the cyan is no disk")
        u, v = (ex - self.cx) / (8 * self.sx), (self.cy - ey) / (8 * self.sy)  # (sin a, cos a)
        check(abs(math.hypot(u, v) - 1) < 0.05, "the Earth at (%.1f, %.1f) is off the orbit" % (ex, ey))
        return math.degrees(math.atan2(u, v)) % 360

    def ring_at(self, shot, degrees):
        """Whether the yellow ring of radius 8 is there at this angle from the top."""
        a = math.radians(degrees)
        for step in range(-40, 41):
            r = (8 + step / 100.0) * self.sx
            x, y = int(self.cx + r * math.sin(a)), int(self.cy - r * math.cos(a))
            # A thin ring can pass between the points of a diagonal ray.
            if any(shot.pixel(self.left + x + dx, self.top + y + dy) == YELLOW
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                return True
        return False

    def sun_shown(self, shot):
        """The yellow Sun of radius 2 at the centre, and blue just outside it."""
        r = 2 * self.sx
        inside = [(0, 0), (0.9 * r, 0), (-0.9 * r, 0), (0, 0.9 * r), (0, -0.9 * r)]
        outside = [(1.2 * r, 0), (-1.2 * r, 0), (0, 1.2 * r), (0, -1.2 * r)]
        at = lambda dx, dy: shot.pixel(self.left + int(self.cx + dx), self.top + int(self.cy + dy))
        return all(at(*p) == YELLOW for p in inside) and all(at(*p) == BLUE for p in outside)

    def is_final(self, shot):
        """The picture a run leaves: no Earth, the Sun, and the ring whole but
        for a gap 18.25 degrees left of the top."""
        return (not self.pixels_of(shot, CYAN) and self.sun_shown(shot) and not self.ring_at(shot, -18.25)
                and all(self.ring_at(shot, d) for d in (0, 45, 90, 180, 270, 315)))


def watch_run(s, proc, form, picture, timeout, during=None):
    """Screenshots until the run is over (its last picture twice in a row);
    returns the Earth's angles seen, the run's length in seconds and the
    processor time the program spent on it (the run's work, whatever else
    the machine is doing)."""
    angles, last, started, cpu = [], None, time.time(), s.cpu_seconds(proc)
    while time.time() - started < timeout:
        shot = s.screenshot(form)
        angle = picture.earth_angle(shot)
        if angle is not None:
            angles.append(angle)
            if during:
                during()
                during = None
        now = picture.pixels(shot)
        if last == now and picture.is_final(shot):
            return angles, time.time() - started, s.cpu_seconds(proc) - cpu
        last = now
    raise AssertionError("the run did not end within %d s" % timeout)


def set_speed_one(s, proc, form, scale=1):
    """Slider at 1 by the keyboard, then "Скорость вращения". Input made
    before the program is back in its event loop after a run is dropped."""
    s.idle(proc)
    s.click_control(form, *SLIDER, scale)
    s.key("Home", "Right")
    s.click_control(form, *SPEED, scale)
    s.idle(proc)


def main():
    picture = Picture()
    with Session() as s:
        proc, form = s.open("orrery")
        geometry = s.geometry(form)
        check(geometry == (twips(4200), twips(2730), twips(5880), twips(4755)),
              "the form is at %s, not at its stored position and size" % (geometry,))
        plain_blue = lambda shot: len(picture.pixels_of(shot, BLUE)) == picture.width * picture.height
        check(plain_blue(s.steady_screenshot(form, plain_blue)), "the picture is not plain blue at start")
        s.idle(proc)
        # What only Wayland needs is not loaded on X11: it would only slow the start.
        wayland_only = sorted(p for p in mapped_files(proc.pid)
                              if "libQt6WaylandClient" in p or "wayland-graphics-integration-client/" in p)
        check(not wayland_only, "on X11 the program has loaded what only Wayland needs: %s" % ", ".join(wayland_only))

        # Speed 0: as fast as the drawing goes.
        s.click_control(form, *START)
        fast_angles, fast, fast_cpu = watch_run(s, proc, form, picture, 300)
        print("speed 0: %.1f s (%.1f s of processor), the Earth seen %d times" % (fast, fast_cpu, len(fast_angles)))

        # Speed 1, taken by "Скорость вращения": each step waits 100000 counts.
        set_speed_one(s, proc, form)
        s.click_control(form, *START)
        angles, slow, slow_cpu = watch_run(s, proc, form, picture, 600)
        print("speed 1: %.1f s (%.1f s of processor), the Earth at %s"
              % (slow, slow_cpu, " ".join("%.0f" % a for a in angles)))
        # Compared in processor time: on the clock a busy machine can stretch
        # the fast run beyond the slow one.
        check(slow_cpu > fast_cpu, "speed 1 (%.1f s of processor) is not slower than speed 0 (%.1f s)"
              % (slow_cpu, fast_cpu))
        moved = [a for a, b in zip(angles, angles[1:]) if abs((a - b + 180) % 360 - 180) > 2]
        check(len(moved) >= 2, "the Earth did not move between screenshots: %s" % angles)

        # "Пуск" clicked again during a run: the run takes no longer than one
        # run, and nothing moves once it is over.
        clicked = []
        s.idle(proc)
        s.click_control(form, *START)
        _, again, again_cpu = watch_run(s, proc, form, picture, 600,
                                        during=lambda: clicked.append(s.click_control(form, *START)))
        print("speed 1 with a click during the run: %.1f s (%.1f s of processor)" % (again, again_cpu))
        check(clicked, "the Earth was never seen during the run")
        check(again_cpu < 1.5 * slow_cpu, "the run took %.1f s of processor, not about %.1f s: a second run?"
              % (again_cpu, slow_cpu))
        final = picture.pixels(s.screenshot(form))
        watch_until = time.time() + max(2.0, 1.5 * slow)
        while time.time() < watch_until:
            check(picture.pixels(s.screenshot(form)) == final, "the picture changed after the run: a second run?")
            time.sleep(0.1)

        # A close request during a run ends the program at once.
        s.idle(proc)
        s.click_control(form, *START)
        started = time.time()
        while picture.earth_angle(s.screenshot(form)) is None:
            check(time.time() - started < 60, "the run did not start")
        s.request_close(form)
        asked = time.time()
        code = wait_exit(proc, timeout=10)
        took = time.time() - asked
        print("a close request during the run: the program ended after %.2f s" % took)
        check(code == 0, "the close request during the run ends the program (exit code %r)" % code)
        check(took < 1.0, "the program ended %.1f s after the close request, not at once" % took)
        check(s.window_gone(program("orrery").window, 2), "no window is left")

    # Device pixel ratio 2: during the first run Qt has painted the picture
    # only blue; the ring, the Sun and the Earth seen then were pushed by the
    # run time, and must stand where the picture's own device pixels are.
    picture = Picture(2)
    with Session(env={"QT_SCALE_FACTOR": "2"}) as s:
        proc, form = s.open("orrery")
        _, _, w, h = s.geometry(form)
        check((w, h) == (2 * twips(5880), 2 * twips(4755)), "the form is %dx%d device pixels" % (w, h))
        s.steady_screenshot(form, lambda shot: shot.pixel(picture.left + 5, picture.top + 5) == BLUE)
        set_speed_one(s, proc, form, 2)
        s.click_control(form, *START, 2)
        started, earth = time.time(), None
        while earth is None:
            check(time.time() - started < 120, "no Earth seen during the run at ratio 2")
            shot = s.screenshot(form)
            earth = picture.earth_angle(shot)
        check(picture.sun_shown(shot), "the Sun is not where ratio 2 puts it")
        away = [d for d in range(0, 360, 30) if abs((d - earth + 180) % 360 - 180) > 20]
        check(all(picture.ring_at(shot, d) for d in away), "the ring is not where ratio 2 puts it")
        print("ratio 2: the Earth at %.0f degrees, on the orbit, with the Sun and the ring in place" % earth)
        proc.kill()
    print("orrery e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
