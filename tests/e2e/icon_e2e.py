"""Every window of every program carries the program's own icon: the
_NET_WM_ICON property of its first form holds each size that the build
rendered from the program's SVG, pixel for pixel, and so do a second form of
Домики and an input box of easel. Run from the build tree, where no icon
theme knows the programs, the icons come from the program itself: even when
the machine has an icon theme that knows them (the package installed), which
here is a decoy theme, each program under another's icons, in the
XDG_DATA_DIRS and XDG_DATA_HOME the tests are started with."""
import glob
import os
import shutil
import sys
import tempfile

from e2elib import BIN, PROGRAMS, Session, built, check, png_argb, program, program_id, same_icon, window_icons

ICONS = os.path.join(BIN, "..", "share", "icons", "hicolor")


def rendered(target):
    """{(size, size): ARGB pixels} of the PNGs the build rendered for the program."""
    found = {}
    for path in glob.glob(os.path.join(ICONS, "*", "apps", program_id(target) + ".png")):
        size = int(os.path.basename(os.path.dirname(os.path.dirname(path))).split("x")[0])
        found[(size, size)] = png_argb(path)
    return found


def carries(s, wid, what, expected):
    icons = window_icons(s, wid)
    check(icons, "%s carries no _NET_WM_ICON" % what)
    check(sorted(icons) == sorted(expected),
          "%s carries icons of %s, the build rendered %s" % (what, sorted(icons), sorted(expected)))
    for size, pixels in expected.items():
        check(same_icon(icons[size], pixels), "%s: the %dx%d icon is not the program's own" % ((what,) + size))


def decoy_theme(targets, into):
    """A hicolor theme under into/share in which each program has the next
    one's icons, as an installed theme of other pictures would."""
    theme = os.path.join(into, "share", "icons", "hicolor")
    sizes = sorted({int(os.path.basename(d).split("x")[0]) for d in glob.glob(os.path.join(ICONS, "*x*"))})
    for size in sizes:
        folder = os.path.join(theme, "%dx%d" % (size, size), "apps")
        os.makedirs(folder)
        for target, other in zip(targets, targets[1:] + targets[:1]):
            shutil.copy(os.path.join(ICONS, "%dx%d" % (size, size), "apps", program_id(other) + ".png"),
                        os.path.join(folder, program_id(target) + ".png"))
    with open(os.path.join(theme, "index.theme"), "w") as f:
        f.write("[Icon Theme]\nName=Hicolor\nDirectories=%s\n"
                % ",".join("%dx%d/apps" % (n, n) for n in sizes))
        for n in sizes:
            f.write("\n[%dx%d/apps]\nSize=%d\nType=Fixed\n" % (n, n, n))
    return os.path.join(into, "share")


def main():
    targets = [t for t in PROGRAMS if built(t)]
    if not targets:
        print("SKIP: no program is built")
        return 77
    decoy = tempfile.mkdtemp(prefix="icon-decoy-")
    try:
        os.environ["XDG_DATA_DIRS"] = os.environ["XDG_DATA_HOME"] = decoy_theme(targets, decoy)
        return check_windows(targets)
    finally:
        shutil.rmtree(decoy, ignore_errors=True)


def check_windows(targets):
    with Session() as s:
        for target in targets:
            expected = rendered(target)
            check(expected, "the build rendered no icon for %s in %s" % (target, ICONS))
            proc, wid = s.open(target)
            carries(s, wid, "%s's first window" % program(target).executable, expected)
            if target == "houses":
                s.click_control(wid, 6600, 1800, 2295, 495)  # Показать вторую форму
                carries(s, s.window("Form2"), "Домики's Form2", expected)
            if target == "easel":
                s.click_control(wid, 120, 960, 1695, 495)  # Точка
                carries(s, s.window("Координата X"), "easel's input box", expected)
            proc.kill()
            proc.wait()
            print("%s: every window carries its icon at %s" % (target, ", ".join("%dx%d" % k for k in sorted(expected))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
