"""The picture tools in the real programs under Xvfb: in easel a figure is
drawn, Ctrl+S brings up the real save dialog, a path typed there and Enter
give a PNG that is the picture; Ctrl+C puts the same image on the
clipboard, read by another program (xclip); a right click opens the Russian
menu; F2 shows the grid on the screen while a picture saved then has none;
F3 shows the pointer's coordinates; Ctrl+P prints to a PDF file through the
real print dialog. In orrery with the grid on, the grid is on the screen
in the middle of a run, over the moving Earth."""
import datetime
import os
import re
import shutil
import struct
import subprocess
import sys
import time

import orrery_e2e
from accessibility import Accessibility
from e2elib import Session, check, parse_ppm, skip, twips
from easel_e2e import TITLE, Picture, command, corners, intensities, point

WHITE, BLUE, RED = (255, 255, 255), (0, 0, 255), (255, 0, 0)
SCALE = (120, 240, 1695, 495)  # "Система координат"


def decode(raw):
    """A PNG (or any picture ImageMagick reads) as an Image."""
    return parse_ppm(subprocess.run(["convert", "-", "-depth", "8", "ppm:-"], input=raw, check=True,
                                    stdout=subprocess.PIPE).stdout)


def png_dpi(path):
    """The dots per inch a PNG stores (its pHYs chunk), or None."""
    data = open(path, "rb").read()
    i = data.find(b"pHYs")
    if i < 0:
        return None
    x, y, unit = struct.unpack(">IIB", data[i + 4:i + 13])
    check(unit == 1 and x == y, "pHYs gives %d x %d per unit %d" % (x, y, unit))
    return x * 0.0254


def wait_file(path, timeout=20):
    deadline = time.time() + timeout
    while not (os.path.exists(path) and os.path.getsize(path) > 0):
        check(time.time() < deadline, "%s was not written" % path)
        time.sleep(0.1)


def over_picture(s, wid, pic, x=50, y=50):
    s.xdotool("mousemove", "--window", wid, *pic.at(x, y))


def save_through_dialog(s, proc, path):
    """Ctrl+S, the path typed into the real save dialog, Enter."""
    s.key("ctrl+s")
    dialog = s.window("Сохранить рисунок")
    check(s.has_focus(dialog), "the save dialog takes the keyboard")
    s.key("ctrl+a")
    s.type(path, 20)
    s.key("Return")
    check(s.window_gone("Сохранить рисунок"), "Enter saves and closes the dialog")
    wait_file(path)
    s.idle(proc)


def mapped_windows(s):
    """(id, x, y) of every mapped top-level window on the display."""
    out = s.run("xwininfo", "-root", "-children")
    found = []
    for wid in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M):
        info = s.run("xwininfo", "-id", wid, check=False)
        if "IsViewable" in info:
            x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
            y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
            found.append((wid, x, y))
    return found


def easel(s, a11y, out):
    proc = s.start("easel")
    wid = s.window(TITLE)
    pic = Picture()
    white = lambda shot: pic.count(shot, WHITE) == pic.side * pic.side
    s.steady_screenshot(wid, white)
    check(s.has_focus(wid), "the editor takes the keyboard")
    s.idle(proc)
    s.click_control(wid, *SCALE)
    s.idle(proc)
    command(s, proc, wid, "Закрашенный прямоугольник", corners("15", "20", "45", "80") + intensities("0", "0", "255"))
    command(s, proc, wid, "Окружность", point("70", "50") + [("Радиус", "20")] + intensities("255", "0", "0"))
    drawn = lambda shot: shot.pixel(*pic.at(30, 50)) == BLUE and shot.pixel(*pic.at(90, 50)) == RED
    shot = s.steady_screenshot(wid, drawn)
    check(drawn(shot), "the box and the circle are drawn")
    picture = pic.region(shot)

    # Ctrl+S with the pointer over the picture, a path typed, Enter.
    over_picture(s, wid, pic)
    first = os.path.join(out, "first.png")
    save_through_dialog(s, proc, first)
    saved = decode(open(first, "rb").read())
    check((saved.width, saved.height) == (pic.side, pic.side),
          "the PNG is %dx%d, not the picture's %d px square" % (saved.width, saved.height, pic.side))
    check(saved.data == picture, "the saved PNG is the picture pixel for pixel")
    dpi = png_dpi(first)
    check(dpi is not None and 60 < dpi < 300, "the PNG stores the screen's dots per inch (%r)" % dpi)
    print("saved %s: %dx%d at %.0f dpi, the picture exactly" % (os.path.basename(first), saved.width, saved.height, dpi))

    # Ctrl+C: the same image, read by another program.
    s.key("ctrl+c")
    s.idle(proc)
    deadline, copied = time.time() + 20, None
    while copied is None:
        r = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], env=s.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        if r.returncode == 0 and r.stdout.startswith(b"\x89PNG"):
            copied = decode(r.stdout)
        else:
            check(time.time() < deadline, "nothing on the clipboard: %s" % r.stderr.decode(errors="replace"))
            time.sleep(0.2)
    check((copied.width, copied.height, copied.data) == (saved.width, saved.height, saved.data),
          "the clipboard holds the same image")
    print("copied: the same %dx%d image on the clipboard" % (copied.width, copied.height))

    # A right click opens the menu at the pointer (its Russian items are
    # checked in process); Escape closes it; chosen from the keyboard, its
    # «Сетка координат» shows the grid.
    over_picture(s, wid, pic, 80, 90)
    before = mapped_windows(s)
    pointer = s.xdotool("getmouselocation", "--shell")
    px, py = (int(re.search(r"%s=(\d+)" % k, pointer).group(1)) for k in ("X", "Y"))
    s.xdotool("click", "3")
    deadline = time.time() + 20
    while True:
        menus = [w for w in mapped_windows(s) if w not in before]
        if menus or time.time() > deadline:
            break
        time.sleep(0.1)
    check(len(menus) == 1, "one menu opens on the right click: %s" % menus)
    check(abs(menus[0][1] - px) <= 2 and abs(menus[0][2] - py) <= 2,
          "the menu opens at the pointer (%d, %d), not at %s" % (px, py, menus[0][1:]))
    s.key("Escape")
    deadline = time.time() + 20
    while [w for w in mapped_windows(s) if w not in before]:
        check(time.time() < deadline, "Escape closes the menu")
        time.sleep(0.1)
    s.idle(proc)
    line = pic.at(20, 85)  # on the grid's line x = 20, on white paper, between two rows of it
    grid = lambda shot: shot.pixel(*line) != WHITE
    check(not grid(s.screenshot(wid)), "no grid yet")
    s.xdotool("click", "3")
    time.sleep(0.5)
    s.key("Down", "Down", "Down", "Down", "Down", "Return")  # the fifth item, after «Текст программы»: «Сетка координат»
    shot = s.steady_screenshot(wid, grid)
    check(grid(shot), "«Сетка координат» from the menu shows the grid")
    s.idle(proc)
    s.focus(wid)
    s.key("F2")
    shot = s.steady_screenshot(wid, lambda shot: not grid(shot))
    check(not grid(shot), "F2 takes the grid away again")
    s.idle(proc)
    canvases = [t for w in a11y.windows("easel") for t in a11y.texts(w)]
    check("Рисунок" in canvases, "the picture box is «Рисунок» to screen readers: %s" % canvases)

    # F2: the grid on the screen, every 10 units; the picture keeps none.
    s.focus(wid)
    over_picture(s, wid, pic)
    s.key("F2")
    shot = s.steady_screenshot(wid, grid)
    check(grid(shot), "F2 shows the line x = 20 of the grid")
    check(shot.pixel(line[0] + 3, line[1]) == WHITE, "and nothing between the lines")
    with_grid = os.path.join(out, "with-grid.png")
    save_through_dialog(s, proc, with_grid)
    check(decode(open(with_grid, "rb").read()).data == saved.data, "a picture saved with the grid on has no grid")
    print("F2: the grid on the screen, none in the saved picture")

    # F3: the pointer's coordinates beside it, in the 0..100 system.
    s.focus(wid)
    over_picture(s, wid, pic, 50, 50)
    s.key("F3")
    s.xdotool("mousemove", "--window", wid, *[c + 1 for c in pic.at(50, 50)])
    deadline, reading = time.time() + 20, None
    while reading is None:
        texts = [t for w in a11y.windows("easel") for t in a11y.texts(w)]
        reading = next((t for t in texts if t.startswith("x = ")), None)
        if reading is None:
            check(time.time() < deadline, "no readout after F3: %s" % texts)
            time.sleep(0.2)
    m = re.fullmatch(r"x = (\d+); y = (\d+)", reading)
    check(m and abs(int(m.group(1)) - 50) <= 1 and abs(int(m.group(2)) - 50) <= 1,
          "the readout at (50, 50) says %r" % reading)
    print("F3: %s" % reading)

    # Ctrl+P: the real print dialog, to a PDF file (no printer needed);
    # the file's name is proposed in the Pictures folder.
    s.focus(wid)
    over_picture(s, wid, pic)
    s.key("ctrl+p")
    dialog = s.window("Печать рисунка")
    check(s.has_focus(dialog), "the print dialog takes the keyboard")
    s.key("Return")
    check(s.window_gone("Печать рисунка"), "Enter prints and closes the dialog")
    pdf = os.path.join(s.env["HOME"], "Pictures", "easel-%s.pdf" % datetime.date.today().isoformat())
    wait_file(pdf, 60)
    s.idle(proc)
    check(open(pdf, "rb").read(5) == b"%PDF-", "a PDF is written")
    if shutil.which("pdftoppm"):
        page = parse_ppm(subprocess.run(["pdftoppm", "-r", "40", "-singlefile", pdf], check=True,
                                        stdout=subprocess.PIPE).stdout)
        # Blue as the PDF renderer gives it back (its colours are a step off).
        ink = [(x, y) for y in range(page.height) for x in range(page.width)
               if page.pixel(x, y)[2] > 200 and max(page.pixel(x, y)[:2]) < 40]
        check(ink, "the blue box is on the page")
        xs = [x for x, _ in ink]
        middle = (min(xs) + max(xs)) / 2.0
        # The box spans x 15..45 of 0..100: its middle is at 0.3 of the picture.
        picture_width = (max(xs) - min(xs) + 1) / 0.30
        check(picture_width > 0.7 * page.width, "the picture is fitted to the page (%d of %d px)"
              % (picture_width, page.width))
        left = middle - 0.30 * picture_width
        check(abs((left + picture_width / 2) - page.width / 2.0) < 0.05 * page.width, "the picture is centred across")
        print("printed: %s, the picture about %.0f of the page's %d px across, centred" % (os.path.basename(pdf),
                                                                                   picture_width, page.width))
    check(proc.poll() is None, "easel is still running")


def orrery(s):
    proc = s.start("orrery")
    form = s.window("Анимация")
    picture = orrery_e2e.Picture()
    s.steady_screenshot(form, lambda shot: shot.pixel(picture.left + 5, picture.top + 5) == BLUE)
    orrery_e2e.set_speed_one(s, proc, form)
    s.xdotool("mousemove", "--window", form, picture.left + 20, picture.top + 20)
    s.key("F2")
    s.idle(proc)
    # The vertical axis x = 0 crosses the middle of the picture once Scale
    # has set (-10, 10)-(10, -10): lighter than blue all the way down.
    axis_x = picture.left + int(10 * picture.sx)
    lighter = lambda shot, x, y: shot.pixel(x, y)[2] == 255 and shot.pixel(x, y)[0] > 60

    s.click_control(form, *orrery_e2e.START)
    started, seen = time.time(), None
    while seen is None:
        check(time.time() - started < 120, "no Earth seen during the run")
        shot = s.screenshot(form)
        if len(picture.pixels_of(shot, (0, 255, 255))) > 20:
            seen = shot
    shot = seen
    top, bottom = picture.top + 2, picture.top + picture.height - 30
    rows = [y for y in range(top, bottom, 7)
            if abs(y - (picture.top + picture.cy)) > 2.2 * picture.sy]  # off the Sun
    check(all(lighter(shot, axis_x, y) for y in rows), "the axis x = 0 is on the screen during the run")
    # A thinner line, x = 4, also there, and blue between the lines.
    line_x = picture.left + int(14 * picture.sx)
    check(lighter(shot, line_x, picture.top + 5), "the line x = 4 is on the screen during the run")
    check(shot.pixel(line_x + 4, picture.top + 5) == BLUE, "between the lines the picture is blue")
    check(proc.poll() is None, "orrery is running")
    print("orrery: the grid on the screen with the Earth in the middle of a run")
    proc.kill()


def main():
    if not shutil.which("xclip"):
        skip("xclip is not installed")
    with Session() as s, Accessibility(s) as a11y:
        home = os.path.join(s.tmp, "home")
        os.makedirs(os.path.join(home, "Pictures"))
        s.env["HOME"] = home
        out = os.path.join(s.tmp, "out")
        os.makedirs(out)
        easel(s, a11y, out)
    with Session() as s:
        orrery(s)
    print("picture e2e: passed")


if __name__ == "__main__":
    sys.exit(main())
