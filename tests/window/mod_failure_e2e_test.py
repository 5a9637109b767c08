"""A mod install whose files the platform's server refuses (the mirror answers every mod file with
500), driven through Discover's install wizard in German at 800 × 600 and 600 × 500: the job ends
in one line of the activity log, marked as failed; the wizard's last step says the install could
not be finished, with nothing left of the running job ("Preparing…" or its progress) under that
heading, and its own Details open over the wizard with the server's answer. Then, with the mirror
held still, a release's download running: the strip names that release and stays in sight. No
Turkish letter is on the screen at any of these. Leaves a picture of each (and of the Versions
page's loader choice), at both sizes."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import fabric_profile_settings, window_test_main, write_appearance, write_record  # noqa: E402
from job_failures_e2e_test import ALERT, TURKISH_LETTERS, JobFailureWalk  # noqa: E402

PROFILE_ID = "7c1e5a2b-3d4f-4a6b-8c9d-0e1f2a3b4c5d"
PROFILE = "Dorf"
PROJECT = "LntrnLb1"  # Lantern Lib: one file for 1.20.1 on Fabric, no dependency
FILE = "lantern-lib-1.0.0.jar"
RELEASE = "1.21.4"  # the mirror's one release
WIZARD = ".mod-wizard"
DETAILS = "dialog:has(.technical-details)"

# The enabled button inside the elements of the selector whose text is the given one.
FIND_BUTTON = ("[...document.querySelectorAll(arguments[0] + ' button')]"
               ".find(b => b.textContent.trim() === arguments[1] && !b.disabled)")

# The activity log's lines: the text each began with, its latest step and how it ended.
LOG_LINES = ("return [...document.querySelectorAll('.activity-entry')].map(e => ["
             "e.querySelector('.activity-text').textContent, e.querySelector('.activity-step')?.textContent ?? null, "
             "e.querySelector('.activity-outcome')?.textContent ?? null])")

SIZES = ((800, 600), (600, 500))


class RefusedModFiles(JobFailureWalk):
    """A Fabric profile on the mods' game version, and a mirror whose file servers answer 500."""

    language = "de"

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": ["--refuse=mod-files"]}

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", fabric_profile_settings(PROFILE_ID, PROFILE))
        write_appearance(cls.data, cls.language)

    def picture(self, name):
        # Nothing Turkish on any screen that is kept.
        shown = self.session.execute("return document.body.innerText")
        self.assertIsNone(TURKISH_LETTERS.search(shown), shown)
        super().picture(name)

    def press(self, within, source=None, text=None):
        """Clicks the enabled button with the text (or the translated source) inside the element."""
        shown = text if text is not None else self.t(source)
        self.wait_for(f"{FIND_BUTTON} !== undefined", within, shown)
        self.session.execute(f"{FIND_BUTTON}.click()", within, shown)

    def log_lines(self):
        self.go("activity")
        return self.session.execute(LOG_LINES)

    def mods_folder_files(self):
        for folder, _, files in os.walk(self.data):
            if os.path.basename(folder) == "mods" and PROFILE_ID in folder:
                return sorted(files)
        return []

    def test_a_refused_mod_file_ends_the_wizard_and_its_one_log_line_as_failed(self):
        self.resize(800, 600)
        # The log once the start's own work (the version list) has ended.
        self.wait_until_idle()
        before = self.log_lines()
        self.go("mods")
        self.wait_for("document.querySelector(arguments[0]) !== null", f'.mod-card[data-project="{PROJECT}"]')
        self.press(f'.mod-card[data-project="{PROJECT}"]', "Kur")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"0\"]') !== null")
        self.press(WIZARD, text=f"{PROFILE} · 1.20.1 · Fabric")
        self.press(WIZARD, "Sürüm seç →")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"1\"] .ui-select-label')?.textContent.startsWith('1.0.0')")
        self.press(WIZARD, "Bağımlılıkları incele →")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"2\"]') !== null")
        self.assertEqual(self.session.execute("return [...document.querySelectorAll('.mod-plan li')].map(e => e.textContent)"),
                         [f"{FILE} · {self.t('Seçtiğin mod')}"])
        self.press(WIZARD, "Onaya geç →")
        self.click('.mod-wizard [data-step="3"] input[type=checkbox]')
        self.press(WIZARD, "Onayla ve kur")

        # The job ends, and the wizard, still open on its last step, says so.
        failed = self.t("Kurulum tamamlanamadı")
        self.wait_for("document.querySelector('.mod-wizard [data-step=\"4\"] h3')?.textContent === arguments[0]",
                      failed, seconds=60)
        self.wait_for("document.querySelector('.mod-wizard .mod-warning[role=alert]') !== null")
        step = self.session.execute(
            "const s = document.querySelector('.mod-wizard [data-step=\"4\"]');"
            "return {text: s.textContent, progress: s.querySelectorAll('progress, .mod-progress-file').length}")
        # Under the failure's heading nothing of the running job is left: no progress, no file, no
        # "Preparing…".
        self.assertEqual(step, {"text": failed, "progress": 0})
        self.assertNotIn(self.t("Hazırlanıyor…"), self.text_of(WIZARD))
        self.assertNotIn(self.t("Mod kuruluyor…"), self.text_of(WIZARD))
        warning = self.text_of(".mod-wizard .mod-warning")
        self.assertIn("500", warning)
        self.assertEqual(self.mods_folder_files(), [])
        for width, height in SIZES:
            self.resize(width, height)
            self.session.execute("document.querySelector('.mod-wizard .mod-warning').scrollIntoView({block: 'center'})")
            self.picture(f"mod-wizard-{width}x{height}")

        # The wizard's own Details, over the wizard, with the cause.
        for width, height in SIZES:
            self.resize(width, height)
            self.click(".mod-wizard .mod-failure-details")
            self.wait_for("document.querySelector('.technical-details') !== null")
            details = self.text_of(".technical-details")
            self.assertIn("500", details)
            self.assertIn(details, warning)
            on_top = self.session.execute(
                "const d = document.querySelector('.technical-details'), r = d.getBoundingClientRect();"
                "const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 10));"
                "return hit !== null && d.closest('dialog').contains(hit) && !hit.closest('.mod-wizard')")
            self.assertTrue(on_top, "the details are not shown over the wizard")
            self.picture(f"mod-details-{width}x{height}")
            self.click(f"{DETAILS} .modal-close")
            self.wait_for("document.querySelector('.technical-details') === null")
        self.assertIsNotNone(self.session.execute("return document.querySelector(arguments[0])", WIZARD))

        # One line more in the log, the install's, marked as failed with the cause.
        self.click(".mod-wizard .modal-close")
        self.wait_for("document.querySelector(arguments[0]) === null", WIZARD)
        self.resize(800, 600)
        after = self.log_lines()
        # The mod job's one line, and no other line telling its failure (other work of the core may
        # have logged lines of its own meanwhile).
        started = self.t("Mod işlemi başlatıldı…")
        self.assertEqual([line for line in before if line[0] == started], [], before)
        self.assertEqual([line for line in after if line[0] == started], [[started, details, self.t("Başarısız")]], after)
        self.assertEqual(len([line for line in after if details in (line[1] or line[0])]), 1, after)
        self.assertIsNone(TURKISH_LETTERS.search(str(after)), after)
        # The toast that told the failure lies over the log's lower lines: closed, for the pictures.
        self.close_toast()
        for width, height in SIZES:
            self.resize(width, height)
            self.session.execute("[...document.querySelectorAll('.activity-entry')]"
                                 ".find(e => e.textContent.includes(arguments[0]))?.scrollIntoView({block: 'center'})", details)
            self.picture(f"mod-log-{width}x{height}")
        self.resize(800, 600)
        if self.session.execute("return document.querySelector(arguments[0]) !== null", ALERT):
            self.dismiss_alert()

    def test_b_the_strip_tells_a_running_download_in_small_windows(self):
        # The mirror held still: the release's install waits on its first download, busy, for as
        # long as the pictures take (well within the client's connect time limit).
        self.wait_until_idle()
        self.go("versions")
        self.click('[data-loader="Vanilla"]')
        self.wait_for("document.querySelector('#version-patch')?.textContent.includes(arguments[0])", RELEASE)
        # The loader choice with its marks, for the walk of the small windows.
        for width, height in SIZES:
            self.resize(width, height)
            self.session.execute("document.querySelector('[data-loader=\"Vanilla\"]').scrollIntoView({block: 'center'})")
            self.picture(f"loader-choice-{width}x{height}")
        self.resize(800, 600)
        mirror = self.harness.mirror.process.pid
        os.kill(mirror, signal.SIGSTOP)
        try:
            self.click("#version-install")
            self.wait_for("document.querySelector('.compact-status-install') !== null")
            self.go("home")
            # The release being installed, not the chosen profile's game.
            self.assertEqual(self.text_of(".compact-status-text"), f"Vanilla {RELEASE} · {self.t('Hazırlanıyor / kuruluyor')}")
            self.assertEqual(self.text_of(".compact-status-cancel"), self.t("İptal"))
            for width, height in SIZES:
                self.resize(width, height)
                box = self.session.execute(
                    "const r = document.querySelector('.compact-status-install').getBoundingClientRect();"
                    "const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);"
                    "return [r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth,"
                    " hit !== null && hit.closest('.compact-status-install') !== null]")
                self.assertEqual(box, [True, True], f"the strip at {width}x{height}")
                self.picture(f"download-strip-{width}x{height}")
        finally:
            os.kill(mirror, signal.SIGCONT)
        self.resize(800, 600)
        self.wait_until_idle(seconds=240)
        self.wait_for("document.querySelector('.compact-status-install') === null")


if __name__ == "__main__":
    window_test_main()
