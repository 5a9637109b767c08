"""What a player sees in the smallest window, 600 × 500, in all ten languages, on one launcher whose
language is changed in place. On Home (its quick-play panel and its profile panel, at the first
start and with an account and an installed game) and on Versions no control, and no panel that
holds one, lies past its panel or the window, and no button's text is cut. The server catalogue
shows at least three whole rows in one scroll area (in one column at 600 × 500 and 800 × 600, in
two at 1280 × 500); in one column a server chosen shows its detail in the list's place, with a way
back to the list where it was. The Java path's and the CurseForge key's hints are placeholders only
while they fit their empty field, else a text under the field, which the field names as its description.
Every text of Home's quick-play panel (the PLAY button's label choosing a version, preparing, ready
and with the game running), of the install strip, of the version installer (installing and
installed) and of the catalogue's rows contrasts at least 4.5 : 1 with what lies under it in every
skin, computed from the page's computed colours. The page reports no error. Leaves a picture of
every page it checks."""

import json
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, wait_until_ended, window_test_main, write_appearance  # noqa: E402
from layout_e2e_test import BROWSER_LIST, HELPERS, IN_SIGHT_CHECK, SmallWindow  # noqa: E402
from texts import LANGUAGES, translate  # noqa: E402
from walk import Walk  # noqa: E402

RELEASE = "1.21.4"  # the mirror's one release
PLAYER = "Klein_Bild"
SMALLEST = (600, 500)
SKINS = ["zenvar", "mavi", "orman", "mor", "amoled"]
# Russian first: its words are the longest of the ten.
ORDER = ["ru"] + [language for language in LANGUAGES if language != "ru"]

# Every visible control of the root, and every panel that holds one, lies inside the window across
# and inside its own panel: the nearest box around it that the player sees (a background or a
# border) or that cuts or scrolls what it holds; down, a box that scrolls may hold more than it
# shows. No button's text is wider than the button.
PANEL_CHECK = """
const L = window.__layout;
const root = document.querySelector(arguments[0]);
const problems = [];
const clear = colour => colour === 'transparent' || /^rgba\\(.*,\\s*0\\)$/.test(colour) || /\\/\\s*0\\)$/.test(colour);
const isPanel = element => {
  const style = getComputedStyle(element);
  return !clear(style.backgroundColor) || style.backgroundImage !== 'none' || style.overflowX !== 'visible' ||
    style.overflowY !== 'visible' ||
    ['Top', 'Right', 'Bottom', 'Left'].some(side => parseFloat(style[`border${side}Width`]) > 0 && !clear(style[`border${side}Color`]));
};
const panelOf = element => {
  for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) if (isPanel(up)) return up;
  return null;
};
const scrolls = element => ['auto', 'scroll'].includes(getComputedStyle(element).overflowY);
const controls = L.controls(root).filter(control => !control.closest('[aria-hidden="true"]'));
const boxes = new Set(controls);
for (const control of controls) {
  for (let panel = panelOf(control); panel && root.contains(panel); panel = panelOf(panel)) boxes.add(panel);
}
const at = box => `${Math.round(box.left)},${Math.round(box.top)}-${Math.round(box.right)},${Math.round(box.bottom)}`;
for (const element of boxes) {
  const box = element.getBoundingClientRect();
  if (box.left < -0.5 || box.right > innerWidth + 0.5) problems.push(`past the window: ${L.name(element)} at ${at(box)}`);
  const panel = panelOf(element);
  if (panel) {
    const outer = panel.getBoundingClientRect();
    const across = box.left < outer.left - 0.5 || box.right > outer.right + 0.5;
    const down = !scrolls(panel) && (box.top < outer.top - 0.5 || box.bottom > outer.bottom + 0.5);
    if (across || down) problems.push(`past its panel: ${L.name(element)} at ${at(box)} in ${L.name(panel)} at ${at(outer)}`);
  }
  if (element.matches('button, [role="button"]') && element.scrollWidth > element.clientWidth + 1) {
    problems.push(`its text cut: ${L.name(element)} ${element.scrollWidth} > ${element.clientWidth}`);
  }
}
return {problems, controls: controls.length};
"""

# The rows of the catalogue's list: the boxes around them that scroll, and how many rows lie whole
# inside the innermost of them and the window, each the element a click at its middle reaches,
# once the first row is scrolled to that box's top.
CATALOGUE_CHECK = """
const list = document.querySelector(arguments[0]);
const rows = [...list.querySelectorAll(arguments[1])];
const areas = [];
for (let up = rows[0].parentElement; up; up = up.parentElement) {
  const style = getComputedStyle(up);
  if (['auto', 'scroll'].includes(style.overflowY) && up.scrollHeight > up.clientHeight + 1) areas.push(up);
}
rows[0].scrollIntoView({block: 'start'});
const area = areas.length > 0 ? areas[0].getBoundingClientRect() : {top: 0, bottom: innerHeight};
const top = Math.max(area.top, 0), bottom = Math.min(area.bottom, innerHeight);
const shown = rows.filter(row => {
  const box = row.getBoundingClientRect();
  if (box.height < 20 || box.top < top - 0.5 || box.bottom > bottom + 0.5) return false;
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  return hit !== null && row.contains(hit);
});
return {areas: areas.map(element => window.__layout.name(element)), shown: shown.length, rows: rows.length};
"""

# The texts of Home's quick-play panel: the PLAY button's label, and every other button, list and
# line of the panel, which a running game or a job leaves disabled.
PANEL_TEXTS = ".home-launch, .home-launch *"
# The texts of the version installer: its choices, its buttons and its install's status.
INSTALLER_TEXTS = ".v-installer, .v-installer *"

# The middle one of the rows the catalogue's one column shows whole, and how far it is scrolled.
MIDDLE_ROW = """
const column = document.querySelector('.sb-body');
const area = column.getBoundingClientRect();
const rows = [...column.querySelectorAll('[role=option]')].filter(row => {
  const box = row.getBoundingClientRect();
  return box.top >= area.top && box.bottom <= area.bottom;
});
return [rows[Math.floor(rows.length / 2)].dataset.server, column.scrollTop];
"""

# The texts of a catalogue's row.
CATALOGUE_TEXTS = [".server-name-text", ".server-tags", ".player-count"]

# A field's hint (arguments[1]): whether it fits the empty field (measured in the field's font
# against the room inside its padding), the field's placeholder, and the text under the field that
# the field names as its description, if one shows it.
HINT_CHECK = """
const [selector, text] = arguments;
const field = document.querySelector(selector);
field.scrollIntoView({block: 'center'});
const style = getComputedStyle(field);
const measure = document.createElement('canvas').getContext('2d');
measure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
const described = (field.getAttribute('aria-describedby') ?? '').split(/\\s+/).filter(Boolean)
  .map(id => document.getElementById(id)).filter(element => element && window.__layout.visible(element));
const hint = described.find(element => element.textContent === text);
if (!hint) return {fits: measure.measureText(text).width <= room, placeholder: field.placeholder, hint: null};
const f = field.getBoundingClientRect(), h = hint.getBoundingClientRect();
return {
  fits: measure.measureText(text).width <= room,
  placeholder: field.placeholder,
  hint: {under: h.top >= f.bottom - 0.5 && h.left >= f.left - 0.5 && h.left < f.right,
         whole: hint.scrollWidth <= hint.clientWidth + 1 && h.left >= -0.5 && h.right <= innerWidth + 0.5},
};
"""

# The contrast of each label's text (the elements of the selectors that hold text of their own and
# are not hidden from assistive technology) with what lies under it, from
# computed colours: the text's colour over every background between it and the first opaque one,
# each stop of a gradient taken in turn (the worst counts), every opacity on the way applied to its
# group as the page draws it. Answers each label's text and lowest ratio, or what it could not read.
CONTRAST_CHECK = """
const parse = text => {
  let m = text.match(/^rgba?\\(([\\d.]+),\\s*([\\d.]+),\\s*([\\d.]+)(?:,\\s*([\\d.]+))?\\)$/);
  if (m) return [m[1] / 255, m[2] / 255, m[3] / 255, m[4] === undefined ? 1 : Number(m[4])];
  m = text.match(/^color\\(srgb ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+)(?: \\/ ([\\d.]+))?\\)$/);
  if (m) return [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])];
  if (text === 'transparent') return [0, 0, 0, 0];
  return null;
};
// Colours premultiplied by their alpha; `over` lays the first on the second.
const premultiplied = ([r, g, b, a]) => [r * a, g * a, b * a, a];
const over = (top, bottom) => top.map((value, index) => value + bottom[index] * (1 - top[3]));
const unreadable = [];
const read = (text, where) => {
  const colour = parse(text.trim());
  if (!colour) unreadable.push(`${where}: ${text}`);
  return premultiplied(colour ?? [0, 0, 0, 0]);
};
// An element's own background: its colour under each stop of each of its gradients.
const backgroundOf = element => {
  const style = getComputedStyle(element);
  let layers = [read(style.backgroundColor, 'background-color')];
  const image = style.backgroundImage;
  if (image !== 'none') {
    const gradients = image.split(/,\\s*(?=(?:repeating-)?(?:linear|radial|conic)-gradient\\(|url\\()/);
    for (const gradient of gradients.reverse()) {
      if (!/gradient\\(/.test(gradient)) { unreadable.push(`an image under the text: ${gradient}`); continue; }
      const stops = gradient.match(/(?:rgba?|color)\\([^()]*\\)|transparent/g) ?? [];
      if (/color-mix|oklab|oklch|lab\\(|lch\\(|hsl/.test(gradient)) unreadable.push(`a colour not resolved: ${gradient}`);
      layers = stops.flatMap(stop => layers.map(under => over(read(stop, 'gradient'), under)));
    }
  }
  return layers;
};
const linear = value => value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
const ratio = (a, b) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};
const opaque = colours => colours.every(colour => colour[3] > 0.999);
const answers = [];
const own = element => [...element.childNodes].some(node => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '');
for (const label of document.querySelectorAll(arguments[0])) {
  if (!window.__layout.visible(label) || !own(label) || label.closest('[aria-hidden="true"]')) continue;
  const chain = [];
  for (let up = label; up; up = up.parentElement) chain.push(up);
  // The first opaque background with nothing faded from it up.
  const base = chain.findIndex((element, index) =>
    opaque(backgroundOf(element)) && chain.slice(index).every(above => Number(getComputedStyle(above).opacity) === 1));
  let pairs = [{text: read(getComputedStyle(label).color, 'color'), under: [0, 0, 0, 0]}];
  for (const element of chain.slice(0, base)) {
    const opacity = Number(getComputedStyle(element).opacity);
    pairs = backgroundOf(element).flatMap(layer => pairs.map(({text, under}) =>
      ({text: over(text, layer).map(value => value * opacity), under: over(under, layer).map(value => value * opacity)})));
  }
  const floors = base < 0 ? [[0, 0, 0, 1]] : backgroundOf(chain[base]);
  const ratios = floors.flatMap(floor => pairs.map(({text, under}) => ratio(over(text, floor), over(under, floor))));
  answers.push({text: label.textContent.trim(), ratio: Math.round(Math.min(...ratios) * 100) / 100});
}
return {answers, unreadable};
"""


class SmallScreens(Walk):
    """One launcher, started in Russian at 600 × 500, whose language and skin change in place; its
    stand-in game holds on until the test ends it."""

    session_at_start = False
    maxDiff = None  # a failed check lists every box it found

    @classmethod
    def harness_arguments(cls):
        cls.hold_folder = tempfile.mkdtemp(prefix="zenvar-small-screens-")
        cls.game_hold = os.path.join(cls.hold_folder, "game")
        return {"environment": {"ZENVAR_FAKE_GAME_HOLD": cls.game_hold}}

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.hold_folder, ignore_errors=True)

    # The launcher's page.

    resize = SmallWindow.resize

    def settle(self):
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        self.session.execute(HELPERS)

    open_page = SmallWindow.open_page

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"small-screens-{name}.png"))

    def start(self):
        if type(self).session is not None:
            return
        write_appearance(self.data, "ru")
        type(self).session = self.harness.session()
        type(self).language = "ru"
        self.wait_for("document.getElementById('pg') !== null && document.documentElement.lang === 'ru'")
        # The start's own jobs ended and drawn first: the window is made smaller with a still page,
        # as a player resizes it, and what the resize lays out is all the page gets (a job's end
        # after it would lay the page out again and hide a layout that the resize left stale).
        self.wait_until_started()
        self.wait_for("document.querySelector('#play:not(.busy)') !== null")
        self.resize(*SMALLEST)

    def switch_language(self, language):
        """The page reloaded in the language (the errors of the page before it checked first)."""
        if language == self.language:
            return
        self.assertEqual(self.session.page_errors(), [], f"the page reported errors in {self.language}")
        with open(os.path.join(self.data, "appearance.json"), encoding="utf-8") as file:
            preferences = json.load(file)
        preferences["language"] = language
        self.assertEqual(self.call("save_appearance", {"preferences": preferences}), [True, None])
        self.session.command("POST", "/refresh", {})
        self.wait_for("document.documentElement.lang === arguments[0] && document.getElementById('pg') !== null "
                      "&& document.fonts.status === 'loaded'", language)
        type(self).language = language

    # The checks.

    def check_panels(self, name, shown):
        """The page's panels, checked; its picture shows the one named `shown`."""
        self.settle()
        self.session.execute("document.querySelector(arguments[0]).scrollIntoView({block: 'start'})", shown)
        self.picture(name)
        found = self.session.execute(PANEL_CHECK, "#pg")
        self.assertGreater(found["controls"], 3, name)
        self.assertEqual(found["problems"], [], name)

    def check_home_and_versions(self, stage):
        for language in ORDER:
            self.switch_language(language)
            with self.subTest(stage=stage, language=language, page="home"):
                self.open_page("home")
                if stage == "first-start":
                    # The panel as a new player finds it: the release to install and no account.
                    self.wait_for("document.querySelector('.home-ready .btn.primary')?.textContent === arguments[0]",
                                  translate("Minecraft {version} kur", language, version=RELEASE))
                    self.wait_for("document.querySelector('.home-game-choice > .btn')?.textContent === arguments[0]",
                                  translate("Hesap ekle", language))
                else:
                    self.wait_for("document.querySelector('#installed-game .ui-select-label')?.textContent.includes(arguments[0])", RELEASE)
                self.check_panels(f"{stage}-{language}-home", ".home-launch")
            with self.subTest(stage=stage, language=language, page="home, profile"):
                self.wait_until_idle()
                self.click('.home-mode [data-mode="profile"]')
                self.wait_for("document.querySelector('.home-profile') !== null")
                self.check_panels(f"{stage}-{language}-home-profile", ".home-launch")
                self.click('.home-mode [data-mode="quick"]')
                self.wait_for("document.querySelector('#installed-game') !== null")
            with self.subTest(stage=stage, language=language, page="versions"):
                self.open_page("versions")
                self.wait_for("document.querySelector('.v-card') !== null && document.getElementById('version-install') !== null")
                self.check_panels(f"{stage}-{language}-versions", ".v-installer")

    def check_contrast(self, selectors, name):
        """The labels' contrast in every skin, the skin chosen as the page chooses it."""
        self.session.execute(HELPERS)
        for skin in SKINS:
            self.session.execute("document.documentElement.dataset.skin = arguments[0]", skin)
            found = self.session.execute(CONTRAST_CHECK, selectors)
            with self.subTest(state=name, skin=skin):
                self.assertEqual(found["unreadable"], [])
                self.assertGreater(len(found["answers"]), 0, selectors)
                low = [answer for answer in found["answers"] if answer["ratio"] < 4.5]
                self.assertEqual(low, [], f"{name} in {skin}: {found['answers']}")
        self.session.execute("document.documentElement.dataset.skin = 'zenvar'")

    def play_label(self, source):
        self.wait_for("document.getElementById('pl')?.textContent === arguments[0]", translate(source, self.language), seconds=240)

    # The road.

    def test_1_first_start_in_every_language(self):
        self.start()
        self.check_home_and_versions("first-start")
        self.switch_language("ru")

    def test_2_the_launch_panels_labels_contrast_in_every_state(self):
        self.start()
        self.switch_language("ru")
        self.wait_until_idle()
        succeeded, reply = self.call("add_local_account", {"name": PLAYER})
        self.assertIs(succeeded, True, reply)
        self.open_page("home")
        self.play_label("SÜRÜM SEÇ")
        self.check_contrast(PANEL_TEXTS, "choose a version")
        # The release installed from Versions with the mirror held still: the install waits on its
        # first download, busy, for as long as the checks take, there and on Home.
        mirror = self.harness.mirror.process.pid
        os.kill(mirror, signal.SIGSTOP)
        try:
            self.open_page("versions")
            self.click("#version-install")
            self.wait_for("document.querySelector('.v-install-status') !== null")
            self.settle()
            self.session.execute("document.querySelector('.v-install-status').scrollIntoView({block: 'center'})")
            self.picture("ru-versions-installing")
            self.check_contrast(INSTALLER_TEXTS, "installing")
            self.open_page("home")
            self.wait_for("document.querySelector('#play.busy') !== null && document.querySelector('.compact-status-install') !== null")
            self.settle()
            self.session.execute("document.getElementById('play').scrollIntoView({block: 'center'})")
            self.picture("ru-home-preparing")
            self.check_contrast(f"{PANEL_TEXTS}, .compact-status *", "preparing")
        finally:
            os.kill(mirror, signal.SIGCONT)
        self.play_label("OYUNA GİR")
        self.wait_until_idle()
        self.check_contrast(PANEL_TEXTS, "ready")
        self.open_page("versions")
        self.wait_for("document.getElementById('version-install')?.textContent === arguments[0]", translate("Kuruldu ✓", self.language))
        self.check_contrast(INSTALLER_TEXTS, "installed")
        self.open_page("home")
        self.click("#play")
        self.play_label("OYUN ÇALIŞIYOR")
        self.settle()
        self.session.execute("document.getElementById('play').scrollIntoView({block: 'center'})")
        self.picture("ru-home-game-running")
        self.check_contrast(PANEL_TEXTS, "game running")
        deadline = time.monotonic() + 30
        while not os.path.exists(self.game_hold) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.game_hold, encoding="utf-8") as file:
            game = int(file.read())
        os.kill(game, signal.SIGTERM)
        wait_until_ended(game)
        self.play_label("OYUNA GİR")
        # A game ended from outside is told as a failure: its alert and toast put away, they would
        # lie over the next pages' panels.
        self.wait_for("document.querySelector('.compact-status-close') !== null")
        self.click(".compact-status-close")
        self.session.execute("document.querySelector('.toast-close')?.click()")
        self.wait_for("document.querySelector('.compact-status-close, .toast-close') === null")

    def test_3_installed_in_every_language(self):
        self.start()
        self.check_home_and_versions("installed")
        self.switch_language("ru")

    def test_4_the_catalogue_shows_three_rows_in_one_scroll_area(self):
        self.start()
        for language in ["ru", "hi"]:
            self.switch_language(language)
            self.resize(*SMALLEST)
            self.open_page("home")
            self.click(".server-browse")
            self.click('.server-browser .region-chip[data-scope="all"]')
            self.wait_for("document.querySelectorAll('.server-browser [role=\"option\"]').length > 3")
            # In one column (the smallest window, 800 × 600) and in two, also as short as the
            # smallest.
            for width, height in [SMALLEST, (800, 600), (1280, 500)]:
                self.resize(width, height)
                self.settle()
                rows = self.session.execute(CATALOGUE_CHECK, *BROWSER_LIST)
                self.picture(f"{language}-catalogue-{width}x{height}")
                with self.subTest(language=language, size=f"{width}x{height}"):
                    self.assertEqual(len(rows["areas"]), 1, rows)
                    self.assertGreaterEqual(rows["shown"], 3, rows)
                    # Before a choice one column shows the list alone; two show the detail beside
                    # it, where it needs no way back to the list.
                    self.assertEqual(self.session.execute("return [document.querySelector('.server-browser-detail').checkVisibility(),"
                                                          " document.querySelector('.sbd-back').checkVisibility()]"),
                                     [width > 900, False])
            self.check_contrast(", ".join(f".server-browser [role=option] {part}" for part in CATALOGUE_TEXTS), "the catalogue's rows")
            with self.subTest(language=language, catalogue="a server's detail and the way back"):
                self.check_detail_and_back()
            self.click(".sb-close")
            self.wait_for("document.querySelector('.server-browser') === null")
        self.resize(*SMALLEST)

    def check_detail_and_back(self):
        """In one column a server chosen in the list shows its detail in the list's place, from its
        top, and the way back returns to the list where it was, on that server."""
        self.resize(*SMALLEST)
        self.settle()
        self.session.execute("document.querySelector('.server-browser [role=option]').scrollIntoView({block: 'start'});"
                             "document.querySelector('.sb-body').scrollTop += 90")
        chosen, scrolled = self.session.execute(MIDDLE_ROW)
        self.session.execute("document.querySelector(`.server-browser [role=option][data-server=\"${arguments[0]}\"]`).click()", chosen)
        self.wait_for("document.querySelector('.server-browser-detail')?.dataset.server === arguments[0]", chosen)
        self.settle()
        self.picture(f"{self.language}-catalogue-detail")
        for part in [".sbd-back", ".sbd-head h3", ".sbd-copy"]:
            self.assertEqual(self.session.execute(IN_SIGHT_CHECK, f".server-browser-detail {part}"), [], part)
        self.assertEqual(self.session.execute("return document.activeElement?.className"), "btn sbd-back")
        self.check_contrast(".sbd-back", "the way back")
        self.click(".sbd-back")
        self.wait_for("document.querySelector('.sb-list')?.checkVisibility() && "
                      "document.querySelector('.server-browser-detail')?.checkVisibility() === false")
        back = self.session.execute("return [document.querySelector('.sb-body').scrollTop, document.activeElement?.dataset.server]")
        self.assertEqual(back, [scrolled, chosen])

    def test_5_hints_that_do_not_fit_stand_under_their_field(self):
        self.start()
        java = ('.setting-inline input[aria-label="{}"]', "Özel Java yolu", "Boş bırakılırsa uygun Java otomatik seçilir", "game")
        key = ('.curseforge-key input[aria-label="{}"]', "CurseForge API anahtarı", "CurseForge API anahtarını yapıştır", "advanced")
        # Russian's hints are wider than their fields in the smallest window: they stand under
        # them. English ones fit a wide window: they stay placeholders. Hindi's key fits or not by
        # the fonts the desktop has, and is shown either way.
        cases = [("ru", SMALLEST, java, False), ("ru", SMALLEST, key, False), ("hi", SMALLEST, key, None),
                 ("en", (1280, 800), java, True), ("en", (1280, 800), key, True)]
        for language, size, (selector, label, hint, category), fits in cases:
            self.switch_language(language)
            self.resize(*size)
            self.open_page("settings")
            self.click(f'.settings-tab[data-category="{category}"]')
            field = selector.format(translate(label, language))
            self.wait_for("document.querySelector(arguments[0]) !== null", field)
            self.settle()
            text = translate(hint, language)
            found = self.session.execute(HINT_CHECK, field, text)
            self.picture(f"{language}-{size[0]}x{size[1]}-settings-{category}")
            with self.subTest(language=language, size=size, field=label):
                if fits is not None:
                    self.assertEqual(found["fits"], fits, found)
                if found["fits"]:
                    self.assertEqual((found["placeholder"], found["hint"]), (text, None))
                else:
                    self.assertEqual((found["placeholder"], found["hint"]), ("", {"under": True, "whole": True}))
        self.resize(*SMALLEST)


if __name__ == "__main__":
    window_test_main()
