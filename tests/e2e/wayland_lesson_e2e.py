"""The listing and the pause on Wayland: a private weston on its headless
back end, orrery on Qt's wayland platform, driven through the accessibility
bus (the headless back end has no seat). The picture's «Текст программы»
opens the listing; its «Пауза» before «Пуск» holds the run at its first
figure: the listing names that figure's line, the output stands, the
program sleeps; «Пауза» again lets the run go on to its end, its last line
named. (Weston centres every new window: the listing covers the form, whose
picture standing still the X11 test sees.)

Skips (exit 77) where weston, its screenshooter, the D-Bus tools or Qt's
wayland plugin are missing, or the compositor or the buses do not come up."""
import sys
import time

from e2elib import check, idle, twips
from wayland_animation_e2e import BLUE, picture
from waylandlib import Accessibility, Weston, start, tear_down


def find_button(a11y, name, alive):
    """A tool bar's button of this name, checkable or not."""
    deadline = time.time() + 20
    while time.time() < deadline:
        for role in ("check box", "push button"):
            try:
                return a11y.find(name, role, alive, timeout=1)
            except TimeoutError:
                pass
    raise TimeoutError("no button %r" % name)


def main():
    weston = Weston()
    a11y = proc = None
    try:
        a11y = Accessibility(weston.env, weston.dir)
        proc, start_button = start(weston, a11y, "orrery", "Пуск")
        alive = lambda: proc.poll() is None
        width, height = twips(2895) - 4, twips(2775) - 4
        picture(weston, BLUE, width, height)  # the form is up

        a11y.act(a11y.find("Рисунок", "canvas", alive), "Текст программы")
        pause = find_button(a11y, "Пауза", alive)
        print("the listing opened")

        def status():
            bar = a11y.find("", "tool bar", alive)
            return [n for r, n, role in a11y.descendants(bar) if role == "label" and n]

        a11y.press(pause)
        time.sleep(0.3)
        a11y.press(start_button)
        deadline = time.time() + 10
        while status() != ["Пауза перед: строка 34, frm1.cpp"]:
            check(time.time() < deadline, "not held at the orbit's line: %s" % status())
            time.sleep(0.2)
        idle(proc)  # held in the pause: no processor time
        first = weston.screenshot().data
        time.sleep(0.5)
        check(weston.screenshot().data == first, "the output moved while paused")
        check(status() == ["Пауза перед: строка 34, frm1.cpp"], "no longer held: %s" % status())
        print("paused before the first figure: the output stands, the program idles")
        a11y.press(pause)
        idle(proc, timeout=120)
        check(status() == ["Последняя фигура: строка 47, frm1.cpp"], "the run did not end at the eraser: %s" % status())
        print("«Пауза» again: the run went on to its end")
    finally:
        tear_down(proc, a11y, weston)
    print("wayland lesson e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
