"""A job that ends in failure after its command was answered is told where the player looks: the
status strip's alert with its details in the player's language, on whatever page is shown, and a
line of the activity log that ends as failed. In the launcher's real window against the offline
mirror: a Java download that the Java service refuses (the Java panel of Settings tells it beside
the Java the version still has, with that Java's path) and a Microsoft sign-in on a desktop with no
session bus for the keyring, each in English and in Russian; and a start whose version list the
service refuses, in Russian; a launch whose Java path names a `java` that exits at once, stopped on
the strip with the way to Home's Java panel, and a restore of a settings backup that is no zip,
named in the failure, both in German. Leaves a picture of each, at 800 × 600 and 600 × 500."""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, window_test_main, write_appearance, write_record  # noqa: E402
from texts import CATALOGS, translate  # noqa: E402
from walk import Walk  # noqa: E402

# The mirror's Microsoft application: the sign-in gets past its client id to the keyring's check.
FAKE_MICROSOFT_CLIENT_ID = "5b4f2c9e-0d1a-4e3f-9a8b-7c6d5e4f3a21"
# Letters only Turkish writes: a text holding one was left untranslated.
TURKISH_LETTERS = re.compile("[ğĞşŞıİ]")
ALERT = ".compact-status-error"


class JobFailureWalk(Walk):
    """What both windows check: the alert of a failed job and the log line it ends."""

    language = "en"

    def t(self, source, **values):
        return translate(source, self.language, **values)

    def go(self, page):
        self.click(f'[data-p="{page}"]')
        self.wait_for("document.documentElement.dataset.page === arguments[0] && document.getElementById('pg') !== null", page)

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"job-failure-{name}-{self.language}.png"))

    def resize(self, width, height):
        self.session.set_window_rect(width=width, height=height)
        self.wait_for("innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)

    def alert_details(self):
        """The alert of a failed operation, in the display language, and the text its details
        show; the details are closed again. The alert says what failed, in the player's words:
        the start of the details, before any cause in a library's own words."""
        self.wait_for("document.querySelector(arguments[0]) !== null", ALERT)
        headline = self.text_of(f"{ALERT} > span")
        self.assertNotEqual(headline, self.t("İşlem tamamlanamadı."))
        # The page scrolls under the strip: text showing through it reads as the strip's own.
        band = self.session.execute("return getComputedStyle(document.querySelector('.compact-status')).backgroundColor")
        self.assertRegex(band, r"^rgb\(", "the strip's band lets the page through: " + band)
        self.click(".compact-status-details")
        self.wait_for("document.querySelector('.technical-details') !== null")
        details = self.text_of(".technical-details")
        self.click(".modal-close")
        self.wait_for("document.querySelector('.technical-details') === null")
        self.assertTrue(details.startswith(headline), (headline, details))
        self.headline = headline
        return details

    def close_toast(self):
        """Closes the toast, if one is shown: it lies over the lowest lines of a small window."""
        self.session.execute("document.querySelector('#toast .toast-close')?.click()")
        self.wait_for("document.querySelector('#toast.show') === null")

    def dismiss_alert(self):
        self.click(".compact-status-close")
        self.wait_for("document.querySelector(arguments[0]) === null", ALERT)

    def line_ended_as_failed(self, step):
        """The activity log holds a line that ended with the step as failed."""
        self.go("activity")
        self.wait_for("[...document.querySelectorAll('.activity-entry')].some(e => "
                      "[...e.querySelectorAll('.activity-text, .activity-step')].some(t => t.textContent === arguments[0]) && "
                      "e.querySelector('.activity-outcome')?.textContent === arguments[1])", step, self.t("Başarısız"))


class JavaAndSignInFailures(JobFailureWalk):
    """A Java service that refuses every download, on a desktop with no session bus."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="zenvar-job-failures-", ignore_cleanup_errors=True)
        # No bus, and none to start: a dbus-launch first on PATH that fails.
        programs = os.path.join(cls.folder.name, "bin")
        os.makedirs(programs)
        with open(os.path.join(programs, "dbus-launch"), "w") as script:
            script.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(programs, "dbus-launch"), 0o755)
        runtime = os.path.join(cls.folder.name, "runtime")
        os.makedirs(runtime, 0o700)
        changed = {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": runtime,
                   "PATH": programs + os.pathsep + os.environ.get("PATH", "")}
        cls.saved = {name: os.environ.get(name) for name in changed}
        cls.set_environment(changed)
        try:
            super().setUpClass()
        except BaseException:
            cls.set_environment(cls.saved)
            cls.folder.cleanup()
            raise

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": ["--refuse=java"]}

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", {"microsoft_client_id": FAKE_MICROSOFT_CLIENT_ID})
        write_appearance(cls.data, "en")

    @staticmethod
    def set_environment(values):
        for name, value in values.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.set_environment(cls.saved)
        cls.folder.cleanup()

    def java_download_refused(self):
        self.wait_until_started(seconds=90)
        self.go("settings")
        self.click('[data-category="game"]')
        self.wait_for("document.querySelector('.java-path') !== null")
        java = self.text_of(".java-path")
        self.assertTrue(os.path.isabs(java) and os.access(java, os.X_OK), java)
        ready = self.t("Java {major} hazır", major=17)
        self.assertEqual(self.text_of(".java-state"), ready)
        self.click(".java-embedded .java-download")
        self.wait_for("document.querySelector('.java-failure') !== null", seconds=60)
        details = self.alert_details()
        # The refusal in the player's language, the service's answer in it.
        self.assertIn("403", details)
        self.assertIsNone(TURKISH_LETTERS.search(details), details)
        self.assertEqual(self.text_of(".java-failure"), self.t("Java indirilemedi: {error}", error=self.headline))
        # Beside the Java the version still has, and where it is.
        self.assertEqual((self.text_of(".java-state"), self.text_of(".java-path")), (ready, java))
        for width, height in ((800, 600), (600, 500)):
            self.resize(width, height)
            self.session.execute("document.querySelector('.java-failure').scrollIntoView({block: 'center'})")
            self.picture(f"java-{width}x{height}")
        self.resize(1280, 800)
        # On another page the alert stays, and the log's line of the download ended as failed.
        self.go("home")
        self.wait_for("document.querySelector(arguments[0]) !== null", ALERT)
        self.line_ended_as_failed(details)
        self.dismiss_alert()

    def shown_part(self, part):
        """A part of a text joined to its causes in the player's language: a sentence before its
        cause has dropped its full stop, and so has its translation."""
        catalog = CATALOGS[self.language]
        if part in catalog:
            return catalog[part]
        if part + "." in catalog:
            return re.sub(r"(?<!\.)\.$|[。।]$", "", catalog[part + "."])
        return part

    def sign_in_without_keyring(self):
        self.go("account")
        self.click(".ms-sign-in")
        details = self.alert_details()
        status = self.state()["status"]
        # Each of our texts in the player's language, the keyring's own wording last as it came.
        self.assertEqual(details, ": ".join(self.shown_part(part) for part in status.split(": ")))
        self.assertIsNone(TURKISH_LETTERS.search(details), details)
        self.resize(800, 600)
        self.picture("sign-in-800x600")
        self.resize(1280, 800)
        self.go("profiles")
        self.wait_for("document.querySelector(arguments[0]) !== null", ALERT)
        self.line_ended_as_failed(details)
        self.dismiss_alert()

    def test_1_in_english(self):
        self.java_download_refused()
        self.sign_in_without_keyring()

    def test_2_in_russian(self):
        type(self).language = "ru"
        self.go("settings")
        self.click('[data-category="general"]')
        self.click('[data-language="ru"]')
        self.wait_for("document.documentElement.lang === 'ru'")
        self.java_download_refused()
        self.sign_in_without_keyring()


class RefusedVersionList(JobFailureWalk):
    """A first start whose version list the service refuses."""

    language = "ru"

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": ["--refuse=version-list"]}

    @classmethod
    def prepare(cls):
        write_appearance(cls.data, cls.language)

    def test_the_refresh_ends_as_failed_and_is_told(self):
        details = self.alert_details()
        self.assertIn("403", details)
        self.assertIsNone(TURKISH_LETTERS.search(details), details)
        self.resize(600, 500)
        self.picture("version-list-600x500")
        self.resize(1280, 800)
        self.line_ended_as_failed(details)
        refreshing = self.t("Sürüm listesi yenileniyor…")
        lines = self.session.execute(
            "return [...document.querySelectorAll('.activity-entry')].map(e => [...e.querySelectorAll('span')].map(s => s.textContent))")
        self.assertEqual([line[-1] for line in lines if line[0] == refreshing], [self.t("Başarısız")], lines)
        self.picture("version-list-log")


class OfflineFirstStart(JobFailureWalk):
    """A first start on a machine that reaches no service: before anything is pressed, the strip
    says that the version list could not be downloaded and why, in the player's language; the
    network library's own sentence is only in the details."""

    language = "ru"

    @classmethod
    def harness_arguments(cls):
        return {"offline": True}

    @classmethod
    def prepare(cls):
        write_appearance(cls.data, cls.language)

    def test_the_strip_says_what_failed(self):
        details = self.alert_details()
        address = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json"
        cause = self.t("Sunucu bağlantıyı reddetti ({address})", address=address)
        self.assertEqual(self.headline, self.t("Sürüm listesi indirilemedi, önbellek yok: {error}", error=cause))
        # The library's sentence, in English whatever the language, only in the details.
        self.assertNotRegex(self.headline, "[A-Za-z]{4,} to ")
        self.assertGreater(len(details), len(self.headline))
        for width, height in ((600, 500), (1280, 800)):
            self.resize(width, height)
            self.picture(f"offline-start-{width}x{height}")
        self.assertEqual(self.session.page_errors(), [])


class JavaThatDoesNotRunAndABrokenBackup(JobFailureWalk):
    """A chosen profile whose Java path, set in the settings, names a `java` that exits at once,
    and whose newest settings backup is no zip: in German, at 1280 × 800, 800 × 600 and 600 × 500."""

    language = "de"
    PROFILE = "4d2b8f1e-6a3c-4e5d-9b7a-1c0f2e3d4a5b"
    ACCOUNT = "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b"
    BACKUP = f"1700000000000000000-{PROFILE}.zip"

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="zenvar-dead-java-", ignore_cleanup_errors=True)
        cls.java = os.path.join(cls.folder.name, "java")
        with open(cls.java, "w") as script:
            script.write("#!/bin/sh\nexit 1\n")
        os.chmod(cls.java, 0o755)
        try:
            super().setUpClass()
        except BaseException:
            cls.folder.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", {
            "java_path": cls.java,
            "accounts": [{"id": cls.ACCOUNT, "name": "Steve", "uuid": "5b4f2c9e0d1a4e3f9a8b7c6d5e4f3a21", "kind": "Local"}],
            "selected_account": cls.ACCOUNT,
            "profiles": [{"appearance": {"description": ""}, "kind": "Custom", "id": cls.PROFILE, "name": "Dorf",
                          "version": "1.21.4", "loader": "Vanilla"}],
            "selected_profile": cls.PROFILE})
        backups = os.path.join(cls.data, "backups", cls.PROFILE)
        os.makedirs(backups)
        with open(os.path.join(backups, cls.BACKUP), "w") as broken:
            broken.write("no zip at all")
        write_appearance(cls.data, cls.language)

    def shown_at_every_size(self, name, selector):
        for width, height in ((1280, 800), (800, 600), (600, 500)):
            self.resize(width, height)
            self.session.execute("document.querySelector(arguments[0])?.scrollIntoView({block: 'center'})", selector)
            self.picture(f"{name}-{width}x{height}")

    def lines(self):
        """The activity log's lines: the text each began with, its latest step and how it ended."""
        self.go("activity")
        self.close_toast()
        return self.session.execute(
            "return [...document.querySelectorAll('.activity-entry')].map(e => ["
            "e.querySelector('.activity-text').textContent, e.querySelector('.activity-step')?.textContent ?? null, "
            "e.querySelector('.activity-outcome')?.textContent ?? null])")

    def test_1_a_launch_without_a_java_that_runs_says_so_and_leads_to_the_java_panel(self):
        self.resize(800, 600)
        self.wait_until_started(seconds=90)
        self.go("home")
        self.click("#play")
        self.wait_for("document.querySelector(arguments[0]) !== null", ALERT, seconds=60)
        # The strip says why, in the player's language, in sight at 800 × 600 and at 600 × 500.
        self.assertEqual(self.text_of(f"{ALERT} > span"), self.t("Oyun başlatılmadı: çalışan bir Java gerekiyor."))
        self.assertEqual(self.text_of(".compact-status-java"), self.t("Java yönetimine git"))
        for width, height in ((800, 600), (600, 500)):
            self.resize(width, height)
            box = self.session.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                                       "return [r.top, r.bottom, innerHeight]", ALERT)
            self.assertTrue(0 <= box[0] and box[1] <= box[2], (width, height, box))
            self.picture(f"java-stop-{width}x{height}")
        self.resize(800, 600)
        unusable = self.t("Seçilen Java çalıştırılamıyor. Java yolunu kontrol edin veya ZenvarLauncher ile kurun.")
        self.click(".compact-status-details")
        self.wait_for("document.querySelector('.technical-details') !== null")
        self.assertEqual(self.text_of(".technical-details"), unusable)
        self.click(".modal-close")
        self.wait_for("document.querySelector('.technical-details') === null")
        # The way on: Home's Java panel, brought into view.
        self.go("activity")
        self.click(".compact-status-java")
        self.wait_for("document.documentElement.dataset.page === 'home' && document.getElementById('java-panel') !== null")
        self.wait_for("(() => { const r = document.getElementById('java-panel').getBoundingClientRect();"
                      " return r.top >= 0 && r.top < innerHeight; })()")
        self.assertEqual(self.text_of("#java-panel .java-state"), unusable)
        inset = self.session.execute(
            "const panel = document.getElementById('java-panel').getBoundingClientRect();"
            "const title = document.querySelector('#java-panel h2').getBoundingClientRect();"
            "return [title.left - panel.left, title.top - panel.top]")
        self.assertTrue(min(inset) >= 8, f"the Java panel's words touch its border: {inset}")
        self.shown_at_every_size("java-panel", "#java-panel")
        self.resize(800, 600)
        # The launch's line ends as stopped for want of Java, with the reason; no line is done,
        # and the Java advice is no line of its own.
        preparing = self.t("Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.")
        lines = self.lines()
        launch = [line for line in lines if line[0] == preparing]
        self.assertEqual(launch, [[preparing, unusable, self.t("Java gerekli")]], lines)
        advice = self.t("{error} Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.", error="")
        self.assertFalse([line for line in lines if advice.strip() in line[0]], lines)
        self.assertIsNone(TURKISH_LETTERS.search(str(lines)), lines)
        self.shown_at_every_size("java-stop-log", ".activity-entry:last-child")
        self.go("home")
        self.shown_at_every_size("java-stop-home", ALERT)
        self.resize(800, 600)
        self.dismiss_alert()

    def test_2_a_failed_restore_names_the_backup_in_the_players_language(self):
        self.resize(800, 600)
        self.go("folder")
        gap = self.session.execute(
            "const label = document.querySelector('.storage-overview > .lbl');"
            "const words = [...label.childNodes].find(n => n.nodeType === Node.TEXT_NODE && n.textContent.trim());"
            "const range = document.createRange(); range.selectNodeContents(words);"
            "return range.getBoundingClientRect().left - label.querySelector('svg').getBoundingClientRect().right")
        self.assertGreaterEqual(gap, 4, "the overview's label touches its icon")
        self.click(".restore-profile")
        self.click(".confirm-restore")
        self.wait_for("document.querySelector('.protection-outcome[role=alert]') !== null", seconds=60)
        said = self.text_of(".protection-outcome")
        sentence = self.t("Ayar yedeği {name} geri yüklenemedi", name=self.BACKUP)
        # The launcher's own sentence, naming the backup, before the zip library's words.
        self.assertTrue(said.startswith(sentence + ": "), said)
        self.assertGreater(len(said), len(sentence) + 2, said)
        self.assertIsNone(TURKISH_LETTERS.search(said), said)
        self.assertEqual(self.alert_details(), said)
        self.shown_at_every_size("restore", ".protection-outcome")
        self.resize(800, 600)
        lines = self.lines()
        # One line, ended as failed, says it: the job's step, or its text when the failure began it.
        self.assertEqual([line[1] or line[0] for line in lines if said in line], [said], lines)
        self.assertEqual([line[2] for line in lines if said in line], [self.t("Başarısız")], lines)
        self.shown_at_every_size("restore-log", ".activity-entry:last-child")
        self.resize(800, 600)


if __name__ == "__main__":
    window_test_main()
