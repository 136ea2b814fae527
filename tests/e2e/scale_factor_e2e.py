"""QT_SCALE_FACTOR as the desktop may set it, degenerate too: a factor the
forms cannot be laid out at (0, not a number, 1e-9, negative, huge) is
refused at start with one line on stderr, and the program runs at factor 1;
a usable one is taken without a word."""
import sys

from e2elib import Session, check, twips, wait_exit

TITLE = "Графический редактор"
REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "Segmentation fault", "terminate called")


def run(value):
    """easel under QT_SCALE_FACTOR=value: its window's size, and what it said."""
    with Session() as s:
        proc = s.start("easel", env={"QT_SCALE_FACTOR": value})
        wid = s.window(TITLE)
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
    print("scale factor e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
