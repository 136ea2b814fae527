"""QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS as the desktop may set them,
degenerate too: a factor the forms cannot be laid out at (0, not a number,
1e-9, negative, huge) is refused at start with one line on stderr, and the
program runs at factor 1; a usable one is taken without a word."""
import sys

from e2elib import Session, check, twips, wait_exit

TITLE = "Графический редактор"
REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "Segmentation fault", "terminate called")


def run(value, variable="QT_SCALE_FACTOR"):
    """easel under variable=value: its window's size, and what it said."""
    with Session() as s:
        proc = s.start("easel", env={variable: value})
        try:
            wid = s.window(TITLE, timeout=10)
        except TimeoutError:
            raise AssertionError("%s=%r: no window in 10 s (the program %s; it said %r)"
                                 % (variable, value, "runs" if proc.poll() is None else "ended",
                                    s.output(proc))) from None
        s.idle(proc)
        _, _, w, h = s.geometry(wid)
        s.request_close(wid)
        code = wait_exit(proc)
        out = s.output(proc)
        check(code == 0, "QT_SCALE_FACTOR=%r: closing ends with status %r\n%s" % (value, code, out))
        for report in REPORTS:
            check(report not in out, "QT_SCALE_FACTOR=%r: %r in the output:\n%s" % (value, report, out))
        return (w, h), [l for l in out.splitlines() if l.strip()]


def main():
    plain = (twips(6375), twips(4605))
    for value in ("0", "nan", "1e-9", "-2", "inf", "-inf", "1e6", "65", "abc", "2x"):
        size, lines = run(value)
        print("QT_SCALE_FACTOR=%s: %dx%d, %r" % ((value,) + size + (lines,)))
        check(size == plain, "QT_SCALE_FACTOR=%r: the form is %s, not at factor 1" % (value, size))
        check(len(lines) == 1 and lines[0].startswith("easel: QT_SCALE_FACTOR=%s — " % value)
              and lines[0].endswith("программа идёт в масштабе 1"), "QT_SCALE_FACTOR=%r: said %r" % (value, lines))
    for value, factor in (("", 1), ("1", 1), ("2", 2), (" 0.5 ", 0.5)):
        size, lines = run(value)
        print("QT_SCALE_FACTOR=%r: %dx%d, %r" % ((value,) + size + (lines,)))
        check(abs(size[0] - factor * plain[0]) <= 1 and abs(size[1] - factor * plain[1]) <= 1,
              "QT_SCALE_FACTOR=%r: the form is %s, not at factor %s" % (value, size, factor))
        check(not lines, "QT_SCALE_FACTOR=%r: said %r" % (value, lines))
    for value in ("1e9", "inf", "0.001", "2;nan", "screen=0"):
        size, lines = run(value, "QT_SCREEN_SCALE_FACTORS")
        print("QT_SCREEN_SCALE_FACTORS=%s: %dx%d, %r" % ((value,) + size + (lines,)))
        check(size == plain, "QT_SCREEN_SCALE_FACTORS=%r: the form is %s, not at factor 1" % (value, size))
        check(len(lines) == 1 and lines[0].startswith("easel: QT_SCREEN_SCALE_FACTORS=%s — " % value)
              and lines[0].endswith("программа идёт в масштабе 1"),
              "QT_SCREEN_SCALE_FACTORS=%r: said %r" % (value, lines))
    size, lines = run("2", "QT_SCREEN_SCALE_FACTORS")
    print("QT_SCREEN_SCALE_FACTORS=2: %dx%d, %r" % (size + (lines,)))
    check(abs(size[0] - 2 * plain[0]) <= 1 and abs(size[1] - 2 * plain[1]) <= 1 and not lines,
          "QT_SCREEN_SCALE_FACTORS=2: the form is %s, said %r" % (size, lines))
    print("scale factor e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
