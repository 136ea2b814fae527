#!/usr/bin/python3
"""The web programs in headless Chromium, clicked and typed as a person would.

  programs.py --site SITE --reference WEBREF-DIR --program TARGET

Serves SITE with tools/serveweb, opens the program's page, walks its path
(below), and checks what the page showed on the way: the dialogs, the error
box's text, the animation seen while it ran. At the end every surface of
every visible form, read from its canvas, must be pixel for pixel the
picture that the native build's own main made along the same path
(WEBREF-DIR/webref_TARGET, run here into a fresh directory); where Print
wrote, the text is compared by where it lies and its colours only, as the
fonts differ. Exits 77 (skipped) where selenium or chromium is missing.
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77

# Each program's path: click:<form caption>:<button>, answer:<text> typed
# into the input box that the click asks, ok for the error box,
# slide:<form caption>:<slider>:<n> the slider moved n steps right by keys,
# snap every visible form's pictures compared with the desktop's there.
PATHS = {
    'houses': ['click:Form1:Command1', 'click:Form1:Command2', 'click:Form1:Command3',
               'click:Form2:Command1', 'snap', 'click:Form2:Command2',
               'click:Form1:Command4', 'click:Form3:Command1', 'snap', 'click:Form3:Command2'],
    'easel': ['click:Графический редактор:cmdScale',
              'click:Графический редактор:cmdPoint', 'answer:30,5', 'answer:70',
              'click:Графический редактор:cmdLine', 'answer:10', 'answer:10', 'answer:90', 'answer:40',
              'answer:4',
              'click:Графический редактор:cmdCircle', 'answer:50', 'answer:50', 'answer:20',
              'answer:0', 'answer:128', 'answer:255',
              'click:Графический редактор:cmdLineBF', 'answer:60', 'answer:60', 'answer:95', 'answer:95',
              'answer:200', 'answer:100', 'answer:0',
              'click:Графический редактор:cmdCircle', 'answer:50', 'answer:50', 'answer:',
              'answer:0', 'answer:0', 'answer:0', 'ok',
              'click:Графический редактор:cmdLineBF', 'answer:10', 'answer:10', 'answer:20', 'answer:20',
              'answer:0', 'answer:0', 'answer:300', 'ok',
              'click:Графический редактор:cmdLine', 'answer:10', 'answer:10', 'answer:20', 'answer:20',
              'answer:20', 'ok',
              'click:Графический редактор:cmdPoint', 'answer:сорок', 'answer:10', 'ok'],
    'sinegraph': ['click:Form1:Command1'],
    'drift': ['click:Form1:Command1'],
    'orrery': ['slide:Анимация:sld1:1', 'click:Анимация:cmdSld', 'click:Анимация:cmdStart'],
}
# What must be seen on a picture while its run goes on: the surface, and
# a colour (R, G, B) that some pixel has at some moment of the run.
DURING_RUN = {
    'drift': ('Form1.Picture1', (255, 255, 255)),
    'orrery': ('Анимация.picAnim', (0, 255, 255)),
}
# Keys pressed on a slider before the path, each with the position it must
# take: the layout's small change on the arrows, its large one on the pages.
SLIDER_KEYS = {
    'orrery': ('Анимация', 'sld1', [('PAGE_UP', 5), ('PAGE_UP', 10), ('PAGE_DOWN', 5), ('ARROW_LEFT', 4),
                                    ('PAGE_DOWN', 0), ('ARROW_RIGHT', 1), ('ARROW_LEFT', 0)]),
}
# drift's ring, white at x = −10, −9, … 10 in turn: each place must be seen
# in this order on the page's frames.
RING_PLACES = {'drift': ('Form1', 'Picture1', list(range(-10, 11)))}
# Frames between two samples of the ring; 1 samples every frame the page paints.
RING_FRAME_STRIDE = 1
# How each program is ended: its exit button, or its last form's ×.
ENDINGS = {
    'houses': 'click:Form1:Command5',
    'easel': 'close:Графический редактор',
    'sinegraph': 'click:Form1:Command2',
    'drift': 'click:Form1:Command2',
    'orrery': 'close:Анимация',
}
STEP_TIMEOUT = 10     # seconds for a click or a dialog to be taken in
RUN_TIMEOUT = 180     # seconds for an animation's whole run, on two shared cores


class Failure(Exception):
    pass


def wait_for(what, check, timeout):
    """check() until it is true; else a failure naming what was awaited and what was seen last."""
    end = time.monotonic() + timeout
    seen = None
    while time.monotonic() < end:
        ok, seen = check()
        if ok:
            return seen
        time.sleep(0.05)
    raise Failure(f'{what}: not within {timeout} s; saw {seen!r}')


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(b'\n', 3)
    width, height = map(int, parts[1].split())
    return width, height, parts[3]


def driver_or_skip():
    """Chromium's driver; where it, Chromium or selenium is missing the test is skipped, saying so."""
    try:
        import selenium  # noqa: F401
    except ImportError:
        print('skipped: no python3-selenium for this python (Debian\'s, tools/packages-web.txt)')
        sys.exit(SKIP)
    driver_path = shutil.which('chromedriver') or '/usr/bin/chromedriver'
    if not os.path.exists(driver_path) or not (shutil.which('chromium') or os.path.exists('/usr/bin/chromium')):
        print('skipped: no chromium or chromium-driver (tools/packages-web.txt)')
        sys.exit(SKIP)
    return driver_path


def start_browser(driver_path, downloads=None):
    """Headless Chromium; what the page downloads goes into downloads, unasked."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    for a in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1400,1000',
              '--disable-dev-shm-usage', '--lang=ru', f'--user-data-dir={tempfile.mkdtemp(prefix="webtest-")}'):
        options.add_argument(a)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    if downloads:
        options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                                  'download.prompt_for_download': False})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    if downloads:
        driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    return driver


def print_browser_log(driver, last=10):
    """The page's last console lines, on standard error: what a failure saw."""
    for entry in driver.get_log('browser')[-last:]:
        print('browser:', entry.get('message'), file=sys.stderr)


def page_state(driver):
    return driver.execute_script(
        'var d = document.querySelector(".dialog");'
        'return {runs: DrawingPage.runs, busy: document.body.dataset.busy, state: document.body.dataset.state,'
        ' dialog: d ? (d.classList.contains("error-box") ? "error" : "input") : null,'
        ' shown: DrawingPage.allShown()};')


def surfaces(driver):
    """Every surface of every visible form: name -> (width, height, RGBA bytes)."""
    got = driver.execute_script('''
        var out = {};
        function grab(name, canvas) {
          var d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          var s = '';
          for (var i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
          out[name] = [canvas.width, canvas.height, btoa(s)];
        }
        document.querySelectorAll('section.form-window:not([hidden])').forEach(function (f) {
          grab(f.dataset.caption, f.querySelector('.client > canvas.surface'));
          f.querySelectorAll('.picture-frame').forEach(function (p) {
            grab(f.dataset.caption + '.' + p.dataset.name, p.querySelector('canvas'));
          });
        });
        return out;''')
    return {k: (w, h, base64.b64decode(b)) for k, (w, h, b) in got.items()}


def has_colour(driver, name, rgb):
    form, _, box = name.partition('.')
    return driver.execute_script('''
        var f = document.querySelector('section.form-window[data-caption="' + arguments[0] + '"]');
        var c = f && f.querySelector('.picture-frame[data-name="' + arguments[1] + '"] canvas');
        if (!c) return false;
        var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        for (var i = 0; i < d.length; i += 4)
          if (d[i] === arguments[2] && d[i + 1] === arguments[3] && d[i + 2] === arguments[4]) return true;
        return false;''', form, box, *rgb)


def press_slider_keys(driver, program):
    """The slider's keys, each checked against the position it must give."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    if program not in SLIDER_KEYS:
        return
    caption, name, keys = SLIDER_KEYS[program]
    slider = driver.find_element(
        By.CSS_SELECTOR, f'section.form-window[data-caption="{caption}"] input[data-name="{name}"]')
    driver.execute_script('arguments[0].focus()', slider)
    for key, want in keys:
        before = slider.get_attribute('value')
        slider.send_keys(getattr(Keys, key))
        got = int(slider.get_attribute('value'))
        if got != want:
            raise Failure(f'{caption}.{name}: {key} from {before} gave {got}, the desktop {want}')


def watch_ring(driver, program):
    """From now on every painted frame's ring place (or null) is recorded on the page."""
    form, box, _ = RING_PLACES[program]
    driver.execute_script('''
        var f = document.querySelector('section.form-window[data-caption="' + arguments[0] + '"]');
        var c = f.querySelector('.picture-frame[data-name="' + arguments[1] + '"] canvas');
        var stride = arguments[2], frames = 0;
        window.ringPlaces = [];
        function sample() {
          if (frames++ % stride === 0) {
            var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            var left = -1, right = -1;
            for (var i = 0; i < d.length; i += 4)
              if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) {
                var x = (i / 4) % c.width;
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
              }
            // The ring is two units across; at an edge only one side shows.
            var unit = function (x) { return -10 + 20 * (x + 0.5) / c.width; };
            var place = left < 0 ? null : Math.round(left > 0 ? unit(left) + 1 : unit(right) - 1);
            var seen = window.ringPlaces;
            if (!seen.length || seen[seen.length - 1] !== place) seen.push(place);
          }
          requestAnimationFrame(sample);
        }
        requestAnimationFrame(sample);''', form, box, RING_FRAME_STRIDE)


def check_ring(driver, program):
    want = RING_PLACES[program][2]
    seen = driver.execute_script('return window.ringPlaces')
    got = [p for p in seen if p is not None]
    if got != want:
        raise Failure(f'the ring was seen at {got} in turn, the desktop draws it at {want}')


def walk(driver, program, errors_expected, snap=lambda k: None):
    """The path on the page; returns the error boxes' texts in order."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    errors = []
    base = None
    watching = DURING_RUN.get(program)
    seen_during_run = False
    snaps = 0
    press_slider_keys(driver, program)
    if program in RING_PLACES:
        watch_ring(driver, program)
    for step in PATHS[program]:
        if step == 'snap':
            wait_for('the handlers to return and every picture to be shown', lambda: (
                (s := page_state(driver))['dialog'] is None and s['shown'] and s['busy'] == 'no', s),
                STEP_TIMEOUT)
            time.sleep(0.2)  # two animation frames at least
            snap(snaps)
            snaps += 1
            continue
        if step.startswith('click:'):
            _, caption, name = step.split(':')
            button = wait_for(f'{step}: its button', lambda: (
                bool(els := driver.find_elements(
                    By.CSS_SELECTOR, f'section.form-window[data-caption="{caption}"]:not([hidden]) '
                                     f'button[data-name="{name}"]')), els[0] if els else None), STEP_TIMEOUT)
            base = page_state(driver)['runs']
            button.click()
        elif step.startswith('slide:'):
            _, caption, name, steps = step.split(':')
            slider = driver.find_element(
                By.CSS_SELECTOR, f'section.form-window[data-caption="{caption}"] input[data-name="{name}"]')
            driver.execute_script('arguments[0].focus()', slider)
            for _ in range(int(steps)):
                slider.send_keys(Keys.ARROW_RIGHT)
            continue
        elif step.startswith('answer:'):
            field = wait_for(f'{step}: an input box', lambda: (
                bool(els := driver.find_elements(By.CSS_SELECTOR, '.dialog input.answer')),
                els[0] if els else page_state(driver)), STEP_TIMEOUT)
            field.send_keys(step[len('answer:'):])
            field.send_keys(Keys.ENTER)
        elif step == 'ok':
            box = wait_for('the error box', lambda: (
                bool(els := driver.find_elements(By.CSS_SELECTOR, '.dialog.error-box')),
                els[0] if els else page_state(driver)), STEP_TIMEOUT)
            errors.append(box.find_element(By.CSS_SELECTOR, '.message').get_attribute('textContent'))
            title = box.find_element(By.CSS_SELECTOR, '.caption .title').get_attribute('textContent')
            if not title:
                raise Failure('the error box has no caption')
            box.find_element(By.CSS_SELECTOR, 'button.ok').click()
        # The step is taken in: the next dialog is up, or the handler returned.
        end = time.monotonic() + (RUN_TIMEOUT if watching else STEP_TIMEOUT)
        while True:
            s = page_state(driver)
            if watching and not seen_during_run and s['runs'] == base and s['busy'] == 'yes':
                seen_during_run = has_colour(driver, *watching)
                if seen_during_run:
                    # The impatient second click: dropped, as on the desktop,
                    # never a run inside the run nor one after it.
                    button.click()
            if s['runs'] > base or s['dialog']:
                break
            if time.monotonic() > end:
                raise Failure(f'{step}: not taken in; the page: {s!r}')
            time.sleep(0.05)
    wait_for('the handlers to return and every picture to be shown', lambda: (
        (s := page_state(driver))['runs'] > base and s['dialog'] is None and s['shown'] and s['busy'] == 'no', s),
        RUN_TIMEOUT)
    time.sleep(0.2)  # two animation frames at least
    wait_for('every picture shown', lambda: ((s := page_state(driver))['shown'], s), STEP_TIMEOUT)
    if watching and not seen_during_run:
        raise Failure(f'{watching[0]}: no pixel of colour {watching[1]} seen while the run went on')
    if program in RING_PLACES:
        check_ring(driver, program)
    if watching:
        time.sleep(0.5)
        s = page_state(driver)
        if s['runs'] != base + 1 or s['busy'] != 'no':
            raise Failure(f'the click made during the run was not dropped: {s["runs"] - base} runs, busy {s["busy"]}')
    if len(errors) != errors_expected:
        raise Failure(f'{len(errors)} error boxes, the desktop showed {errors_expected}')
    return errors


def tab_order(driver, caption, first, count):
    """The controls Tab goes through on a form, from its first, as the keyboard finds them."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    driver.execute_script('document.querySelector(\'section.form-window[data-caption="\' + arguments[0] +'
                          ' \'"] [data-name="\' + arguments[1] + \'"]\').focus()', caption, first)
    names = []
    for i in range(count):
        names.append(driver.execute_script('return document.activeElement.dataset.name || null'))
        ActionChains(driver).send_keys(Keys.TAB).perform()
    return names


def end_and_start_again(driver, program):
    """The program ended as its user ends it; the page says so and starts it again."""
    from selenium.webdriver.common.by import By
    kind, caption, *name = ENDINGS[program].split(':')
    form = driver.find_element(By.CSS_SELECTOR, f'section.form-window[data-caption="{caption}"]:not([hidden])')
    form.find_element(By.CSS_SELECTOR, '.caption .title').click()  # brought to the front first
    if kind == 'click':
        form.find_element(By.CSS_SELECTOR, f'button[data-name="{name[0]}"]').click()
    else:
        form.find_element(By.CSS_SELECTOR, '.caption button.close').click()
    said = wait_for('the page to say that the program ended', lambda: (
        document_state(driver) == 'ended',
        driver.find_element(By.ID, 'desk').get_attribute('textContent')), STEP_TIMEOUT)
    text = driver.find_element(By.ID, 'desk').get_attribute('textContent')
    if 'Программа завершена' not in text or driver.find_elements(By.CSS_SELECTOR, 'section.form-window'):
        raise Failure(f'after the end the page shows {text!r}')
    driver.find_element(By.CSS_SELECTOR, '.ended button.again').click()
    wait_for('the program to start again', lambda: (
        (s := driver.execute_script('return [document.body.dataset.state, document.querySelectorAll('
                                    '"section.form-window:not([hidden])").length]')) == ['running', 1], s), 30)
    return said


def close_during_run(driver, caption, start):
    """The form's × while a handler holds the program: the program ends at its next drawing call."""
    from selenium.webdriver.common.by import By
    form = driver.find_element(By.CSS_SELECTOR, f'section.form-window[data-caption="{caption}"]:not([hidden])')
    base = page_state(driver)['runs']
    form.find_element(By.CSS_SELECTOR, f'button[data-name="{start}"]').click()
    wait_for('the run to start', lambda: ((s := page_state(driver))['busy'] == 'yes', s), STEP_TIMEOUT)
    form.find_element(By.CSS_SELECTOR, '.caption button.close').click()
    wait_for('the program to end under its run', lambda: (
        (s := page_state(driver))['state'] == 'ended', s), STEP_TIMEOUT)
    if page_state(driver)['runs'] != base + 1:
        raise Failure('the run went on after the × or started again')


def document_state(driver):
    return driver.execute_script('return document.body.dataset.state')


def compare(name, web, native, printed):
    """Pixel for pixel, but where Print wrote: there where and which colours only."""
    ww, wh, wrgba = web
    nw, nh, nrgb = native
    if (ww, wh) != (nw, nh):
        raise Failure(f'{name}: {ww}×{wh} pixels on the page, {nw}×{nh} on the desktop')
    text = [[False] * nw for _ in range(nh)]
    boxes = []
    for left, top, right, bottom in printed:
        # The page's font is not the desktop's: a line of text may run a
        # little wider or lower.
        grow = max(4, (right - left + 1) // 3)
        box = (max(0, left - 3), max(0, top - 3), min(nw - 1, right + grow), min(nh - 1, bottom + 4))
        boxes.append(box)
        for y in range(box[1], box[3] + 1):
            row = text[y]
            for x in range(box[0], box[2] + 1):
                row[x] = True
    differing = []
    for y in range(nh):
        for x in range(nw):
            i, j = (y * nw + x) * 4, (y * nw + x) * 3
            if wrgba[i:i + 3] != nrgb[j:j + 3] and not text[y][x]:
                differing.append((x, y, tuple(wrgba[i:i + 3]), tuple(nrgb[j:j + 3])))
    if differing:
        raise Failure(f'{name}: {len(differing)} pixels differ outside the text, the first '
                      f'(x, y, page, desktop): {differing[:5]}')
    for box in boxes:
        def colours(data, step):
            found = {}
            for y in range(box[1], box[3] + 1):
                for x in range(box[0], box[2] + 1):
                    k = (y * nw + x) * step
                    c = tuple(data[k:k + 3])
                    sx, sy, n = found.get(c, (0, 0, 0))
                    found[c] = (sx + x, sy + y, n + 1)
            return found
        w, n = colours(wrgba, 4), colours(nrgb, 3)
        if set(w) != set(n):
            raise Failure(f'{name}: the text at {box} has colours {sorted(w)} on the page, {sorted(n)} on the desktop')
        for c in n:
            wx, wy = w[c][0] / w[c][2], w[c][1] / w[c][2]
            nx, ny = n[c][0] / n[c][2], n[c][1] / n[c][2]
            if abs(wx - nx) > 3 or abs(wy - ny) > 3:
                raise Failure(f'{name}: the text at {box} in colour {c} lies about ({wx:.1f}, {wy:.1f}) on the '
                              f'page, ({nx:.1f}, {ny:.1f}) on the desktop')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--reference', required=True)
    parser.add_argument('--program', required=True, choices=sorted(PATHS))
    args = parser.parse_args()
    program = args.program
    driver_path = driver_or_skip()
    reference = os.path.join(args.reference, f'webref_{program}')
    if not os.access(reference, os.X_OK):
        raise SystemExit(f'no {reference}: build the native tree first (cmake --build build)')

    work = tempfile.mkdtemp(prefix=f'web-{program}-')
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work, LC_ALL='ru_RU.UTF-8')
    native = subprocess.run([reference, work] + PATHS[program], env=env, capture_output=True, text=True, timeout=300)
    if native.returncode != 0:
        raise SystemExit(f'{reference} failed ({native.returncode}): {native.stderr}')
    with open(os.path.join(work, 'reference.json'), encoding='utf-8') as f:
        expected = json.load(f)

    here = os.path.dirname(os.path.abspath(__file__))
    serve = os.path.join(here, '..', '..', '..', 'tools', 'serveweb')
    server = subprocess.Popen([sys.executable, serve, args.site], stdout=subprocess.PIPE, text=True)
    driver = None
    try:
        address = server.stdout.readline().strip()
        driver = start_browser(driver_path)
        driver.get(f'{address}{program}/')
        wait_for('the program to start', lambda: (
            (s := driver.execute_script('return [self.crossOriginIsolated, document.body.dataset.state,'
                                        ' typeof DrawingPage == "object" && DrawingPage.runs]'))[1] == 'running'
            and s[2] >= 1, s), 30)
        def compare_all(expected, when):
            shown = surfaces(driver)
            if sorted(shown) != sorted(expected['surfaces']):
                raise Failure(f'{when}: surfaces {sorted(shown)} on the page, '
                              f'{sorted(expected["surfaces"])} on the desktop')
            for name, want in expected['surfaces'].items():
                compare(f'{when}: {name}', shown[name], read_ppm(os.path.join(work, want['file'])), want['printed'])
            return shown

        def snap(k):
            with open(os.path.join(work, f'snap{k}.json'), encoding='utf-8') as f:
                compare_all(json.load(f), f'snap {k}')

        errors = walk(driver, program, len(expected['errors']), snap)
        if errors != expected['errors']:
            raise Failure(f'error boxes {errors!r}, the desktop showed {expected["errors"]!r}')
        shown = compare_all(expected, 'at the end')
        for caption, order in expected['tabs'].items():
            got = tab_order(driver, caption, order[0], len(order))
            if got != order:
                raise Failure(f'{caption}: Tab goes {got} on the page, {order} on the desktop')
        end_and_start_again(driver, program)
        if program == 'drift':
            close_during_run(driver, 'Form1', 'Command1')
        print(f'{program}: {len(shown)} surfaces as on the desktop; {len(errors)} error boxes as there; '
              'ended and started again')
    except Failure as f:
        if driver:
            print_browser_log(driver)
            driver.save_screenshot(os.path.join(work, 'page.png'))
            print(f'the page as it was: {os.path.join(work, "page.png")}', file=sys.stderr)
        print(f'{program}: {f}', file=sys.stderr)
        sys.exit(1)
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait(timeout=10)


if __name__ == '__main__':
    main()
