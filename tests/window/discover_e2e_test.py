"""Discover in the launcher's real window, driven through WebKit's WebDriver against the offline
mirror of the services: a Modrinth search, the hostile project's description drawn harmless and
without a request of its own, a mod with its dependency installed through the wizard, disabled
and removed, a CurseForge mod installed with a user key, and a resource pack. Leaves a picture of
every step, in the language it is given."""

import os
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, fabric_profile_settings, window_test_main, write_record  # noqa: E402
from keyring import PrivateKeyring  # noqa: E402
from texts import translate  # noqa: E402
from webdriver import ANSWER_OF, ChecksPageErrors  # noqa: E402

PROFILE = "Orman Evi"
PROFILE_ID = str(uuid.UUID("5e1f0d3c-2b4a-4c6d-8e9f-0a1b2c3d4e5f"))
CURSEFORGE_KEY = "zenvar-fake-curseforge-key-2024"


# Waits (at most the given seconds) until the expression is true, and gives its last value.
WAIT = """
const [seconds, done] = [arguments[arguments.length - 2], arguments[arguments.length - 1]];
const until = performance.now() + seconds * 1000;
const poll = () => {
  const value = (%s);
  if (value || performance.now() > until) done(value); else requestAnimationFrame(poll);
};
poll();
"""

# The enabled button inside the elements of the selector whose text is the given one.
FIND_BUTTON = ("[...document.querySelectorAll(arguments[0] + ' button, ' + arguments[0] + ' summary')]"
               ".find(b => b.textContent.trim() === arguments[1] && !b.disabled)")

# Answers once the launcher is idle again (at most the given seconds).
WAIT_IDLE = ANSWER_OF + """
const [seconds, done] = arguments;
const until = performance.now() + seconds * 1000;
const poll = () => window.webkit.messageHandlers.zenvar.postMessage({cmd: 'get_state', args: '{}'}).catch(answerOf).then(answer => {
  const [succeeded, reply] = answer;
  const idle = succeeded && !reply.state.busy;
  if (idle || performance.now() > until) done(idle); else requestAnimationFrame(poll);
});
poll();
"""


class Discover(WindowCase, ChecksPageErrors):
    """One session walks Discover step by step, in order."""

    @classmethod
    def setUpClass(cls):
        # The CurseForge key goes to the system's credential store: a private one here.
        cls.keyring = PrivateKeyring().__enter__()
        os.environ.update(cls.keyring.environment)
        try:
            super().setUpClass()
        except BaseException:
            cls.keyring.__exit__(None, None, None)
            raise

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", fabric_profile_settings(PROFILE_ID, PROFILE))

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.keyring.__exit__(None, None, None)

    def wait_for(self, expression, *arguments, seconds=30):
        # Asked for in rounds, each within the driver's script time limit.
        deadline = time.monotonic() + seconds
        while True:
            value = self.session.execute_async(WAIT % expression, *arguments, min(10, seconds))
            if value or time.monotonic() > deadline:
                break
        if not value:
            with open(os.path.join(OPTIONS.artifacts, f"discover-{OPTIONS.language}-failed.png"), "wb") as file:
                file.write(self.session.screenshot())
        self.assertTrue(value, f"never true: {expression} {arguments}")
        return value

    def click(self, selector):
        self.wait_for("document.querySelector(arguments[0]) && !document.querySelector(arguments[0]).disabled", selector)
        self.session.execute("document.querySelector(arguments[0]).click()", selector)

    def press(self, within, source=None, text=None, **values):
        """Clicks the enabled button with the text (or the translated source) inside the element."""
        shown = text if text is not None else self.t(source, **values)
        self.wait_for(f"{FIND_BUTTON} !== undefined", within, shown)
        self.session.execute(f"{FIND_BUTTON}.click()", within, shown)

    def wait_until_idle(self, seconds=60):
        self.assertTrue(self.session.execute_async(WAIT_IDLE, seconds), "the launcher stayed busy")

    def toast_shown(self, text, seconds=60):
        self.wait_for("[...document.querySelectorAll('.toast-text')].some(e => e.textContent === arguments[0])", text, seconds=seconds)

    def text_of(self, selector):
        return self.session.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector)

    def picture(self, name):
        # Taken once the fonts are there, the pictures have arrived and the entrance animations
        # have ended.
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.session.execute_async(WAIT % "document.querySelectorAll('.image-skeleton[aria-label]').length === 0", 5)
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        self.session.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        with open(os.path.join(OPTIONS.artifacts, f"discover-{OPTIONS.language}-{name}.png"), "wb") as file:
            file.write(self.session.screenshot())

    def t(self, source, **values):
        return translate(source, OPTIONS.language, **values)

    def mods_folder_files(self):
        """The mod files in the profile's mods folder."""
        for folder, _, files in os.walk(self.data):
            if os.path.basename(folder) == "mods" and PROFILE_ID in folder:
                return sorted(name for name in files if name.endswith((".jar", ".jar.disabled")))
        return []

    def files_named(self, name):
        return [os.path.join(folder, name) for folder, _, files in os.walk(self.data) if name in files]

    def test_0_the_page_is_drawn_in_its_language(self):
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click(f'[data-language="{OPTIONS.language}"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")

    def test_1_modrinth_is_searched(self):
        self.click('[data-p="mods"]')
        self.wait_for("document.documentElement.dataset.page === 'mods'")
        self.wait_for("document.querySelectorAll('.mod-card[data-project]').length >= 3")
        titles = self.session.execute("return [...document.querySelectorAll('.mod-card h3')].map(e => e.textContent)")
        self.assertEqual(titles[:3], ["Thorn Bloom", "Lantern Lib", "Firefly Paths"])
        # The hostile project's icon came through the native fetch, as a data address.
        self.wait_for("document.querySelector('.mod-card[data-project=\"ThrnBlm1\"] img.mod-icon')?.src.startsWith('data:image/png;base64,')")
        self.picture("1-modrinth")

    def test_2_the_hostile_description_is_harmless(self):
        self.session.execute("window.__requests = []; document.addEventListener('securitypolicyviolation', "
                             "e => window.__requests.push(e.blockedURI)); performance.clearResourceTimings()")
        self.press('.mod-card[data-project="ThrnBlm1"]', "Görüntüle")
        self.wait_for("document.querySelector('.mod-detail .mod-content') !== null", seconds=30)
        self.wait_for("document.querySelector('.mod-content img')?.src.startsWith('data:image/png;base64,')")
        content = ".mod-content"
        found = self.session.execute(
            "const c = document.querySelector(arguments[0]);"
            "return {"
            " forbidden: c.querySelectorAll('script, style, iframe, form, input, object, embed, svg, video, audio, a').length,"
            " events: [...c.querySelectorAll('*')].filter(e => [...e.attributes].some(a => a.name.startsWith('on') || a.name === 'style')).length,"
            " pictures: [...c.querySelectorAll('img')].map(e => e.src.slice(0, 22)),"
            " blocked: c.querySelectorAll('.image-blocked').length,"
            " links: [...c.querySelectorAll('.mod-link')].map(e => e.textContent),"
            " title: document.title }", content)
        self.assertEqual(found["forbidden"], 0, found)
        self.assertEqual(found["events"], 0, found)
        self.assertEqual(found["pictures"], ["data:image/png;base64,"])
        self.assertEqual(found["blocked"], 1)
        self.assertEqual(found["links"], [self.t("Videoyu aç") + " ↗", "the project page ↗"])
        self.assertNotEqual(found["title"], "owned")
        for text in ["Styled box", "the guide", "plain http", "somewhere else"]:
            self.assertIn(text, self.text_of(content))
        self.assertNotIn("framed", self.text_of(content))
        # Nothing of the description was asked for by the page itself.
        requests = self.session.execute(
            "return [...window.__requests, ...performance.getEntriesByType('resource').map(e => e.name)"
            ".filter(name => !name.startsWith('zenvar:'))]")
        self.assertEqual(requests, [])
        self.picture("2-hostile-description")
        # A link opens only after a question, and the question names it.
        self.press(".mod-content", None, text="the project page ↗")
        self.wait_for("document.querySelector('.mod-link-dialog') !== null")
        self.assertIn("https://modrinth.com/mod/thorn-bloom", self.text_of(".mod-link-dialog"))
        self.picture("3-link-question")
        self.click(".mod-link-dialog .modal-close")
        self.wait_for("document.querySelector('.mod-link-dialog') === null")
        self.press(".mod-detail", "← Modlara dön")

    def test_3_a_mod_and_its_dependency_are_installed_through_the_wizard(self):
        self.wait_for("document.querySelector('.mod-card[data-project=\"FrflyPt1\"]') !== null")
        self.press('.mod-card[data-project="FrflyPt1"]', "Kur")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"0\"]') !== null")
        self.picture("4-wizard-target")
        self.press(".mod-wizard", None, text=f"{PROFILE} · 1.20.1 · Fabric")
        self.press(".mod-wizard", "Sürüm seç →")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"1\"] .ui-select-label')?.textContent.startsWith('2.0.0')")
        self.picture("5-wizard-version")
        self.press(".mod-wizard", "Bağımlılıkları incele →")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"2\"]') !== null")
        lines = self.session.execute("return [...document.querySelectorAll('.mod-plan li')].map(e => e.textContent)")
        self.assertEqual(lines, [f"firefly-paths-2.0.0.jar · {self.t('Seçtiğin mod')}",
                                 f"lantern-lib-1.0.0.jar · {self.t('Zorunlu bağımlılık')}"])
        self.picture("6-wizard-plan")
        self.press(".mod-wizard", "Onaya geç →")
        self.click('.mod-wizard [data-step="3"] input[type=checkbox]')
        self.picture("7-wizard-consent")
        self.press(".mod-wizard", "Onayla ve kur")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"4\"]') !== null || document.querySelector('.mod-wizard') === null")
        self.picture("8-wizard-running")
        self.wait_for("document.querySelector('.mod-wizard') === null", seconds=60)
        self.toast_shown(self.t("Mod kurulumu tamamlandı."))
        self.assertEqual(self.mods_folder_files(), ["firefly-paths-2.0.0.jar", "lantern-lib-1.0.0.jar"])
        # The wizard was opened from the list: the project's page stands where it was.
        self.press(".mod-detail", "← Modlara dön")
        self.wait_for("[...document.querySelectorAll('.mod-card[data-project=\"FrflyPt1\"] button')].some(b => b.textContent === arguments[0])",
                      self.t("Kurulu ✓"))
        self.picture("9-installed")

    def test_4_the_mod_is_disabled_and_removed_with_its_dependency(self):
        # Discover offers no switch for it; the command is the profile's own.
        succeeded, reply = self.call("mods_set_enabled", {"id": PROFILE_ID, "project": "FrflyPt1", "enabled": False})
        self.assertIs(succeeded, True, reply)
        self.wait_until_idle()
        self.assertEqual(self.mods_folder_files(), ["firefly-paths-2.0.0.jar.disabled", "lantern-lib-1.0.0.jar"])
        self.click('.mod-card[data-project="FrflyPt1"] .mod-menu summary')
        self.press('.mod-card[data-project="FrflyPt1"] .mod-menu', "Kaldır")
        self.wait_for("document.querySelector('.mod-removal') !== null")
        self.assertIn("lantern-lib-1.0.0.jar", self.text_of(".mod-removal"))
        self.click(".mod-removal input[type=checkbox]")
        self.picture("10-removal")
        self.press(".mod-removal", "Kaldırmayı onayla")
        self.toast_shown(self.t("Mod kaldırıldı."))
        self.assertEqual(self.mods_folder_files(), [])
        self.wait_for("[...document.querySelectorAll('.mod-card[data-project=\"FrflyPt1\"] button')].some(b => b.textContent === arguments[0])",
                      self.t("Kur"))
        self.picture("11-removed")

    def test_5_a_curseforge_mod_is_installed_with_a_user_key(self):
        succeeded, reply = self.call("curseforge_set_key", {"key": CURSEFORGE_KEY})
        self.assertEqual((succeeded, reply), (True, "user"))
        self.press(".mod-sources", None, text="CurseForge")
        self.wait_for("[...document.querySelectorAll('.cf-row strong')].some(e => e.textContent === 'Firefly Paths')")
        self.picture("12-curseforge")
        self.session.execute("[...document.querySelectorAll('.cf-row')].find(r => r.querySelector('strong').textContent === "
                             "'Firefly Paths').querySelector('.cf-install').click()")
        self.wait_for("document.querySelector('.cf-plan li') !== null")
        lines = self.session.execute("return [...document.querySelectorAll('.cf-plan li')].map(e => e.textContent)")
        self.assertEqual(lines, [f"firefly-paths-cf-2.0.0.jar · {self.t('Seçtiğin mod')}",
                                 f"lantern-lib-cf-1.0.0.jar · {self.t('Zorunlu bağımlılık')}"])
        self.picture("13-curseforge-plan")
        self.press(".cf-install-dialog", "Onayla ve kur")
        self.wait_for("document.querySelector('.cf-install-dialog') === null", seconds=60)
        self.toast_shown(self.t("{name} kuruldu.", name="Firefly Paths"))
        self.assertEqual(self.mods_folder_files(), ["firefly-paths-cf-2.0.0.jar", "lantern-lib-cf-1.0.0.jar"])
        self.picture("14-curseforge-installed")

    def test_6_a_resource_pack_is_installed(self):
        self.press(".mod-sources", None, text="Modrinth")
        self.press(".mod-view-tabs", "Kaynak paketleri")
        self.wait_for("document.querySelector('.mod-card[data-project=\"MossTns1\"]') !== null")
        self.press('.mod-card[data-project="MossTns1"]', "Kur")
        self.wait_for("[...document.querySelectorAll('.content-install-dialog .ui-select-label')].some(e => e.textContent.startsWith('1.0'))")
        self.picture("15-resource-pack")
        self.press(".content-install-dialog", "Kur")
        self.wait_for("document.querySelector('.content-install-dialog') === null", seconds=60)
        self.toast_shown(self.t("{name} kuruldu: {file}", name="Moss Tones", file="moss-tones-1.0.zip"))
        self.assertTrue(any(os.sep + "resourcepacks" + os.sep in path for path in self.files_named("moss-tones-1.0.zip")))
        self.picture("16-resource-pack-installed")


if __name__ == "__main__":
    window_test_main(("--language", {"default": "en"}), failfast=True)
