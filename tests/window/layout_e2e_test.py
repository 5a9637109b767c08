"""Every window size from the smallest up, in the launcher's real window: at 600 × 500 and at the
default 1280 × 830, in both interfaces (the launcher and the client mode) and in English and
German (whose words are long), every visible control of the title bar, the top bar and the page's
head can be reached and none covers another, no title breaks between its words, the sidebar's
entries all show at the default size, the open music player covers no control (a dialog in the
smallest window), the folded one cuts no text, and focusing or scrolling a control into view never
shifts the page inside a frame that hides its overflow.

Small windows and long texts, in English and German, with a chosen profile whose name is one long
word: at 800 × 600 (and, for the launcher's pages, at 600 × 500) no page of either interface
scrolls sideways and no box is pushed wider than itself, no loader's mark is squeezed out of its
square, and Home's server list shows at least one whole server, also with a loader's address-long error on Versions (the mirror's release has no Quilt,
whose service answers 404); every text cut short ends in an ellipsis with its whole text in a
title; the installed badge stays inside its card. At 800 × 600 and at the smallest size every
button of the first start's language dialog (whose button to go on, and every language above
its bar, are in sight without scrolling), the profile wizard (whose picture fields are buttons in the player's language), the
details dialog and the client mode's start question can be reached; a placeholder cut short ends
in an ellipsis. At 800 × 600, 600 × 500 and 1280 × 800, Settings keeps every category's tab in sight
and under the pointer at every scroll position, with no row showing through its navigation, and a
category chosen at the page's end shows from its heading; the server catalogue (Home → See all)
shows at least two whole rows of its list, every control of it can be reached, and in one column
a server chosen in the list brings its detail into sight. At 1280 × 800 the sidebar shows all its
entries. The page reports no error throughout. Leaves a picture of every page and dialog it
checks."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, window_test_main, write_appearance, write_record  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402
from webdriver import KEEP_DRAWING  # noqa: E402

PLAYER = "LongPlayerName16"  # as long as a local name may be
# A release of the mirror other than the one its loader services know: Quilt's service answers
# 404 for it, with the address in the error.
UNLOADED_RELEASE = "1.20.4"
# A chosen profile whose name is as long as the wizard allows and has no place to break.
LONG_PROFILE = {"appearance": {"description": ""}, "kind": "Custom", "id": "0f3c6a52-8d1e-4b7a-9c2f-5e4d3b2a1c0f",
                "name": "W" * 32, "version": UNLOADED_RELEASE, "loader": "Vanilla"}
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

# Nothing is wider than its box unless the box cuts it on purpose (the check below judges those):
# the document does not scroll sideways, and no panel is pushed past its edge. Drawings hidden
# from assistive technology may reach past their own box into one that clips them; any of them
# that widened a box the player sees is caught at that box.
WIDE_CHECK = """
const L = window.__layout;
const problems = [];
const page = document.scrollingElement;
if (page.scrollWidth > page.clientWidth + 1) problems.push(`the document scrolls sideways: ${page.scrollWidth} > ${page.clientWidth}`);
for (const element of document.querySelectorAll('#root, #root *')) {
  if (!L.visible(element) || element.closest('[aria-hidden="true"]')) continue;
  const style = getComputedStyle(element);
  if (style.display === 'inline' || style.display === 'contents' || ['hidden', 'clip'].includes(style.overflowX)) continue;
  if (element.clientWidth > 0 && element.scrollWidth > element.clientWidth + 1) {
    problems.push(`wider than its box: ${L.name(element)} ${element.scrollWidth} > ${element.clientWidth}`);
  }
}
return problems;
"""

# A text cut short ends in an ellipsis (drawn only by a block that holds the text itself, not by a
# flex or grid box), carries its whole text in a title, and is not hidden from assistive
# technology, which reads the whole text from the page.
CUT_CHECK = """
const L = window.__layout;
const problems = [];
for (const element of document.querySelectorAll('#root *')) {
  const own = [...element.childNodes].some(node => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '');
  if (!own || !L.visible(element)) continue;
  let box = element;
  while (getComputedStyle(box).display === 'inline' && box.parentElement) box = box.parentElement;
  const style = getComputedStyle(box);
  if (!['hidden', 'clip'].includes(style.overflowX) || box.scrollWidth <= box.clientWidth + 1) continue;
  const text = box.textContent.trim();
  if (style.textOverflow !== 'ellipsis' || /flex|grid/.test(style.display)) problems.push(`cut without an ellipsis: ${L.name(box)}`);
  const titled = box.closest('[title]');
  if (!titled || !titled.title.includes(text)) problems.push(`cut, its whole text in no title: ${L.name(box)}`);
  if (box.closest('[aria-hidden="true"]')) problems.push(`cut and hidden from assistive technology: ${L.name(box)}`);
}
// A placeholder wider than its empty field, measured in the field's font against the room inside
// its padding, ends in an ellipsis: the web view draws the field's own text-overflow on it.
const measure = document.createElement('canvas').getContext('2d');
for (const field of document.querySelectorAll('input[placeholder]')) {
  if (!L.visible(field) || field.value !== '' || !field.placeholder.trim()) continue;
  const style = getComputedStyle(field);
  measure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  if (measure.measureText(field.placeholder).width <= room + 1) continue;
  if (style.textOverflow !== 'ellipsis') problems.push(`placeholder cut without an ellipsis: ${L.name(field)} "${field.placeholder}"`);
}
return problems;
"""

# Every control of the dialog can be reached: scrolled into view it lies inside the window and is
# what a click there hits; and the dialog, scrolled to its top, shows its top.
DIALOG_CHECK = """
const L = window.__layout;
const dialog = document.querySelector(arguments[0]);
if (!dialog) return [`no dialog ${arguments[0]}`];
const problems = [];
const controls = L.controls(dialog);
if (controls.length === 0) problems.push('no control in the dialog');
for (const control of controls) {
  control.scrollIntoView({block: 'nearest', inline: 'nearest'});
  const box = control.getBoundingClientRect();
  if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5) {
    problems.push(`out of reach: ${L.name(control)} at ${Math.round(box.left)},${Math.round(box.top)}-${Math.round(box.right)},${Math.round(box.bottom)}`);
    continue;
  }
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  if (!hit || !(control === hit || control.contains(hit))) problems.push(`covered: ${L.name(control)} under ${hit && L.name(hit)}`);
}
for (const scroller of [dialog, ...dialog.querySelectorAll('*')]) scroller.scrollTop = 0;
const top = (dialog.querySelector('.full-window-card') ?? dialog).getBoundingClientRect().top;
if (top < -0.5) problems.push(`the dialog's top is out of reach at ${top}`);
return problems;
"""

# Settings at every scroll position of the page: each control of the category navigation lies in
# the window and is what a click at its middle reaches; wherever a row passes under the navigation,
# the navigation hides it (its background is opaque). The page is left at its top.
SETTINGS_NAV_CHECK = """
const L = window.__layout;
const scroller = document.querySelector('main#main');
const nav = document.querySelector('.settings-nav');
const rows = [...document.querySelectorAll('.setting-row')];
const problems = [];
const alpha = colour => {
  const parts = colour.match(/[\\d.]+/g) ?? [];
  if (colour.startsWith('rgba')) return parseFloat(parts[3]);
  if (colour.startsWith('color(')) return colour.includes('/') ? parseFloat(colour.split('/')[1]) : 1;
  return colour.startsWith('rgb') ? 1 : 0;
};
for (const place of [0, 0.25, 0.5, 0.75, 1]) {
  scroller.scrollTop = place * (scroller.scrollHeight - scroller.clientHeight);
  const where = `at ${Math.round(scroller.scrollTop)} px`;
  for (const control of nav.querySelectorAll('input, button')) {
    const box = control.getBoundingClientRect();
    const middle = [(box.left + box.right) / 2, (box.top + box.bottom) / 2];
    if (box.top < -0.5 || box.bottom > innerHeight + 0.5 || box.left < -0.5 || box.right > innerWidth + 0.5) {
      problems.push(`out of sight ${where}: ${L.name(control)}`);
      continue;
    }
    const hit = document.elementFromPoint(...middle);
    if (!hit || !(hit === control || control.contains(hit))) problems.push(`covered ${where}: ${L.name(control)} under ${hit && L.name(hit)}`);
  }
  const bar = nav.getBoundingClientRect();
  if (rows.some(row => L.overlap(row.getBoundingClientRect(), bar)) && alpha(getComputedStyle(nav).backgroundColor) < 1) {
    problems.push(`a row shows through the navigation ${where}`);
  }
}
scroller.scrollTo(0, 0);
return problems;
"""

# Scrolls the page to its end, then clicks what lies at the middle of the category's tab, as the
# pointer would.
CLICK_TAB_AT_END = """
const scroller = document.querySelector('main#main');
scroller.scrollTop = scroller.scrollHeight;
const box = document.querySelector(`.settings-tab[data-category="${arguments[0]}"]`).getBoundingClientRect();
document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2)?.click();
"""

# A list of servers (the browser's, or Home's), scrolled into view: its rows that lie whole inside
# the list's box and the window, each the element a click at its middle reaches.
LIST_ROWS_CHECK = """
const list = document.querySelector(arguments[0]);
list.scrollIntoView({block: 'nearest'});
const area = list.getBoundingClientRect();
const top = Math.max(area.top, 0), bottom = Math.min(area.bottom, innerHeight);
const rows = [...list.querySelectorAll(arguments[1])];
const shown = rows.filter(row => {
  const box = row.getBoundingClientRect();
  if (box.height < 20 || box.top < top - 0.5 || box.bottom > bottom + 0.5) return false;
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  return hit !== null && row.contains(hit);
});
return {shown: shown.map(row => row.dataset.server), rows: rows.length, height: Math.round(area.height)};
"""

BROWSER_LIST = ['.server-browser [role="listbox"]', '[role="option"]']
HOME_LIST = [".server-panel .server-list", ".server-row"]

# Every language of the first start's card lies whole in the window, above the bar of its button
# that goes on, where a click at its middle reaches it, as the card stands at its top.
LANGUAGES_CHECK = """
const dialog = document.querySelector('.language-choice');
dialog.scrollTop = 0;
const bar = document.querySelector('.language-choice .full-window-footer').getBoundingClientRect();
const problems = [];
for (const choice of document.querySelectorAll('.language-choice .language-option')) {
  const box = choice.getBoundingClientRect();
  const where = `${choice.dataset.language} at ${Math.round(box.top)}-${Math.round(box.bottom)}`;
  if (box.top < -0.5 || box.left < -0.5 || box.right > innerWidth + 0.5) problems.push(`out of the window: ${where}`);
  else if (box.bottom > bar.top + 0.5) problems.push(`under the bar at ${Math.round(bar.top)}: ${where}`);
  else {
    const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (!hit || !choice.contains(hit)) problems.push(`covered: ${where}`);
  }
}
return problems;
"""

# Every loader's mark is drawn at its own size, as wide as high: a row short of room never
# squeezes it.
MARKS_CHECK = """
const problems = [];
for (const mark of document.querySelectorAll('svg.loader-logo')) {
  if (!window.__layout.visible(mark)) continue;
  const box = mark.getBoundingClientRect();
  const size = Number(mark.getAttribute('width'));
  if (Math.abs(box.width - size) > 0.5 || Math.abs(box.height - size) > 0.5) {
    problems.push(`${mark.closest('button')?.textContent.trim()} drawn ${box.width.toFixed(1)} × ${box.height.toFixed(1)}, not ${size} × ${size}`);
  }
}
return problems;
"""

# The element lies inside the window as the page stands, and a click at its middle reaches it.
IN_SIGHT_CHECK = """
const element = document.querySelector(arguments[0]);
if (!element) return [`no ${arguments[0]}`];
const box = element.getBoundingClientRect();
if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) return [`out of sight at ${box.top}-${box.bottom}`];
const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
return hit && (hit === element || element.contains(hit)) ? [] : [`covered by ${hit?.className}`];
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

    session_at_start = False

    def start(self, mode, language):
        """A new launcher on the same data folder, in the interface and language given."""
        self.end_session()
        write_appearance(self.data, language, mode)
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


class SmallWindow:
    """A mirror whose release no loader service knows, and a home and data folder for one language
    (the web view keeps the language too), whose launcher is walked from its first start at
    800 × 600, at the smallest size and at 1280 × 800. The language is the subclass's."""

    language = None
    maxDiff = None  # a failed check lists every box it found

    session_at_start = False

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": [UNLOADED_RELEASE]}

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", {"profiles": [LONG_PROFILE], "selected_profile": LONG_PROFILE["id"]})

    def resize(self, width, height):
        self.session.set_window_rect(width=width, height=height)
        self.wait_for("innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)
        # A window drawn without compositing applies the new size's media queries only with a frame
        # it draws, which a still page does not: until then it keeps the old size's styles.
        self.session.execute_async(KEEP_DRAWING)
        self.session.execute("window.__zenvarKeepDrawing?.()")

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"small-window-{self.language}-{name}.png"))

    def settle(self):
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        self.session.execute(HELPERS)

    def open_page(self, page):
        self.click(f'[data-p="{page}"]')
        self.wait_for("document.documentElement.dataset.page === arguments[0] && document.getElementById('pg') !== null", page)
        self.settle()

    def check_dialog(self, selector, name):
        for width, height in [(800, 600), (600, 500)]:
            self.resize(width, height)
            self.settle()
            self.picture(f"{name}-{width}x{height}")
            self.assertEqual(self.session.execute(DIALOG_CHECK, selector), [], f"{name} at {width}x{height}")
            self.assertEqual(self.session.execute(MARKS_CHECK), [], f"{name} at {width}x{height}")
            self.assertEqual(self.session.execute(WIDE_CHECK), [], f"{name} at {width}x{height}")
            self.assertEqual(self.session.execute(CUT_CHECK), [], f"{name} at {width}x{height}")
        self.resize(800, 600)

    def first_start(self):
        """The launcher of a first start, its language chosen in the dialog."""
        type(self).session = self.harness.session()
        self.resize(800, 600)
        self.click(f'.language-choice [data-language="{self.language}"]')
        self.wait_for("document.documentElement.lang === arguments[0]", self.language)
        for width, height in [(800, 600), (600, 500)]:
            # The button that goes on is in sight without scrolling the card.
            self.resize(width, height)
            self.settle()
            self.assertEqual(self.session.execute(IN_SIGHT_CHECK, ".language-continue"), [], f"{width}x{height}")
            with self.subTest(size=f"{width}x{height}", languages="above the bar"):
                self.assertEqual(self.session.execute(LANGUAGES_CHECK), [], f"{width}x{height}")
        self.check_dialog(".full-window-dialog", "first-start")
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")

    def installed(self):
        """Whether the mirror's release is installed."""
        succeeded, installed = self.call("list_installed_versions")
        self.assertIs(succeeded, True, installed)
        return any(entry["mc"] == UNLOADED_RELEASE for entry in installed)

    def install_vanilla(self):
        """The mirror's release, installed for the installed badge."""
        if self.installed():
            return
        # Refused while the start-up's own work (versions, the Java check) is under way.
        deadline = time.monotonic() + 60
        while True:
            succeeded, reply = self.call("install_version", {"mc": UNLOADED_RELEASE, "loader": "Vanilla"})
            if succeeded is True or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertIs(succeeded, True, reply)
        deadline = time.monotonic() + 180
        while (self.state()["busy"] or not self.installed()) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertTrue(self.installed(), self.state()["status"])

    def check_page(self, name):
        self.picture(name)
        self.assertEqual(self.session.execute(MARKS_CHECK), [], f"{name} squeezes a loader's mark")
        self.assertEqual(self.session.execute(WIDE_CHECK), [], f"{name} is wider than the window")
        self.assertEqual(self.session.execute(CUT_CHECK), [], f"{name} cuts a text")

    def walk_pages(self):
        for width, height in [(600, 500), (800, 600)]:
            self.resize(width, height)
            for page in ["home", "versions", "mods", "profiles", "account", "folder", "activity", "settings"]:
                with self.subTest(size=f"{width}x{height}", page=page):
                    self.open_page(page)
                    self.check_page(f"{width}x{height}-{page}")
        # Versions: the installed badge inside its card, and Quilt's error with its address.
        self.open_page("versions")
        self.wait_for("document.querySelector('.v-installed') !== null")
        badge = self.session.execute("""
            const badge = document.querySelector('.v-installed').getBoundingClientRect();
            const card = document.querySelector('.v-installed').closest('.v-card').getBoundingClientRect();
            return [badge.left >= card.left && badge.right <= card.right && badge.top >= card.top, document.querySelector('.v-installed').title];
        """)
        self.assertEqual(badge, [True, translate("KURULU", self.language)])
        self.click('[data-loader="Quilt"]')
        self.wait_for("document.getElementById('fabric-unavailable')?.textContent.includes(arguments[0])",
                      f"https://meta.quiltmc.org/v3/versions/loader/{UNLOADED_RELEASE}")
        self.session.execute("document.getElementById('fabric-unavailable').scrollIntoView({block: 'center'})")
        self.check_page("800x600-versions-quilt-error")
        self.session.execute("document.querySelector('main#main').scrollTo(0, 0)")

    def walk_home_servers(self):
        """Home's server list shows a whole server in the small windows."""
        self.open_page("home")
        # Every server of the list, whatever the language's home countries have.
        self.click('.server-panel .region-chip[data-scope="all"]')
        self.wait_for("document.querySelectorAll('.server-panel .server-row').length > 2")
        for width, height in [(800, 600), (600, 500)]:
            self.resize(width, height)
            self.settle()
            rows = self.session.execute(LIST_ROWS_CHECK, *HOME_LIST)
            self.picture(f"{width}x{height}-home-servers")
            with self.subTest(size=f"{width}x{height}", home="servers"):
                self.assertGreaterEqual(len(rows["shown"]), 1, f"Home's servers at {width}x{height}: {rows}")
        self.session.execute("document.querySelector('main#main').scrollTo(0, 0)")
        self.resize(800, 600)

    def walk_wizard(self):
        self.open_page("profiles")
        self.click("#pg .profiles-toolbar .v-add")
        self.wait_for("document.querySelector('dialog.profile-wizard[open]') !== null")
        self.check_dialog("dialog.profile-wizard", "wizard-start")
        self.session.execute("document.querySelector('dialog.profile-wizard .wizard-option').click()")
        self.replace_text('dialog.profile-wizard input[name="profile-name"]', "Ein langer Name für eine Welt")
        for step in ["information", "version"]:
            self.check_dialog("dialog.profile-wizard", f"wizard-{step}")
            self.session.execute("document.querySelector('dialog.profile-wizard form').requestSubmit()")
        self.wait_for("document.querySelector('dialog.profile-wizard .wizard-image') !== null")
        self.check_dialog("dialog.profile-wizard", "wizard-pictures")
        # The picture fields: the web view's own field hidden, the page's button in the player's
        # language handing its click to it (the chooser itself is held back here).
        fields = self.session.execute("""
            const fields = [...document.querySelectorAll('dialog.profile-wizard .wizard-image')];
            const picked = [];
            for (const field of fields) {
              const input = field.querySelector('input[type=file]');
              input.addEventListener('click', event => { event.preventDefault(); picked.push(input.dataset.image); });
              field.querySelector('.wizard-image-choose').click();
            }
            return {buttons: fields.map(field => field.querySelector('.wizard-image-choose').textContent),
                    shown: fields.filter(field => window.__layout.visible(field.querySelector('input[type=file]'))).length, picked};
        """)
        chooser = translate("Görsel seç", self.language)
        self.assertEqual(fields, {"buttons": [chooser, chooser], "shown": 0, "picked": ["icon", "background"]})
        self.session.execute("document.querySelector('dialog.profile-wizard .modal-close').click()")
        self.wait_for("document.querySelector('dialog.profile-wizard') === null")

    def walk_details(self):
        # A failed command (a Java path the settings refuse) and the dialog with its whole text.
        self.open_page("settings")
        java_path = f'.setting-inline input[aria-label="{translate("Özel Java yolu", self.language)}"]'
        self.replace_text(java_path, "java")
        self.session.execute("document.querySelector(arguments[0]).form.requestSubmit()", java_path)
        self.click(".compact-status-details")
        self.wait_for("document.querySelector('.technical-details')?.textContent.length > 0")
        self.check_dialog("dialog[open]", "details")
        self.session.execute("document.querySelector('dialog[open] .modal-close').click()")
        self.wait_for("document.querySelector('.technical-details') === null")
        self.click(".compact-status-close")

    def walk_settings(self):
        """Settings in one column and in two: the categories in reach at every scroll position, and
        a category chosen at the page's end shown from its heading."""
        self.open_page("settings")
        categories = ["general", "discord", "advanced", "about", "game"]
        headings = {"general": "Genel ayarlar", "discord": "Discord ayarları", "advanced": "Gelişmiş ayarlar",
                    "about": "Hakkında", "game": "Oyun ayarları"}
        for width, height in [(800, 600), (600, 500), (1280, 800)]:
            size = f"{width}x{height}"
            self.resize(width, height)
            self.settle()
            for category in categories:
                with self.subTest(size=size, category=category):
                    self.assertEqual(self.session.execute(SETTINGS_NAV_CHECK), [], f"settings {size} before {category}")
                    self.session.execute(CLICK_TAB_AT_END, category)
                    self.wait_for("document.querySelector(arguments[0])?.classList.contains('on')",
                                  f'.settings-tab[data-category="{category}"]')
                    self.settle()
                    heading = self.session.execute(
                        "const h = document.querySelector('.settings-content > h2'); const box = h.getBoundingClientRect();"
                        "const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);"
                        "return [h.textContent, hit === h || h.contains(hit)]")
                    self.assertEqual(heading, [translate(headings[category], self.language), True])
                    self.assertEqual(self.session.execute(CUT_CHECK), [], f"settings {size} in {category}")
            self.session.execute("document.querySelector('main#main').scrollTop = 400")
            self.picture(f"{size}-settings-scrolled")
        self.resize(800, 600)

    def walk_server_browser(self):
        """Home → Servers → See all: the catalogue's rows in sight beside its filters at every size,
        every control in reach, and in one column a server chosen in the list shown below it."""
        self.resize(800, 600)
        self.open_page("home")
        self.click(".server-browse")
        # Every server of the list, whatever the language's home countries have.
        self.click('.server-browser .region-chip[data-scope="all"]')
        self.wait_for("document.querySelectorAll('.server-browser [role=\"option\"]').length > 2")
        # One column, then two, also in a window as short as the smallest.
        for width, height in [(800, 600), (600, 500), (1280, 800), (1280, 500)]:
            self.resize(width, height)
            self.settle()
            rows = self.session.execute(LIST_ROWS_CHECK, *BROWSER_LIST)
            self.picture(f"server-browser-{width}x{height}-list")
            self.assertGreaterEqual(len(rows["shown"]), 2, f"server browser at {width}x{height}: {rows}")
        self.check_dialog(".server-browser", "server-browser")
        # In one column the detail lies below the list: choosing a server brings it into sight.
        self.resize(600, 500)
        self.settle()
        chosen = self.session.execute(LIST_ROWS_CHECK, *BROWSER_LIST)["shown"][1]
        self.session.execute("document.querySelector(`.server-browser [role=option][data-server=\"${arguments[0]}\"]`).click()", chosen)
        self.wait_for("document.querySelector('.server-browser-detail')?.dataset.server === arguments[0]", chosen)
        self.assertEqual(self.session.execute(IN_SIGHT_CHECK, ".server-browser-detail .sbd-copy"), [])
        self.picture("server-browser-600x500-chosen")
        self.click(".sb-close")
        self.wait_for("document.querySelector('.server-browser') === null")
        self.resize(800, 600)

    def walk_client(self):
        """The client mode's pages at 800 × 600, and the question its first switch asks."""
        self.resize(800, 600)
        self.open_page("home")
        self.click(".zc-portal-btn")
        self.wait_for("document.documentElement.dataset.ui === 'zclient' && document.querySelector('.startup-question') !== null", seconds=15)
        self.check_dialog(".startup-question", "startup-question")
        self.click('.startup-question [role="radio"]')
        self.wait_for("document.querySelector('.startup-question') === null && document.querySelector('.zc-shell #pg') !== null")
        for page in ["home", "servers", "editions", "modules", "account"]:
            with self.subTest(page=f"client {page}"):
                self.click(f'.zc-rail [data-p="{page}"]')
                self.wait_for("document.documentElement.dataset.page === arguments[0]", page)
                self.settle()
                self.check_page(f"800x600-client-{page}")
        self.click('.zc-rail [data-p="home"]')
        self.click(".zc-exit")
        self.wait_for("document.documentElement.dataset.ui === 'launcher' && document.getElementById('nav') !== null", seconds=15)

    def check_sidebar(self):
        self.resize(1280, 800)
        self.open_page("home")
        self.assertEqual(self.session.execute(COLUMN_CHECK)["cut"], [], "the sidebar's entries all show at 1280 × 800")
        self.check_page("1280x800-home")

    def test_small_windows(self):
        self.first_start()
        self.install_vanilla()
        self.walk_pages()
        self.walk_home_servers()
        self.walk_wizard()
        self.walk_details()
        self.walk_settings()
        self.walk_server_browser()
        self.walk_client()
        self.check_sidebar()
        self.assertEqual(self.session.page_errors(), [])


class SmallWindowInEnglish(SmallWindow, Walk):
    language = "en"


class SmallWindowInGerman(SmallWindow, Walk):
    language = "de"

if __name__ == "__main__":
    window_test_main()
