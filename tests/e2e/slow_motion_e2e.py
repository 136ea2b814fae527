"""Slow motion on a real X display: drift with its listing open at the
speed «0,5 с», clicked by the pointer on the listing's tool bar. «Пуск»
then shows every one of the ring's 21 places, in order, as screenshots taken
every tenth of a second see them, and the run lasts at least as long as its
figures at half a second each take."""
import sys
import time

import listinglib
from accessibility import Accessibility
from drift_e2e import EXIT, START, ring_place
from e2elib import Session, check, wait_exit

PLACES = list(range(-10, 11))  # circleX of the handler's loop
# A white ring and the black one over it at each place; Scale is no figure.
FIGURES = 2 * len(PLACES)
INTERVAL = 0.5  # «0,5 с»
# The first figure has none before it to wait for.
SHORTEST_RUN = (FIGURES - 1) * INTERVAL
SAMPLE = 0.1


def main():
    with Session(1920, 1200) as s, Accessibility(s) as a11y:
        proc, form = s.open("drift")
        s.idle(proc)
        s.focus(form)
        s.key("F4")
        s.window(listinglib.title("drift"))
        listing = listinglib.window(a11y, "drift", listinglib.title("drift"))
        half = listinglib.tool_button(listing, "0,5 с")
        listinglib.click(s, half)
        deadline = time.time() + 5
        while not half.checked():
            check(time.time() < deadline, "«0,5 с» is not checked after a click on it")
            time.sleep(0.1)
        s.idle(proc)
        check(ring_place(s.screenshot(form)) is None, "a ring shows before the run")

        # The run, sampled until the last ring has gone and the program idles.
        clicked = time.time()  # before the click: the run cannot have begun earlier
        s.click_control(form, *START)
        seen, last_sample, widest_gap, ended = [], clicked, 0.0, None
        while time.time() - clicked < SHORTEST_RUN + 30:
            shot = s.screenshot(form)
            now = time.time()
            widest_gap, last_sample = max(widest_gap, now - last_sample), now
            place = ring_place(shot)
            if place is not None and (not seen or seen[-1] != place):
                seen.append(place)
            if place is None and seen and seen[-1] == PLACES[-1]:
                ended = ended or now
                if s.idle(proc, timeout=1.0, must=False):
                    break
            time.sleep(max(0.0, last_sample + SAMPLE - time.time()))
        print("ring places seen, screenshots at most %.2f s apart: %s" % (widest_gap, seen))
        check(seen == PLACES, "not every place in order (screenshots at most %.2f s apart): %s" % (widest_gap, seen))
        check(ended is not None, "the run did not end within %.0f s" % (SHORTEST_RUN + 30))
        took = ended - clicked
        print("the run took %.1f s; %d figures at %.1f s need at least %.1f s" % (took, FIGURES, INTERVAL, SHORTEST_RUN))
        check(took >= SHORTEST_RUN, "the run took %.1f s, less than %.1f s" % (took, SHORTEST_RUN))

        s.click_control(form, *EXIT)
        code = wait_exit(proc)
        check(code == 0, "Выход ends drift with %r" % code)
    print("slow motion e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
