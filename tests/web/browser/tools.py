#!/usr/bin/python3
"""The picture tools on the web pages, in headless Chromium, as a person uses them.

  tools.py --site SITE

Serves SITE with tools/serveweb and, for each case below, opens the
program's page, takes the steps that draw its picture, and uses the keys or
the menu on a surface: Ctrl+S downloads the surface's own pixels as a PNG
named as the desktop names it (and the page stays: the browser's own save is
not done), Ctrl+C puts the same pixels on the clipboard or says on the page
that the browser refused, Ctrl+P prints the picture alone, F2 lays the grid
in the surface's user coordinates over it and a picture saved then has none,
F3 shows the coordinates under the pointer, the right button's menu lists
the desktop's commands. The canvases say what they
are to screen readers; a dialog holds the keyboard while it is up and gives
it back. Exits 77 (skipped) where selenium or chromium is missing.
"""
import argparse
import datetime
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from programs import (Failure, STEP_TIMEOUT, driver_or_skip, page_state, print_browser_log,  # noqa: E402
                      start_browser, wait_for)

# The surfaces saved: program, the steps that draw, the form, the picture
# box (None for the form's own surface), the executable the file is named by.
SAVES = [
    ('sinegraph', ['Form1:Command1'], 'Form1', 'Picture1', 'График'),
    ('houses', ['Form1:Command1'], 'Form1', None, 'Домики'),
]
# The grid: the surface, its Scale (left, top, width, height) and the
# lines expected: user x of columns, user y of rows, 0 being the heavier axis.
GRIDS = [
    ('sinegraph', ['Form1:Command1'], 'Form1', 'Picture1', (-10, 2, 20, -4),
     [-10, -8, -6, -4, -2, 0, 2, 4, 6, 8], [2, 1.5, 1, 0.5, 0, -0.5, -1, -1.5]),
    ('easel', ['Графический редактор:cmdScale'], 'Графический редактор', 'picPaint', (0, 100, 100, -100),
     [0, 10, 20, 30, 40, 50, 60, 70, 80, 90], [100, 90, 80, 70, 60, 50, 40, 30, 20, 10]),
]
# The readout: the surface, the pointer's pixel, the text expected.
READOUTS = [
    ('sinegraph', ['Form1:Command1'], 'Form1', 'Picture1', (0.25, 0.75), 'x = {x:.1f}; y = {y:.2f}',
     (-10, 2, 20, -4)),
    ('easel', ['Графический редактор:cmdScale'], 'Графический редактор', 'picPaint', (0.5, 0.1),
     'x = {x:.0f}; y = {y:.0f}', (0, 100, 100, -100)),
]
# What screen readers are told of each canvas: the form, the picture box, the name.
NAMES = [
    ('houses', 'Form1', None, 'Form1'),
    ('sinegraph', 'Form1', 'Picture1', 'Рисунок'),
    ('orrery', 'Анимация', 'picAnim', 'Рисунок'),
]
# Ctrl+C as the browser lets the page use the clipboard, and what the page says then.
COPIES = [('granted', 'Рисунок скопирован'), ('denied', 'Браузер не дал')]
# The right button's menu, as the desktop's.
MENU = [('Сохранить рисунок…', 'Ctrl+S'), ('Копировать рисунок', 'Ctrl+C'), ('Печать…', 'Ctrl+P'),
        ('Сетка координат', 'F2'), ('Координаты под указателем', 'F3')]


def read_png(data):
    """A PNG's (width, height, RGBA bytes); 8-bit RGB or RGBA, not interlaced, as browsers write them."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure('the download is no PNG')
    at, chunks, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            chunks += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise Failure(f'a PNG of depth {depth}, colour type {colour}, interlace {interlace}')
    n = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(chunks), width * n
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - n] if i >= n else 0
            b = previous[i]
            c = previous[i - n] if i >= n else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row if n == 4 else b''.join(bytes(row[i:i + 3]) + b'\xff' for i in range(0, stride, 3))
        previous = row
    return width, height, bytes(out)


def canvas_selector(form, box, kind='surface'):
    where = f'section.form-window[data-caption="{form}"]'
    return f'{where} .picture-frame[data-name="{box}"] canvas.{kind}' if box else f'{where} .client > canvas.{kind}'


def pixels(driver, selector):
    import base64
    w, h, b = driver.execute_script('''
        var c = document.querySelector(arguments[0]);
        var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, s = '';
        for (var i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(s)];''', selector)
    return w, h, base64.b64decode(b)


def open_program(driver, address, program, steps):
    from selenium.webdriver.common.by import By
    driver.get(f'{address}{program}/')
    wait_for(f'{program} to start', lambda: (
        (s := driver.execute_script('return [document.body.dataset.state, typeof DrawingPage == "object" &&'
                                    ' DrawingPage.runs]'))[0] == 'running' and s[1] >= 1, s), 30)
    for step in steps:
        form, button = step.split(':')
        base = page_state(driver)['runs']
        driver.find_element(By.CSS_SELECTOR, f'section.form-window[data-caption="{form}"] '
                                             f'button[data-name="{button}"]').click()
        wait_for(f'{step} to be drawn', lambda: (
            (s := page_state(driver))['runs'] > base and s['shown'] and s['busy'] == 'no', s), STEP_TIMEOUT)
    time.sleep(0.1)
    wait_for('every picture shown', lambda: ((s := page_state(driver))['shown'], s), STEP_TIMEOUT)


def point_at(driver, selector, fx=0.5, fy=0.5):
    """The pointer over the canvas's pixel at that fraction of its width and height; that pixel."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    canvas = driver.find_element(By.CSS_SELECTOR, selector)
    w, h = driver.execute_script('return [arguments[0].width, arguments[0].height]', canvas)
    px, py = int(w * fx), int(h * fy)
    ActionChains(driver).move_to_element_with_offset(canvas, px - w // 2, py - h // 2).perform()
    return canvas, px, py


def press(driver, key, control=False):
    """A key, by its name in selenium's Keys (F2) or as typed (s), Ctrl held or not."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    chain = ActionChains(driver)
    key = getattr(Keys, key) if len(key) > 1 else key
    if control:
        chain.key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL)
    else:
        chain.send_keys(key)
    chain.perform()


def download(driver, folder, name):
    """Ctrl+S; the file that comes, read; the page stays and the browser's own save was not done."""
    for f in os.listdir(folder):
        os.remove(os.path.join(folder, f))
    url = driver.current_url
    driver.execute_script('window.keysSeen = []; window.addEventListener("keydown", function (e) {'
                          ' window.keysSeen.push(e); }, true);')
    press(driver, 's', control=True)
    path = os.path.join(folder, name)
    wait_for(f'{name} downloaded', lambda: (os.path.exists(path), sorted(os.listdir(folder))), STEP_TIMEOUT)
    with open(path, 'rb') as f:
        data = f.read()
    kept = driver.execute_script('return window.keysSeen.map(function (e) { return e.key + ":" + e.defaultPrevented; })')
    if 's:true' not in kept:
        raise Failure(f'Ctrl+S went on to the browser: the keys seen {kept}')
    if driver.current_url != url or page_state(driver)['state'] != 'running':
        raise Failure(f'after Ctrl+S the page is {driver.current_url} in state {page_state(driver)["state"]}')
    return read_png(data)


def check_save(driver, address, folder, program, steps, form, box, executable):
    open_program(driver, address, program, steps)
    selector = canvas_selector(form, box)
    point_at(driver, selector)
    name = f'{executable}-{datetime.date.today().isoformat()}.png'
    got, want = download(driver, folder, name), pixels(driver, selector)
    if got[:2] != want[:2] or got[2] != want[2]:
        raise Failure(f'{program} {form}.{box}: the download {got[:2]} is not the canvas {want[:2]} pixel for pixel')


def check_grid(driver, address, folder, program, steps, form, box, scale, columns, rows):
    open_program(driver, address, program, steps)
    selector = canvas_selector(form, box)
    canvas, _, _ = point_at(driver, selector)
    before = read_png(canvas.screenshot_as_png)
    press(driver, 'F2')
    after = read_png(canvas.screenshot_as_png)
    if before[2] == after[2]:
        raise Failure(f'{program}: F2 changed no pixel of the picture')
    grid = pixels(driver, canvas_selector(form, box, 'grid'))
    w, h, rgba = grid
    left, top, width, height = scale

    def alpha(x, y):
        return rgba[(y * w + x) * 4 + 3]
    # Across a row just below a line: the numbers stand above their lines.
    row = sorted(int((uy - top) * h / height) for uy in rows)[len(rows) // 2] + 3
    for ux in columns:
        x = int((ux - left) * w / width)
        want = 170 if ux == 0 else 80
        if alpha(x, row) != want:
            raise Failure(f'{program}: no grid line at x = {ux} (pixel {x}); alpha {alpha(x, row)}')
    for uy in rows:
        y = int((uy - top) * h / height)
        want = 170 if uy == 0 else 80
        if alpha(w - 3, y) != want:
            raise Failure(f'{program}: no grid line at y = {uy} (pixel {y}); alpha {alpha(w - 3, y)}')
    lines = {int((ux - left) * w / width) for ux in columns}
    stray = [x for x in range(w) if all(abs(x - c) > 2 for c in lines) and alpha(x, row)]
    if stray:
        raise Failure(f'{program}: the grid is drawn between its lines, at x = {stray[:5]} of row {row}')
    saved = download(driver, folder, f'{program_name(driver)}-{datetime.date.today().isoformat()}.png')
    if saved[2] != pixels(driver, selector)[2]:
        raise Failure(f'{program}: the picture saved with the grid shown is not the canvas alone')
    press(driver, 'F2')
    if not driver.execute_script('return document.querySelector(arguments[0]).hidden',
                                 canvas_selector(form, box, 'grid')):
        raise Failure(f'{program}: F2 again left the grid shown')


def program_name(driver):
    return driver.execute_script('return document.title')


def check_readout(driver, address, program, steps, form, box, at, text, scale):
    from selenium.webdriver.common.by import By
    open_program(driver, address, program, steps)
    selector = canvas_selector(form, box)
    _, px, py = point_at(driver, selector, *at)
    press(driver, 'F3')
    w, h = driver.execute_script('var c = document.querySelector(arguments[0]); return [c.width, c.height]',
                                 selector)
    left, top, width, height = scale
    want = text.format(x=left + (px + 0.5) * width / w, y=top + (py + 0.5) * height / h).replace('.', ',')
    got = wait_for('the readout', lambda: (
        bool(els := driver.find_elements(By.CSS_SELECTOR, '.readout:not([hidden])')),
        els[0].text if els else None), STEP_TIMEOUT)
    if got != want:
        raise Failure(f'{program}: the readout says {got!r} at pixel ({px}, {py}), the desktop {want!r}')


def check_menu(driver, address):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    open_program(driver, address, 'sinegraph', ['Form1:Command1'])
    canvas, _, _ = point_at(driver, canvas_selector('Form1', 'Picture1'))
    ActionChains(driver).context_click(canvas).perform()
    items = driver.find_elements(By.CSS_SELECTOR, '.picture-menu [role^="menuitem"]')
    got = [(i.find_element(By.CSS_SELECTOR, '.text').text, i.find_element(By.CSS_SELECTOR, '.key').text)
           for i in items]
    if got != MENU:
        raise Failure(f'the menu lists {got}, the desktop {MENU}')
    items[3].click()
    # By the keyboard: the focused picture box's menu key, then Enter on its first item.
    driver.execute_script('document.querySelector(\'.picture-frame[data-name="Picture1"]\').focus()')
    driver.switch_to.active_element.send_keys(Keys.SHIFT + Keys.F10)
    if not driver.find_elements(By.CSS_SELECTOR, '.picture-menu'):
        raise Failure('Shift+F10 on the focused picture box opened no menu')
    if driver.execute_script('return document.querySelector(arguments[0]).hidden',
                             canvas_selector('Form1', 'Picture1', 'grid')):
        raise Failure('«Сетка координат» in the menu showed no grid')


def check_copy(driver, address, setting, note):
    """Ctrl+C: the PNG on the clipboard is the canvas; where the browser refuses, the page says so."""
    import base64
    open_program(driver, address, 'sinegraph', ['Form1:Command1'])
    origin = address.rstrip('/')
    for name in ('clipboard-write', 'clipboard-read'):
        driver.execute_cdp_cmd('Browser.setPermission', {'permission': {'name': name}, 'setting': setting,
                                                         'origin': origin})
    selector = canvas_selector('Form1', 'Picture1')
    point_at(driver, selector)
    press(driver, 'c', control=True)
    try:
        said = wait_for('the note on the page', lambda: (
            bool(t := driver.execute_script('var n = document.querySelector(".page-note:not([hidden])");'
                                            'return n && n.textContent')), t), STEP_TIMEOUT)
    finally:
        if setting != 'granted':  # for the cases after this one
            for name in ('clipboard-write', 'clipboard-read'):
                driver.execute_cdp_cmd('Browser.setPermission', {'permission': {'name': name}, 'setting': 'granted',
                                                                 'origin': origin})
    if not said.startswith(note):
        raise Failure(f'after Ctrl+C ({setting}) the page says {said!r}, not {note!r}…')
    if setting != 'granted':
        return
    driver.set_script_timeout(STEP_TIMEOUT)
    png = driver.execute_async_script('''
        var done = arguments[arguments.length - 1];
        navigator.clipboard.read().then(function (items) { return items[0].getType('image/png'); })
          .then(function (blob) { var r = new FileReader(); r.onload = function () { done(r.result); };
                                  r.readAsDataURL(blob); })
          .catch(function (e) { done('failed: ' + e); });''')
    if not png.startswith('data:image/png;base64,'):
        raise Failure(f'no PNG on the clipboard: {png[:80]}')
    if read_png(base64.b64decode(png.split(',', 1)[1]))[2] != pixels(driver, selector)[2]:
        raise Failure('the picture on the clipboard is not the canvas pixel for pixel')


def check_print(driver, address):
    """Ctrl+P: what the page prints is the picture alone, the canvas's own pixels."""
    import base64
    open_program(driver, address, 'sinegraph', ['Form1:Command1'])
    selector = canvas_selector('Form1', 'Picture1')
    point_at(driver, selector)
    press(driver, 'F2')
    press(driver, 'p', control=True)
    src = wait_for('the print view', lambda: (
        bool(s := driver.execute_script('var i = document.querySelector(".print-view img"); return i && i.src')),
        s), STEP_TIMEOUT)
    if read_png(base64.b64decode(src.split(',', 1)[1]))[2] != pixels(driver, selector)[2]:
        raise Failure('the picture printed is not the canvas alone')
    driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': 'print'})
    try:
        shown = driver.execute_script('''
            return Array.prototype.filter.call(document.querySelectorAll('body > *'), function (e) {
              return getComputedStyle(e).display !== 'none'; }).map(function (e) { return e.className || e.tagName; });''')
    finally:
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': ''})
    if shown != ['print-view']:
        raise Failure(f'on paper the page shows {shown}, not the picture alone')


def check_names(driver, address, program, form, box, name):
    from selenium.webdriver.common.by import By
    open_program(driver, address, program, [])
    canvas = driver.find_element(By.CSS_SELECTOR, canvas_selector(form, box))
    got = (canvas.aria_role, canvas.accessible_name)
    if got != ('image', name):  # Chromium's word for ARIA's img
        raise Failure(f'{program} {form}.{box}: the canvas is {got} to screen readers, the desktop ("image", {name!r})')


def check_dialog_focus(driver, address):
    """Each dialog takes the keyboard into its field or button, keeps Tab inside, and gives it back."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    open_program(driver, address, 'easel', [])
    driver.find_element(By.CSS_SELECTOR, 'button[data-name="cmdPoint"]').click()

    def focused():
        return driver.execute_script('var e = document.activeElement;'
                                     'return (e.closest(".dialog") ? "dialog " : "page ") + e.tagName + "." + e.className')
    # The two input boxes cancelled, then the error box that the empty answer brings.
    for title, first, leave in [('Координата X', 'INPUT.answer', 'button.cancel'),
                                ('Координата Y', 'INPUT.answer', 'button.cancel'),
                                (None, 'BUTTON.ok', 'button.ok')]:
        box = wait_for(f'the dialog {title or "of the error"}', lambda: (
            bool(els := [d for d in driver.find_elements(By.CSS_SELECTOR, '.dialog')
                         if title is None and 'error-box' in d.get_attribute('class')
                         or title and d.find_element(By.CSS_SELECTOR, '.title').text == title]),
            els[0] if els else None), STEP_TIMEOUT)
        seen = [focused()]
        for key in [Keys.TAB] * 4 + [Keys.SHIFT + Keys.TAB] * 4:
            driver.switch_to.active_element.send_keys(key)
            seen.append(focused())
        if seen[0] != f'dialog {first}' or any(not s.startswith('dialog ') for s in seen):
            raise Failure(f'the dialog {title or "of the error"} let the keyboard go: {seen}')
        box.find_element(By.CSS_SELECTOR, leave).click()
        wait_for('the dialog to close', lambda: (not (b := box.is_displayed() if box.id in
                                                       [d.id for d in driver.find_elements(By.CSS_SELECTOR, '.dialog')]
                                                       else False), b), STEP_TIMEOUT)
    wait_for('the keyboard back on the button', lambda: (
        (s := driver.execute_script('return document.activeElement.dataset.name || document.activeElement.tagName'))
        == 'cmdPoint', s), STEP_TIMEOUT)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    args = parser.parse_args()
    driver_path = driver_or_skip()
    work = tempfile.mkdtemp(prefix='web-tools-')
    downloads = os.path.join(work, 'downloads')
    os.makedirs(downloads)
    here = os.path.dirname(os.path.abspath(__file__))
    serve = os.path.join(here, '..', '..', '..', 'tools', 'serveweb')
    server = subprocess.Popen([sys.executable, serve, args.site], stdout=subprocess.PIPE, text=True)
    driver = None
    cases = ([(f'save {c[0]} {c[2]}.{c[3]}', check_save, c) for c in SAVES]
             + [(f'grid {c[0]}', check_grid, c) for c in GRIDS]
             + [(f'readout {c[0]}', check_readout, c) for c in READOUTS]
             + [(f'copy, clipboard {c[0]}', check_copy, c) for c in COPIES] + [('print', check_print, ())]
             + [(f'name {c[0]} {c[1]}.{c[2]}', check_names, c) for c in NAMES]
             + [('menu', check_menu, ()), ('dialog focus', check_dialog_focus, ())])
    failed = []
    from selenium.common.exceptions import WebDriverException
    try:
        address = server.stdout.readline().strip()
        driver = start_browser(driver_path, downloads)
        for name, check, case in cases:
            try:
                if check in (check_save, check_grid):
                    check(driver, address, downloads, *case)
                else:
                    check(driver, address, *case)
                print(f'{name}: as on the desktop')
            except (Failure, WebDriverException) as f:
                f = str(f).splitlines()[0] if isinstance(f, WebDriverException) else f
                failed.append(name)
                print_browser_log(driver, last=5)
                print(f'{name}: {f}', file=sys.stderr)
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait(timeout=10)
    if failed:
        print(f'failed: {", ".join(failed)}', file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
