"""Every window size from the smallest up, in the launcher's real window: at 600 × 500 and at the
default 1280 × 830, in both interfaces (the launcher and the client mode) and in English and
German (whose words are long), every visible control of the title bar, the top bar and the page's
head can be reached and none covers another, no title breaks between its words, the sidebar's
entries all show at the default size, the open music player covers no control (a dialog in the
smallest window), the folded one cuts no text, and focusing or scrolling a control into view never
shifts the page inside a frame that hides its overflow. The page reports no error throughout.
Leaves a picture of every page it checks."""

import argparse
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import WindowHarness, wait_until_ended  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402

OPTIONS = None
PLAYER = "LongPlayerName16"  # as long as a local name may be
SIZES = [(600, 500), (1280, 830)]
PAGES = {"launcher": ["home", "mods", "settings"], "zclient": ["home", "servers", "account"]}

# The page's tools, titles and heads: what every size must keep in reach and apart.
HEADS = ".title-bar, .top, .zc-top, .zc-stage-head, .zc-player"

# Shared helpers of the checks below, defined once per page.
HELPERS = """
window.__layout = {
  visible: element => element.checkVisibility({opacityProperty: true, visibilityProperty: true}) &&
    element.getBoundingClientRect().width > 0 && element.getBoundingClientRect().height > 0,
  controls(root) {
    const found = [...root.querySelectorAll('button, select, input, a[href], [role="button"], [tabindex]:not([tabindex="-1"])')];
    return found.filter(element => this.visible(element) && !found.some(other => other !== element && other.contains(element)));
  },
  name: element => `${element.tagName.toLowerCase()}.${[...element.classList].join('.')} ` +
    `"${(element.getAttribute('aria-label') ?? element.textContent).trim().slice(0, 40)}"`,
  overlap(a, b) {
    const width = Math.min(a.right, b.right) - Math.max(a.left, b.left);
    const height = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    return width > 0.5 && height > 0.5;
  },
};
"""

# Every control of the heads: inside the window across, reachable down (scrolled into view it lies
# inside the window and is what a click there hits), and apart from every other control and from
# the page's title.
HEAD_CHECK = """
const L = window.__layout;
const problems = [];
const heads = [...document.querySelectorAll(arguments[0])].filter(L.visible);
const controls = heads.flatMap(head => L.controls(head));
const titles = [...document.querySelectorAll('.top-title h1, .zc-title h1')].filter(L.visible);
for (const control of controls) {
  // Across, a head fits the window as it is; down, it may need the page scrolled.
  const across = control.getBoundingClientRect();
  if (across.left < -0.5 || across.right > innerWidth + 0.5) {
    problems.push(`beyond the window's side: ${L.name(control)} at ${Math.round(across.left)}-${Math.round(across.right)}`);
    continue;
  }
  control.scrollIntoView({block: 'nearest', inline: 'nearest'});
  const box = control.getBoundingClientRect();
  if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5) {
    problems.push(`out of reach: ${L.name(control)} at ${Math.round(box.left)},${Math.round(box.top)}-${Math.round(box.right)},${Math.round(box.bottom)}`);
    continue;
  }
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  if (!hit || !(control === hit || control.contains(hit))) problems.push(`covered: ${L.name(control)} under ${hit && L.name(hit)}`);
}
for (const [index, first] of controls.entries()) {
  for (const second of [...controls.slice(index + 1), ...titles]) {
    if (L.overlap(first.getBoundingClientRect(), second.getBoundingClientRect())) problems.push(`overlap: ${L.name(first)} and ${L.name(second)}`);
  }
}
// A title stays on one line.
for (const title of titles) {
  const range = document.createRange();
  range.selectNodeContents(title);
  const lines = new Set([...range.getClientRects()].map(rect => Math.round(rect.top)));
  if (lines.size !== 1) problems.push(`title on ${lines.size} lines: ${title.textContent}`);
}
document.querySelector('main#main')?.scrollTo(0, 0);
return {problems, controls: controls.length};
"""

# Focus and scrolling into view move only scroll containers: every control of the window is
# focused and scrolled into view in turn, then no box that hides or clips its overflow may have
# been scrolled, and the layout still starts right under the title bar.
SHIFT_CHECK = """
const L = window.__layout;
const all = L.controls(document.getElementById('root'));
for (const control of all) {
  control.focus({preventScroll: false});
  control.scrollIntoView();
}
document.activeElement?.blur();
const problems = [];
for (const element of document.querySelectorAll('#root, #root *')) {
  const style = getComputedStyle(element);
  const hides = [style.overflowX, style.overflowY].some(value => value === 'hidden' || value === 'clip');
  const scrolls = [style.overflowX, style.overflowY].some(value => value === 'auto' || value === 'scroll');
  if (hides && !scrolls && (element.scrollTop !== 0 || element.scrollLeft !== 0)) {
    problems.push(`shifted by ${element.scrollLeft},${element.scrollTop}: ${L.name(element)}`);
  }
}
const viewport = document.querySelector('.prototype-viewport');
const layout = viewport.querySelector(':scope > .app, :scope > .zc-shell').getBoundingClientRect();
if (Math.abs(layout.top - viewport.getBoundingClientRect().top) > 0.5) problems.push(`the layout starts ${layout.top}px down`);
for (const scroller of document.querySelectorAll('main#main, .side, .zc-rail')) scroller.scrollTo(0, 0);
return {problems, controls: all.length};
"""

# The column of pages (the sidebar, or the client's rail) shows all its entries, or scrolls with
# its scroll bar in sight.
COLUMN_CHECK = """
const column = document.querySelector('.side, .zc-rail');
const box = column.getBoundingClientRect();
const cut = [...column.querySelectorAll('nav button')].filter(entry => entry.getBoundingClientRect().bottom > box.bottom + 0.5);
return {cut: cut.map(entry => entry.dataset.p), scrolls: column.scrollHeight > column.clientHeight,
        bar: column.offsetWidth - column.clientWidth - parseFloat(getComputedStyle(column).borderRightWidth)};
"""

# The open player: docked under the top bar, no control of the window under it and none of its own
# cut; in the smallest window, a modal dialog.
PLAYER_CHECK = """
const L = window.__layout;
const problems = [];
const dialog = document.querySelector('dialog.music-dialog');
const docked = document.querySelector('.music-player.docked');
if (arguments[0]) {
  if (!dialog?.open || !dialog.matches(':modal') || docked) problems.push('the player is not a dialog in the smallest window');
  return problems;
}
if (!docked || dialog) return ['the open player is not docked'];
const place = docked.getBoundingClientRect();
if (place.left < 0 || place.right > innerWidth || place.top < 0) problems.push('the player is not inside the window');
for (const control of L.controls(document.getElementById('root'))) {
  const box = control.getBoundingClientRect();
  if (docked.contains(control)) {
    if (box.left < place.left - 0.5 || box.right > place.right + 0.5 || box.top < place.top - 0.5 || box.bottom > place.bottom + 0.5) {
      problems.push(`cut from the player: ${L.name(control)}`);
    }
  } else if (L.overlap(box, place)) {
    problems.push(`under the player: ${L.name(control)}`);
  }
}
return problems;
"""

# Folded into the title bar: whole texts, apart from the title and the window buttons.
FOLDED_CHECK = """
const L = window.__layout;
const problems = [];
const folded = document.querySelector('.title-bar .music-player.compact');
if (!folded || !L.visible(folded)) return ['the folded player is not in the title bar'];
for (const text of folded.querySelectorAll('.mp-compact-text b, .mp-compact-text small')) {
  if (text.scrollWidth > text.clientWidth + 0.5) problems.push(`cut: ${text.textContent}`);
}
const bar = document.querySelector('.title-bar').getBoundingClientRect();
const box = folded.getBoundingClientRect();
if (box.left < bar.left || box.right > bar.right || box.top < bar.top || box.bottom > bar.bottom) problems.push('the folded player leaves the title bar');
for (const other of document.querySelectorAll('.title-bar-title, .window-music, .window-buttons')) {
  if (L.overlap(box, other.getBoundingClientRect())) problems.push(`the folded player covers ${L.name(other)}`);
}
return problems;
"""


class Layout(Walk):
    """One data folder; a session per interface and language, each checked at both sizes."""

    @classmethod
    def setUpClass(cls):
        cls.harness = WindowHarness(OPTIONS.launcher, OPTIONS.mirror).__enter__()
        cls.data = cls.harness.environment["ZENVARLAUNCHER_DATA_DIR"]
        cls.session = None
        os.makedirs(OPTIONS.artifacts, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.harness.__exit__(None, None, None)

    def start(self, mode, language):
        """A new launcher on the same data folder, in the interface and language given."""
        if type(self).session is not None:
            launcher = self.harness.driver.browser_pid()
            type(self).session.delete()
            if launcher is not None:
                wait_until_ended(launcher)
        with open(os.path.join(self.data, "appearance.json"), "w", encoding="utf-8") as file:
            json.dump({"skin": "zenvar", "language": language, "splash": False, "ui_mode": mode, "startup_ui": "last"}, file)
        type(self).session = self.harness.session()
        self.wait_for("document.getElementById('pg') !== null && document.documentElement.lang === arguments[0]", language)
        if not any(account["name"] == PLAYER for account in self.state()["accounts"]):
            # Refused while the start-up's own work (versions, the Java check) is under way.
            deadline = time.monotonic() + 60
            while True:
                succeeded, reply = self.call("add_local_account", {"name": PLAYER})
                if succeeded is True or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            self.assertIs(succeeded, True, reply)

    def resize(self, width, height):
        self.session.set_window_rect(width=width, height=height)
        self.wait_for("innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)

    def open_page(self, page):
        self.click(f'[data-p="{page}"]')
        self.wait_for("document.documentElement.dataset.page === arguments[0] && document.getElementById('pg') !== null", page)
        # Measured once the entrance animations have ended.
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        self.session.execute(HELPERS)

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"layout-{name}.png"))

    def check_music_player(self, name, smallest):
        self.click(".window-music")
        self.wait_for("document.querySelector('.music-player.docked, dialog.music-dialog[open]') !== null")
        self.session.execute(HELPERS)
        self.assertEqual(self.session.execute(PLAYER_CHECK, smallest), [])
        self.picture(f"{name}-music")
        self.session.execute("document.querySelector('.music-player .mp-fold').click()")
        self.wait_for("document.querySelector('.title-bar .music-player.compact') !== null && "
                      "document.querySelector('.music-player.docked, dialog.music-dialog') === null")
        self.assertEqual(self.session.execute(FOLDED_CHECK), [])
        self.picture(f"{name}-folded")
        self.session.execute("document.querySelector('.title-bar .music-player .mp-close').click()")
        self.wait_for("document.querySelector('.music-player') === null")

    def check_every_size(self, mode, language):
        self.start(mode, language)
        # The player starts closed: the note in the title bar is its entry.
        self.assertIsNone(self.session.execute("return document.querySelector('.music-player')"))
        self.assertEqual(self.session.execute("return document.querySelector('.window-music').getAttribute('aria-label')"),
                         translate("Müzik çaları aç", language))
        for width, height in SIZES:
            self.resize(width, height)
            for index, page in enumerate(PAGES[mode]):
                name = f"{mode}-{language}-{width}x{height}-{page}"
                with self.subTest(size=f"{width}x{height}", page=page):
                    self.open_page(page)
                    heads = self.session.execute(HEAD_CHECK, HEADS)
                    self.assertGreater(heads["controls"], 5)
                    self.assertEqual(heads["problems"], [])
                    self.picture(name)
                    if index == 0:
                        column = self.session.execute(COLUMN_CHECK)
                        if (width, height) == (1280, 830) and mode == "launcher":
                            self.assertEqual(column["cut"], [], "the sidebar's entries all show at the default size")
                        if column["cut"]:
                            self.assertTrue(column["scrolls"] and column["bar"] > 0, f"cut and not scrolling visibly: {column}")
                    if index < 2:
                        self.check_music_player(name, (width, height) == (600, 500))
                    self.assertEqual(self.session.execute(SHIFT_CHECK)["problems"], [])
        self.assertEqual(self.session.page_errors(), [])

    def test_launcher_in_english(self):
        self.check_every_size("launcher", "en")

    def test_launcher_in_german(self):
        self.check_every_size("launcher", "de")

    def test_client_mode_in_english(self):
        self.check_every_size("zclient", "en")

    def test_client_mode_in_german(self):
        self.check_every_size("zclient", "de")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--artifacts", required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
