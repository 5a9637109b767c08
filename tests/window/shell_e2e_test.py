"""The interface's shell in the launcher's real window, driven through WebKit's WebDriver: the
first start's language choice, every visible text following a change of language, core events
and failed commands in the activity log, the title bar's window buttons, appearance kept in
appearance.json across a restart, and a picture of the first screen in every language."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, wait_until_ended, window_test_main  # noqa: E402
from texts import CATALOGS, LANGUAGES, entries_in, foreign_texts, translate  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL, ChecksPageErrors, WebDriverError  # noqa: E402


# Calls the native channel as the page's bridge does and settles with [succeeded, value].
CALL = ANSWER_OF + """
const [name, args, done] = arguments;
window.webkit.messageHandlers.zenvar.postMessage({cmd: name, args: JSON.stringify(args)})
  .then(settled => done(['unanswered', String(settled)]), error => done(answerOf(error)));
"""

# Waits (at most ten seconds) until the expression is true, and gives its last value.

# Every text a person can see that is written in a language: visible text nodes, and the labels
# and titles of visible elements.
VISIBLE_TEXTS = """
// Names of the product (marked translate="no") are the same in every language.
const seen = element => element.checkVisibility({opacityProperty: true, visibilityProperty: true}) &&
  !element.closest('[translate="no"]');
const texts = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
while (walker.nextNode()) {
  const text = walker.currentNode.textContent.trim();
  const element = walker.currentNode.parentElement;
  if (text && element && seen(element)) texts.push(text);
}
for (const element of document.querySelectorAll('[aria-label], [title], [placeholder]')) {
  if (!seen(element)) continue;
  for (const name of ['aria-label', 'title', 'placeholder']) {
    const value = element.getAttribute(name);
    if (value) texts.push(value);
  }
}
return texts;
"""

SCREEN = (1920, 1080)
REFRESH_STATUS = "Sürüm listesi yenileniyor…"


class ShellSession:
    """Helpers over one WebDriver session of the launcher."""

    def __init__(self, test, session):
        self.test = test
        self.session = session

    def call(self, name, args=None):
        return self.session.execute_async(CALL, name, {} if args is None else args)

    def wait_for(self, expression, *arguments):
        value = self.session.execute_async(WAIT_UNTIL % expression, *arguments, 10)
        self.test.assertTrue(value, f"never true: {expression} {arguments}")
        return value

    def run(self, script, *arguments):
        return self.session.execute(script, *arguments)

    def click(self, selector):
        """Clicks the element once it is there (a script's click: the window may be minimised or
        closed by it, which a WebDriver click would wait on)."""
        self.wait_for("document.querySelector(arguments[0]) !== null", selector)
        self.run("document.querySelector(arguments[0]).click()", selector)

    def language(self):
        return self.run("return document.documentElement.lang")

    def visible_texts(self):
        return self.run(VISIBLE_TEXTS)

    def text_of(self, selector):
        return self.run("return document.querySelector(arguments[0])?.textContent ?? null", selector)


def appearance_file(harness):
    return os.path.join(harness.environment["ZENVARLAUNCHER_DATA_DIR"], "appearance.json")


def read_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


class Shell(WindowCase, ChecksPageErrors):
    """One harness (one data folder and home) for two sessions: a first start, then a restart."""

    session_at_start = False
    shell = None

    def checked_session(self):
        return type(self).shell.session if type(self).shell else None

    def start(self):
        shell = ShellSession(self, self.harness.session())
        type(self).shell = shell
        # The page has drawn its start: the state has come back and the splash is over.
        shell.wait_for("document.getElementById('pg') !== null && document.querySelector('.splash') === null")
        return shell

    def assert_all_in(self, shell, language):
        texts = shell.visible_texts()
        self.assertEqual(foreign_texts(texts, language), [], f"texts left from another language in {language}")
        self.assertGreaterEqual(entries_in(texts, language), 8, texts)

    def test_1_first_start_asks_for_a_language_and_switches_every_text(self):
        shell = self.start()
        shell.wait_for("document.querySelector('.language-choice') !== null")
        detected = shell.language()
        self.assertIn(detected, LANGUAGES)
        self.assertEqual(shell.text_of(".language-choice h1"), translate("ZenvarLauncher’a hoş geldin", detected))
        self.assertFalse(os.path.exists(appearance_file(self.harness)))
        for language in [code for code in LANGUAGES if code != detected] + [detected, "de"]:
            with self.subTest(language=language):
                shell.click(f'[data-language="{language}"]')
                heading = translate("ZenvarLauncher’a hoş geldin", language)
                shell.wait_for("document.documentElement.lang === arguments[0] && "
                               "document.querySelector('.language-choice h1').textContent === arguments[1]", language, heading)
                self.assert_all_in(shell, language)
        shell.click(".language-continue")
        shell.wait_for("document.querySelector('.language-choice') === null")
        self.assertEqual(shell.text_of(".top-title h1"), translate("Ana sayfa", "de"))
        self.assert_all_in(shell, "de")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not os.path.exists(appearance_file(self.harness)):
            time.sleep(0.05)
        self.assertEqual(read_json(appearance_file(self.harness))["language"], "de")

    def test_2_core_events_reach_the_activity_log(self):
        shell = self.shell
        # Once the start-up's version list has come: a refresh is refused while a job runs.
        deadline = time.monotonic() + 20
        while shell.call("get_state")[1]["state"]["busy"] and time.monotonic() < deadline:
            time.sleep(0.1)
        succeeded, _ = shell.call("list_versions", {"refresh": True})
        self.assertIs(succeeded, True)
        shell.click('[data-p="activity"]')
        self.assertEqual(shell.text_of(".top-title h1"), translate("İşlem geçmişi", "de"))
        entry = translate(REFRESH_STATUS, "de")
        shell.wait_for("[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')].some(e => e.textContent === arguments[0])", entry)
        self.assert_all_in(shell, "de")

    def test_2b_failed_commands_show_their_native_text_translated(self):
        shell = self.shell
        # A second local player of a name already taken: the native side refuses it, and the
        # shell's run puts the refusal in the activity log in the display language.
        succeeded, _ = shell.call("add_local_account", {"name": "Alex"})
        self.assertIs(succeeded, True)
        refusal = "Bu yerel hesap zaten var."
        self.assertIn(refusal, CATALOGS["de"], f"no translation for the native text {refusal!r}")
        shown = translate(refusal, "de")
        shell.click('[data-p="account"]')
        shell.wait_for("document.documentElement.dataset.page === 'account'")
        shell.run("const input = document.querySelector('input[name=\"player-name\"]');"
                  "input.value = 'Alex'; input.dispatchEvent(new Event('input', {bubbles: true}))")
        shell.click(".local-account button[type=submit]")
        shell.click('[data-p="activity"]')
        shell.wait_for("[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')].some(e => e.textContent.includes(arguments[0]))",
                       shown)

    def test_3_title_bar_window_buttons(self):
        shell = self.shell
        shell.click(".window-button.maximize")
        shell.wait_for("innerWidth === %d && innerHeight === %d - 0" % (SCREEN[0], SCREEN[1]))
        shell.click(".window-button.maximize")
        shell.wait_for("innerHeight === 830")
        shell.click(".window-button.minimize")
        shell.wait_for("document.hidden")
        self.assertEqual(shell.call("unminimize"), [True, None])
        shell.wait_for("!document.hidden")
        f11 = {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": "\ue03b"}, {"type": "keyUp", "value": "\ue03b"}]}]}
        shell.session.command("POST", "/actions", f11)
        shell.wait_for("innerWidth === %d && innerHeight === %d" % SCREEN)
        self.assertEqual(shell.call("is_fullscreen"), [True, True])
        shell.session.command("POST", "/actions", f11)
        shell.wait_for("innerHeight === 830")
        self.assertEqual(shell.call("is_fullscreen"), [True, False])

    def test_4_appearance_changes_are_saved(self):
        shell = self.shell
        shell.click(".top .appearance-open")
        shell.click('[data-skin-choice="mor"]')
        shell.wait_for("document.documentElement.dataset.skin === 'mor'")
        shell.click('[data-preference="particles"]')
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            saved = read_json(appearance_file(self.harness))
            if saved["skin"] == "mor" and saved["particles"] is False:
                break
            time.sleep(0.05)
        self.assertEqual((saved["skin"], saved["particles"], saved["language"]), ("mor", False, "de"))

    def test_5_close_button_ends_the_program(self):
        shell = self.shell
        launcher = self.harness.driver.browser_pid()
        try:
            shell.click(".window-button.close")
        except WebDriverError:
            pass
        wait_until_ended(launcher)
        with self.assertRaises(WebDriverError):
            shell.session.url()

    def test_6_restart_reads_appearance_json_and_shows_every_language(self):
        # Changed on disk while the launcher was closed: the file wins over the window's copy.
        path = appearance_file(self.harness)
        preferences = read_json(path)
        preferences["skin"] = "orman"
        with open(path, "w", encoding="utf-8") as file:
            json.dump(preferences, file)
        shell = self.start()
        shell.wait_for("document.documentElement.dataset.skin === 'orman' && document.documentElement.lang === 'de'")
        self.assertIsNone(shell.run("return document.querySelector('.language-choice')"))
        shell.click(".top .appearance-open")
        self.assertIs(shell.run("return document.querySelector('[data-preference=\"particles\"]').checked"), False)
        os.makedirs(OPTIONS.artifacts, exist_ok=True)
        for language in LANGUAGES:
            with self.subTest(language=language):
                preferences["language"] = language
                self.assertEqual(shell.call("save_appearance", {"preferences": preferences}), [True, None])
                shell.session.command("POST", "/refresh", {})
                shell.wait_for("document.documentElement.lang === arguments[0] && document.getElementById('pg') !== null "
                               "&& document.querySelector('.splash') === null && document.fonts.status === 'loaded'", language)
                self.assertEqual(shell.text_of(".top-title h1"), translate("Ana sayfa", language))
                self.assert_all_in(shell, language)
                with open(os.path.join(OPTIONS.artifacts, f"first-screen-{language}.png"), "wb") as file:
                    file.write(shell.session.screenshot())


if __name__ == "__main__":
    window_test_main(failfast=True)
