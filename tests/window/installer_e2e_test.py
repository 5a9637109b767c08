"""The version installer of the launcher's real window against the offline mirror. In English and
German, a job that ends before its command's answer comes back: the page's calls are held in
the page as the window may deliver them, the answer of install_version until the core is idle
again (its job's end and the idle state have reached the page first) and any subscription made
after the command until that answer. The installer hears the end, says how it went, leaves no
progress or cancel button behind, and the shell takes the idle state over the answer's busy one.
In Russian and Hindi, an install held in the middle of its downloads while the player goes to Home
and back: the installer drawn anew shows that install, its status, its progress and its cancel, and
ends with it. Leaves a picture of each end."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, window_test_main, write_appearance  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402

VERSION = "1.21.4"  # the mirror's release, which its loader services know

# Holds, in the page, the answer of install_version until the core says it is idle (asked through
# the window's handler itself, as the page's own calls are), and every listen posted while that
# answer is held until it has been handed on. Keeps the order the page saw in window.__held.
HOLD_INSTALL_ANSWER = """
const handler = window.webkit.messageHandlers.zenvar;
const post = handler.postMessage.bind(handler);
const seen = [];
let held = null;  // the held answer's release, once install_version went out
const idle = async () => {
  for (;;) {
    const [ok, reply] = await post({cmd: 'get_state', args: '{}'}).then(() => [false], error => JSON.parse(error.message));
    if (ok && !reply.state.busy) return;
    await new Promise(resolve => setTimeout(resolve, 20));
  }
};
handler.postMessage = message => {
  seen.push(message.cmd);
  if (message.cmd === 'install_version') {
    const answer = post(message);
    const settled = answer.then(() => undefined, () => undefined);
    held = settled.then(idle).then(() => seen.push('answered'));
    return held.then(() => answer);
  }
  if (message.cmd === 'listen' && held) return held.then(() => post(message));
  return post(message);
};
Object.defineProperty(window, '__held', {value: seen});
"""


class InstallerWindow(Walk):
    """One data folder; a launcher per language."""

    language = None
    session_at_start = False

    def t(self, source, **values):
        return translate(source, self.language, **values)

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"installer-{self.language}-{name}.png"))

    def start(self, language):
        self.end_session()
        write_appearance(self.data, language)
        type(self).language = language
        type(self).session = self.harness.session()
        self.wait_for("document.getElementById('pg') !== null && document.documentElement.lang === arguments[0]", language)
        # Its own Java check ended first: sent after a command of the test, it would start after that
        # command's job, maybe between the moment a button looks enabled and its click.
        self.wait_until_started()

    def installed(self, loader):
        succeeded, installed = self.call("list_installed_versions")
        self.assertIs(succeeded, True, installed)
        return any(entry["mc"] == VERSION and entry["loader"] == loader for entry in installed)

    def choose(self, loader):
        self.click('[data-p="versions"]')
        self.wait_for("document.querySelector('#version-patch') !== null")
        self.click(f'[data-loader="{loader}"]')
        if loader != "Vanilla":
            self.wait_for("document.querySelector('#fabric-loader-version') !== null")


class Installer(InstallerWindow):
    def test_a_job_that_ends_before_the_answer(self):
        # A loader of its own per language: each install is a first one.
        for language, loader in [("en", "Fabric"), ("de", "Quilt")]:
            with self.subTest(language=language):
                self.start(language)
                # The release bare, so that the loader's install is short.
                if not self.installed("Vanilla"):
                    succeeded, reply = self.call("install_version", {"mc": VERSION, "loader": "Vanilla"})
                    self.assertIs(succeeded, True, reply)
                    self.wait_until_idle()
                self.assertTrue(self.installed("Vanilla"))
                self.assertFalse(self.installed(loader))
                self.choose(loader)
                # Enabled once the loader's versions are known.
                self.wait_for("document.getElementById('version-install')?.disabled === false", seconds=120)
                self.session.execute(HOLD_INSTALL_ANSWER)
                self.click("#version-install")
                self.wait_for("window.__held.includes('install_version')", seconds=10)
                self.wait_for("window.__held.includes('answered')", seconds=120)
                # Heard: the installer is idle and says nothing is running, and so is the shell.
                self.wait_for("document.querySelector('.v-install-status') === null && "
                              "document.querySelector('.compact-status-install') === null && "
                              "document.querySelector('.v-card progress') === null", seconds=10)
                self.wait_for("document.getElementById('version-install')?.textContent === arguments[0]", self.t("Kuruldu ✓"))
                self.assertTrue(self.installed(loader))
                held = self.session.execute("return window.__held")
                install = held.index("install_version")
                self.assertIn("listen", held[:install], f"no subscription before the command: {held}")
                self.assertNotIn("listen", held[install:held.index("answered")], held)
                self.picture("ended-before-the-answer")
                self.assertEqual(self.session.page_errors(), [])


class InstallerAfterAPageSwitch(InstallerWindow):
    """The mirror holds every asset download while a file exists: an install stays in the middle
    of its downloads for as long as the test looks."""

    @classmethod
    def setUpClass(cls):
        cls.hold_folder = tempfile.TemporaryDirectory(prefix="zenvar-hold-", ignore_cleanup_errors=True)
        cls.hold = os.path.join(cls.hold_folder.name, "hold")
        try:
            super().setUpClass()
        except BaseException:
            cls.hold_folder.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.hold_folder.cleanup()

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": [f"--hold-assets-while={cls.hold}"]}

    def test_the_installer_drawn_anew_shows_the_running_install(self):
        self.start("ru")
        self.assertFalse(self.installed("Vanilla"))
        open(self.hold, "w").close()
        self.choose("Vanilla")
        self.wait_for("document.getElementById('version-install')?.disabled === false", seconds=120)
        self.click("#version-install")
        # Held in its asset downloads: the job runs, and the state names the version it installs.
        deadline = time.monotonic() + 120
        while (self.state().get("job") or {}).get("installing") != VERSION and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.state()["job"]["installing"], VERSION)
        self.wait_for("document.querySelector('.v-install-status') !== null")
        for language in ("ru", "hi"):
            with self.subTest(language=language):
                if language != self.language:
                    # Another language chosen in Settings meanwhile: every page is drawn anew.
                    type(self).language = language
                    self.go_to("settings")
                    self.click('[data-category="general"]')
                    self.click(f'[data-language="{language}"]')
                    self.wait_for("document.documentElement.lang === arguments[0]", language)
                self.go_to("home")
                self.go_to("versions")
                # Drawn anew, the installer shows the install the core runs, with its cancel.
                self.wait_for("document.querySelector('.v-install-status button') !== null", seconds=30)
                self.assertEqual(self.text_of(".v-install-status button"), self.t("Kurulumu iptal et"))
                self.assertTrue(self.text_of(".v-install-status span"))
                self.assertTrue(self.session.execute("return document.getElementById('version-install').disabled"))
                self.session.execute("document.querySelector('.v-install-status').scrollIntoView({block: 'center'})")
                self.picture("drawn-anew")
        os.remove(self.hold)
        self.wait_for("document.querySelector('.v-install-status') === null", seconds=180)
        self.wait_for("document.getElementById('version-install')?.textContent === arguments[0]", self.t("Kuruldu ✓"), seconds=60)
        self.assertTrue(self.installed("Vanilla"))
        self.assertEqual(self.session.page_errors(), [])

    def go_to(self, page):
        self.click(f'[data-p="{page}"]')
        self.wait_for("document.documentElement.dataset.page === arguments[0] && document.getElementById('pg') !== null", page)


if __name__ == "__main__":
    window_test_main()
