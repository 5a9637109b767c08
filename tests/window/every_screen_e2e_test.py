"""Every screen of both interfaces, in English and in German, in the launcher's real window against
the offline mirror: each page of the launcher and of the client mode, every Settings category, the
dialogs the road opens (the Details dialog after a failed command, the mod wizard going on after
"Create Fabric profile", the support dialog, the account menu), a wrong CurseForge key, CurseForge
without a key, a duplicate local account and a Microsoft sign-in this build cannot make. On every
one no visible text is Turkish (the language's own data aside) and the page reports no error. One
launcher session per language walks it all. Leaves a picture of every screen."""

import json
import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(__file__))
from game_servers import BUILTIN_LIST  # noqa: E402
from harness import OPTIONS, fabric_profile_settings, window_test_main, write_appearance, write_record  # noqa: E402
from texts import CATALOGS, translate  # noqa: E402
from walk import Walk  # noqa: E402

PROFILE = "Forest House"
PROFILE_ID = str(uuid.UUID("7c0d9e1f-3a2b-4c5d-9e8f-1a2b3c4d5e6f"))
PLAYER = "Walker_1"
WRONG_CURSEFORGE_KEY = "zenvar-not-the-mirrors-curseforge-key"  # well formed, refused by the mirror

# Letters only Turkish writes among the interface's languages.
TURKISH_LETTERS = set("ğĞıİşŞ")

# Data, not the interface's own text: the built-in servers' names and addresses, shown as they are
# in every language (a text that starts with one, as "name 🇹🇷", counts as one).
with open(BUILTIN_LIST, encoding="utf-8") as servers:
    DATA_TEXTS = [text for server in json.load(servers)["servers"] for text in (server["name"], server["address"])]
DATA = ".server-name"

# The texts a player sees: every text node, placeholder and button value of a visible element, the
# chosen option of a closed list included; each with where it stands.
VISIBLE_TEXTS = """
const shown = element => element.checkVisibility({opacityProperty: true, visibilityProperty: true});
const texts = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const text = node.textContent.trim();
  const parent = node.parentElement;
  if (!text || !parent || parent.closest('script, style, template') || parent.closest(arguments[0]) || !shown(parent)) continue;
  texts.push([text, parent.tagName.toLowerCase() + (parent.className ? '.' + String(parent.className).split(' ').join('.') : '')]);
}
for (const field of document.querySelectorAll('input[placeholder], textarea[placeholder]')) {
  if (shown(field) && field.placeholder.trim()) texts.push([field.placeholder.trim(), 'placeholder']);
}
return texts;
"""


def turkish_texts(texts, language):
    """The visible texts that are Turkish: a source text the language translates otherwise, or a
    text with a letter only Turkish writes."""
    catalog = CATALOGS[language]
    found = []
    for text, where in texts:
        if any(text.startswith(data) for data in DATA_TEXTS):
            continue
        if (text in catalog and catalog[text] != text) or TURKISH_LETTERS & set(text):
            found.append(f"{text!r} in {where}")
    return found


class EveryScreen(Walk):
    """One data folder; a launcher session per language walks both interfaces."""

    language = None
    session_at_start = False

    def start(self, language):
        """A new launcher on a fresh data folder's records, in the launcher interface and the
        language, with a Fabric profile."""
        self.end_session()
        write_appearance(self.data, language)
        write_record(self.data, "settings.json", fabric_profile_settings(PROFILE_ID, PROFILE))
        type(self).language = language
        type(self).session = self.harness.session()
        self.wait_for("document.getElementById('pg') !== null && document.documentElement.lang === arguments[0]", language)

    def wait_for(self, expression, *arguments, seconds=30):
        try:
            return super().wait_for(expression, *arguments, seconds=seconds)
        except AssertionError:
            # The screen as the wait gave up on it, to see why.
            with open(os.path.join(OPTIONS.artifacts, f"every-screen-{self.language}-failed.png"), "wb") as file:
                file.write(self.session.screenshot())
            raise

    def t(self, source, **values):
        return translate(source, self.language, **values)

    def settle(self):
        """Waits for the fonts and until the entrance animations have ended."""
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")

    def check(self, name):
        """No Turkish on the screen and no page error so far; a picture of the screen."""
        self.settle()
        path = os.path.join(OPTIONS.artifacts, f"every-screen-{self.language}-{name}.png")
        with open(path, "wb") as file:
            file.write(self.session.screenshot())
        self.assertEqual(turkish_texts(self.session.execute(VISIBLE_TEXTS, DATA), self.language), [], f"Turkish on {name}")
        self.assertEqual(self.session.page_errors(), [], f"page errors by {name}")

    def open_page(self, page):
        self.click(f'[data-p="{page}"]')
        self.wait_for("document.documentElement.dataset.page === arguments[0] && document.getElementById('pg') !== null", page)

    def press(self, within, source):
        """Clicks the enabled button of the translated text inside the element."""
        find = ("[...document.querySelectorAll(arguments[0] + ' button')]"
                ".find(b => b.textContent.trim() === arguments[1] && !b.disabled)")
        self.wait_for(f"{find} !== undefined", within, self.t(source))
        self.session.execute(f"{find}.click()", within, self.t(source))

    def source(self, name):
        """Chooses Discover's source by its name."""
        find = "[...document.querySelectorAll('.mod-sources button')].find(b => b.textContent.includes(arguments[0]))"
        self.wait_for(f"{find} !== undefined", name)
        self.session.execute(f"{find}.click()", name)

    def walk_the_launcher(self):
        # A failed command (a relative Java path the settings refuse), and the Details dialog
        # that keeps its text, in the display language.
        self.wait_until_idle()
        self.open_page("settings")
        java_path = f'.setting-inline input[aria-label="{self.t("Özel Java yolu")}"]'
        self.replace_text(java_path, "java")
        self.session.execute("document.querySelector(arguments[0]).form.requestSubmit()", java_path)
        self.wait_for("document.querySelector('.compact-status-details') !== null")
        self.check("settings-failed-java-path")
        self.click(".compact-status-details")
        self.wait_for("document.querySelector('.technical-details')?.textContent.length > 0")
        self.check("details-dialog")
        self.session.execute("document.querySelector('dialog[open] .modal-close').click()")
        self.wait_for("document.querySelector('.technical-details') === null")
        self.click(".compact-status-close")

        for page in ["home", "versions", "profiles", "folder", "activity"]:
            self.open_page(page)
            if page == "versions":
                self.wait_for("document.querySelector('#version-patch') !== null")
            self.check(page)

        # Accounts: a local player, the same name again, and the Microsoft sign-in.
        self.open_page("account")
        for attempt in range(2):
            self.replace_text(".accounts-page form input", PLAYER)
            self.session.execute("document.querySelector('.accounts-page form').requestSubmit()")
            if attempt == 0:
                self.wait_for("document.querySelector('.accounts-page form input').value === ''")
        self.wait_for("document.getElementById('account-error')?.textContent === arguments[0]", self.t("Bu yerel hesap zaten var."))
        self.assertEqual(self.session.execute("return document.querySelector('.accounts-page input[aria-invalid]')?.value"), PLAYER)
        self.click(".ms-sign-in")
        self.wait_for("document.querySelector('.ms-no-client-id') !== null")
        self.check("accounts-refusals")

        # Settings, every category; a wrong CurseForge key.
        self.open_page("settings")
        for category in ["game", "general", "discord", "advanced", "about"]:
            self.click(f'[data-category="{category}"]')
            self.wait_for("document.querySelector(arguments[0])?.classList.contains('on')", f'[data-category="{category}"]')
            self.check(f"settings-{category}")
        self.click('[data-category="advanced"]')
        self.replace_text(".curseforge-key input", WRONG_CURSEFORGE_KEY)
        self.session.execute("document.querySelector('.curseforge-key').requestSubmit()")
        self.wait_for("document.querySelector('.curseforge-key .setting-warning')?.textContent.startsWith(arguments[0])",
                      self.t("Anahtar CurseForge tarafından doğrulanamadı"), seconds=30)
        self.check("settings-wrong-curseforge-key")

        # Discover: CurseForge without a key points to its Settings row.
        self.open_page("mods")
        self.source("CurseForge")
        self.wait_for("document.querySelector('.cf-key-missing') !== null")
        self.check("discover-curseforge-without-key")
        self.click(".cf-key-settings")
        self.wait_for("document.querySelector('.setting-row.wanted[data-setting=\"curseforge\"]') !== null")
        self.check("settings-curseforge-row")

        # The mod wizard makes no Fabric profile for a mod that has no version for it.
        self.open_page("mods")
        self.source("Modrinth")
        self.wait_for("document.querySelector('.mod-card[data-project=\"FrflyPt1\"]') !== null")
        self.check("discover")
        self.press('.mod-card[data-project="FrflyPt1"]', "Kur")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"0\"]') !== null")
        self.press(".mod-wizard", "Yeni profil oluştur")
        self.replace_text(".mod-new-profile input[type=text]", "Fabric Walk")
        self.check("wizard-new-profile")
        self.press(".mod-new-profile", "Fabric profili oluştur")
        # The mirror's game version has no version of the mod: the wizard says so before anything
        # is made, and stays where it was with nothing left disabled.
        said = self.t("{name} modunun Minecraft {version} ve Fabric için sürümü yok; profil oluşturulmadı.", name="Firefly Paths")
        self.wait_for("document.querySelector('.mod-wizard [role=alert]')?.textContent.includes(arguments[0])", said.split("{version}")[0])
        self.assertIsNotNone(self.session.execute("return document.querySelector('.mod-wizard [data-step=\"0\"]')"))
        self.assertEqual(self.session.execute("return [...document.querySelectorAll('.mod-wizard .modal-close, .mod-wizard .mod-back')]"
                                              ".filter(b => b.disabled).length"), 0)
        self.check("wizard-no-version-for-the-new-profile")
        # Escape closes it.
        self.session.execute("document.querySelector('.mod-wizard').dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))")
        self.wait_for("document.querySelector('.mod-wizard') === null")
        self.assertFalse(any(profile["name"] == "Fabric Walk" for profile in self.state()["profiles"]))

        # The profile wizard, once the core is idle.
        self.wait_until_idle()
        self.open_page("profiles")
        self.check("profiles")
        self.click(".v-add")
        self.wait_for("document.querySelector('dialog[open]') !== null")
        self.check("profile-wizard")
        self.session.execute("document.querySelector('dialog[open] .modal-close').click()")
        self.wait_for("document.querySelector('dialog[open]') === null")

    def walk_the_client(self):
        self.open_page("home")
        self.click(".zc-portal-btn")
        self.wait_for("document.documentElement.dataset.ui === 'zclient' && document.querySelector('.zc-shell #pg') !== null", seconds=15)
        for page in ["home", "servers", "editions", "modules", "account"]:
            self.click(f'.zc-rail [data-p="{page}"]')
            self.wait_for("document.documentElement.dataset.page === arguments[0]", page)
            if page == "servers":
                self.wait_for("document.querySelector('.zc-sv-card') !== null")
            self.check(f"client-{page}")
        # The account page: the same local name again, and the Microsoft sign-in.
        self.replace_text('input[name="zc-player-name"]', PLAYER)
        self.click(".zc-local-create")
        self.wait_for("document.getElementById('zc-account-error')?.textContent === arguments[0]", self.t("Bu yerel hesap zaten var."))
        self.click(".zc-accounts-microsoft")
        self.wait_for("document.querySelector('.ms-no-client-id') !== null")
        self.check("client-account-refusals")
        self.click(".zc-support-open")
        self.wait_for("document.querySelector('.zc-support') !== null")
        self.check("client-support")
        self.click(".zc-support-close")
        self.click(".zc-acct-btn")
        self.wait_for("document.querySelector('.zc-acct-menu') !== null")
        self.check("client-account-menu")
        self.click(".zc-acct-btn")
        self.click('.zc-rail [data-p="home"]')
        self.click(".zc-exit")
        self.wait_for("document.documentElement.dataset.ui === 'launcher' && document.getElementById('nav') !== null", seconds=15)

    def walk(self, language):
        self.start(language)
        self.walk_the_launcher()
        self.walk_the_client()
        self.assertEqual(self.session.page_errors(), [])

    def test_english(self):
        self.walk("en")

    def test_german(self):
        self.walk("de")


if __name__ == "__main__":
    window_test_main()
