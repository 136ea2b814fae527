#!/usr/bin/python3
"""A program's page from a host that sends no isolation headers.

  plainhost.py --site SITE

Serves SITE with a plain static server of Python's own (no
Cross-Origin-Opener-Policy nor -Embedder-Policy) on 127.0.0.1, opens
houses' page in headless Chromium from the index, as a visitor comes, and
checks that the site's service worker made it cross-origin isolated after
one reload and that the program runs: a click on a button draws on its
picture. Exits 77 (skipped) where selenium or chromium is missing.
"""
import argparse
import functools
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from programs import (Failure, print_browser_log, STEP_TIMEOUT, driver_or_skip, page_state,  # noqa: E402
                      start_browser, surfaces, wait_for)


class PlainHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, format, *args):
        pass


def runs_a_click(driver, way):
    from selenium.webdriver.common.by import By
    wait_for(f'{way}: the program to start cross-origin isolated', lambda: (
        (s := driver.execute_script(
            'return [self.crossOriginIsolated, document.body && document.body.dataset.state,'
            ' typeof DrawingPage == "object" && DrawingPage.runs,'
            ' !!navigator.serviceWorker.controller, location.pathname]'))[:3] == [True, 'running', 1], s), 30)
    # The hidden copy that warms the program's code goes, leaving the
    # keyboard on the program's form.
    wait_for(f'{way}: the page to be warm and its hidden copy gone', lambda: (
        (s := driver.execute_script('return [document.body.dataset.warm, document.querySelectorAll("iframe").length,'
                                    ' document.activeElement && document.activeElement.dataset.name]'))
        == ['yes', 0, 'Command1'], s), STEP_TIMEOUT)
    before = surfaces(driver)['Form1']
    base = page_state(driver)['runs']
    driver.find_element(By.CSS_SELECTOR, 'section.form-window[data-caption="Form1"] '
                                         'button[data-name="Command1"]').click()
    wait_for(f'{way}: the click to be handled and shown', lambda: (
        (s := page_state(driver))['runs'] > base and s['busy'] == 'no' and s['shown'], s), STEP_TIMEOUT)
    if surfaces(driver)['Form1'] == before:
        raise Failure(f'{way}: the click drew nothing on Form1')
    loads = driver.execute_script('return performance.getEntriesByType("navigation")[0].type')
    if way == 'straight' and loads != 'reload':
        raise Failure(f'{way}: isolated without the one reload ({loads}): served with the headers?')
    print(f'houses from a plain host, {way}: cross-origin isolated (its last load: {loads}), a click drew')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    args = parser.parse_args()
    driver_path = driver_or_skip()
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(PlainHandler, directory=args.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = f'http://127.0.0.1:{server.server_address[1]}/'
    driver = None
    try:
        # As a visitor comes: straight to the program's page (isolated after
        # one reload), or through the index (whose visit registers the worker).
        for way in ('straight', 'from the index'):
            driver = start_browser(driver_path)
            if way == 'straight':
                driver.get(f'{address}houses/')
            else:
                driver.get(address)
                from selenium.webdriver.common.by import By
                wait_for('the index to come under the worker', lambda: (
                    (c := driver.execute_script('return navigator.serviceWorker.controller !== null')), c),
                    STEP_TIMEOUT)
                driver.find_element(By.CSS_SELECTOR, 'a[href="houses/"]').click()
            runs_a_click(driver, way)
            driver.quit()
            driver = None
    except Failure as f:
        if driver:
            print_browser_log(driver)
        print(f'plain host: {f}', file=sys.stderr)
        sys.exit(1)
    finally:
        if driver:
            driver.quit()
        server.shutdown()


if __name__ == '__main__':
    main()
