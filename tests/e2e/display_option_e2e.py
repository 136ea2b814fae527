"""A program told by Qt's -display option to use another X server than the
one $DISPLAY names shows every figure on the server it was told: the
orrery's Earth is seen there in screenshots taken during a run, before Qt
paints anything, and the other server is never drawn on."""
import sys
import time

from e2elib import Session, check
from orrery_e2e import START, Picture, set_speed_one


def main():
    picture = Picture()
    with Session() as elsewhere, Session() as s:
        proc, form = s.open("orrery", env={"DISPLAY": elsewhere.display}, args=["-display", s.display])
        before = elsewhere.screenshot()
        set_speed_one(s, proc, form)
        s.click_control(form, *START)
        seen, deadline = 0, time.time() + 60
        while seen < 3 and time.time() < deadline and proc.poll() is None:
            seen += picture.earth_angle(s.screenshot(form)) is not None
        check(seen >= 3, "the Earth was seen %d times during the run on the display the program was told" % seen)
        check(elsewhere.screenshot().data == before.data, "the display $DISPLAY names was drawn on")
        print("-display: the Earth seen on the display told, nothing on the other")
    print("display option e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
