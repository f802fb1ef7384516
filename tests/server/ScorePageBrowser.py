#!/usr/bin/env python3
"""The score page in a real browser: the real service, filled partly through
the game's own protocol (hostile names included) and partly straight into
its database, shown by Debian's Chromium, headless, driven by chromedriver
over WebDriver. Checks the headers, the 304, the paging limits, the
escaping, the layout at 360 and 1,280 pixels wide (no sideways scrolling),
the accessibility marks and the contrast of every text, and writes
screenshots of both widths.

Usage: ScorePageBrowser.py SERVICE SCORE_SEND SCREENSHOT_DIR
Exits 77 (skipped) where Chromium or chromedriver is missing."""

import base64
import json
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def fetch(url, headers=None):
    """(status, headers, body) of a GET, whatever the status."""
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, reply.headers, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


class WebDriver:
    def __init__(self, driver, chromium, profile):
        self.port = free_port()
        self.process = subprocess.Popen([driver, '--port=%d' % self.port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = 'http://127.0.0.1:%d' % self.port
        for _ in range(100):
            try:
                if self.call('GET', '/status')['ready']:
                    break
            except OSError:
                time.sleep(0.1)
        options = {'binary': chromium,
                   'args': ['--headless=new', '--no-sandbox', '--disable-gpu',
                            '--disable-dev-shm-usage', '--hide-scrollbars',
                            '--user-data-dir=' + profile]}
        session = self.call('POST', '/session', {'capabilities': {'alwaysMatch': {
            'browserName': 'chrome', 'goog:chromeOptions': options}}})
        self.session = '/session/' + session['sessionId']

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        with urllib.request.urlopen(request, timeout=60) as reply:
            return json.loads(reply.read())['value']

    def run(self, script):
        return self.call('POST', self.session + '/execute/sync', {'script': script, 'args': []})

    def show(self, url, width, height):
        self.call('POST', self.session + '/window/rect', {'width': width, 'height': height})
        # The viewport is what must be Width wide, whatever the window adds.
        inner = self.run('return window.innerWidth;')
        if inner != width:
            self.call('POST', self.session + '/window/rect',
                      {'width': 2 * width - inner, 'height': height})
        self.call('POST', self.session + '/url', {'url': url})
        for _ in range(100):
            if self.run('return document.readyState === "complete" && '
                        'document.fonts.status === "loaded";'):
                break
            time.sleep(0.05)

    def screenshot(self, path):
        with open(path, 'wb') as out:
            out.write(base64.b64decode(self.call('GET', self.session + '/screenshot')))

    def close(self):
        try:
            self.call('DELETE', self.session)
        finally:
            self.process.terminate()
            self.process.wait()


# What the page looks like to a reader, measured in the page: sideways
# scrolling, the marks of an accessible table, the files that loaded, and
# every text whose contrast with what lies beneath is under 4.5:1.
MEASURE = r'''
const luminance = (rgb) => {
  const [r, g, b] = rgb.map((c) => {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const colours = (text) => [...text.matchAll(/rgba?\(([^)]+)\)/g)].map((m) =>
  m[1].split(',').map(Number));
const under = (element) => {
  for (let e = element; e; e = e.parentElement) {
    const style = getComputedStyle(e);
    const fill = colours(style.backgroundColor)[0];
    if (fill && (fill.length < 4 || fill[3] > 0)) return [fill.slice(0, 3)];
    if (style.backgroundImage.includes('gradient')) {
      return colours(style.backgroundImage).map((c) => c.slice(0, 3));
    }
  }
  return [[255, 255, 255]];
};
const poor = [];
for (const element of document.querySelectorAll('body *')) {
  const own = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
  const box = element.getBoundingClientRect();
  if (!own || box.width <= 1 || box.height <= 1) continue;
  const ink = luminance(colours(getComputedStyle(element).color)[0].slice(0, 3));
  for (const fill of under(element)) {
    const back = luminance(fill);
    const ratio = (Math.max(ink, back) + 0.05) / (Math.min(ink, back) + 0.05);
    if (ratio < 4.5) poor.push(element.tagName + ' "' + element.textContent.trim().slice(0, 30) +
                               '" ' + ratio.toFixed(2));
  }
}
const root = document.documentElement;
return {
  scrollWidth: root.scrollWidth, clientWidth: root.clientWidth,
  lang: root.lang,
  caption: document.querySelector('table > caption') !== null,
  headers: [...document.querySelectorAll('th')].map((th) => th.scope),
  font: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family),
  sheet: getComputedStyle(document.body).backgroundImage.includes('gradient'),
  icon: document.querySelector('header img').naturalWidth,
  injected: document.querySelectorAll('script, img:not(header img), b').length,
  names: [...document.querySelectorAll('td.name')].map((td) => td.textContent),
  poor,
};
'''


def main():
    service, score_send, shots = sys.argv[1:4]
    chromium, driver = shutil.which('chromium'), shutil.which('chromedriver')
    if not chromium or not driver:
        print('skipped: Chromium and chromedriver are not installed '
              '(scripts/bootstrap installs the Debian packages chromium and chromium-driver)')
        return SKIP
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(dir=os.environ.get('TEST_TMPDIR') or None)
    port = free_port()
    server = subprocess.Popen([service, '--port', str(port), '--db', work + '/scores.sqlite',
                               '--rate', '0', '--no-access-log'],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = 'http://127.0.0.1:%d' % port
    page = base + '/cgi/version.pl?prg=Zendrik&show&type=0'
    browser = None
    try:
        for _ in range(100):
            try:
                fetch(base + '/healthz')
                break
            except OSError:
                time.sleep(0.1)
        # Hostile names through the game's own protocol.
        hostile = ['<script>alert(1)</script>', '<img src=x onerror=alert(2)>',
                   'a\u202eevil\u202c', '\u2067Zed\u2069 & <b>co</b>']
        for score, name in enumerate(hostile):
            sent = subprocess.run([score_send, 'submit', base, name, str(990000 + score)],
                                  capture_output=True, text=True)
            check(sent.returncode == 0, 'score_send ' + name + ': ' + sent.stdout + sent.stderr)
        # The rest of the table straight into the database, as an operator
        # could: 246 more, over eight countries, some verified.
        db = sqlite3.connect(work + '/scores.sqlite', timeout=10)
        countries = ['Deutschland', 'Canada', '日本', 'Brasil', 'United Kingdom of Great Britain',
                     'Suomi', 'France', '']
        db.executemany('INSERT INTO scores(name, score, country, submitted, verified) '
                       'VALUES (?, ?, ?, ?, ?)',
                       [('Pilot-%03d' % i if i % 7 else 'Quasar-Drifter-Extraordinaire-%d' % i,
                         900000 - i * 1000, countries[i % 8], 1765000000 + i * 86400,
                         i % 3 == 0) for i in range(246)])
        db.commit()
        db.close()

        # The headers, the tag and the 304.
        status, headers, body = fetch(page)
        check(status == 200, 'the page: %d' % status)
        expected = {
            'Content-Type': 'text/html; charset=utf-8',
            'X-Content-Type-Options': 'nosniff',
            'X-Frame-Options': 'DENY',
            'Referrer-Policy': 'no-referrer',
            'Cache-Control': 'no-cache',
        }
        for name, value in expected.items():
            check(headers.get(name) == value, '%s: %s' % (name, headers.get(name)))
        policy = headers.get('Content-Security-Policy', '')
        for part in ("default-src 'none'", "style-src 'self'", "font-src 'self'",
                     "img-src 'self'", "frame-ancestors 'none'"):
            check(part in policy, 'Content-Security-Policy lacks ' + part)
        check("script-src" not in policy and 'http' not in policy, 'policy: ' + policy)
        tag = headers.get('ETag')
        check(bool(tag), 'an ETag')
        status, headers, again = fetch(page, {'If-None-Match': tag or ''})
        check(status == 304 and again == b'', 'a reload of the same page: %d' % status)
        # Paging and its limits, the filter.
        text = body.decode()
        check('page 1 of 3, 250 scores' in text, 'the caption counts 250 scores on 3 pages')
        last = fetch(page + '&page=3')[2].decode()
        check('<td class="rank">250</td>' in last and '<td class="rank">201</td>' in last,
              'page 3 holds ranks 201 to 250')
        for query, want in (('&page=0', 400), ('&page=x', 400), ('&page=100001', 400),
                            ('&page=4', 404), ('&country=%E6%97%A5%E6%9C%AC', 200),
                            ('&country=' + 'a' * 65, 400)):
            check(fetch(page + query)[0] == want, query + ' is answered %d' % want)
        japan = fetch(page + '&country=%E6%97%A5%E6%9C%AC')[2].decode()
        check(japan.count('<tr><td') == 31 and '日本' in japan,
              'the filter shows the 31 scores from 日本')
        # The files the page names, for a year.
        status, headers, _ = fetch(base + text.split('rel="stylesheet" href="')[1].split('"')[0])
        check(status == 200 and 'max-age=31536000' in headers.get('Cache-Control', ''),
              'the style sheet, cached for a year')

        browser = WebDriver(driver, chromium, work + '/profile')
        for width in (360, 1280):
            browser.show(page, width, 1400)
            seen = browser.run(MEASURE)
            browser.screenshot(os.path.join(shots, 'scores-%d.png' % width))
            where = ' at %d px' % width
            check(seen['scrollWidth'] <= seen['clientWidth'],
                  'no sideways scrolling%s: %d of %d' % (where, seen['scrollWidth'],
                                                        seen['clientWidth']))
            check(seen['lang'] == 'en', 'the page names its language')
            check(seen['caption'], 'the table has a caption')
            check(seen['headers'] == ['col'] * 6, 'header cells with scope: %s' % seen['headers'])
            check('Crystal' in seen['font'], "the game's font loads" + where)
            check(seen['sheet'], 'the style sheet applies' + where)
            check(seen['icon'] > 0, 'the icon loads' + where)
            check(seen['injected'] == 0, 'no element from a name' + where)
            check(not seen['poor'], 'texts under 4.5:1%s: %s' % (where, seen['poor']))
            names = seen['names']
            check(names[:4] == ['\u2067Zed\u2069 & <b>co</b>'.replace('\u2067', '\ufffd')
                                .replace('\u2069', '\ufffd'), 'a\ufffdevil\ufffd',
                                '<img src=x onerror=alert(2)>', '<script>alert(1)</script>'],
                  'the hostile names read as written, their direction controls shown: %s'
                  % names[:4])
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print('%d checks failed' % len(failures))
        return 1
    print('all checks passed; screenshots in', shots)
    return 0


if __name__ == '__main__':
    sys.exit(main())
