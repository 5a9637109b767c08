"""The everyday road of a new player in the launcher's real window, driven through WebKit's
WebDriver against the offline mirror of the services, in a fresh data folder: the first start's
language, a local account, a version installed from the versions screen, a profile made with the
wizard, a game played to its end, settings changed and kept, a backup made and restored, and the
disk usage of the game files page. Leaves a picture of every screen it passes."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, window_test_main  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402

LANGUAGE = "en"
PLAYER = "RoadTester"
PROFILE = "Road Trip"
VERSION = "1.21.4"


class Road(Walk):
    """One session walks the whole road, step by step, in order."""

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"screen-{name}.png"))

    def t(self, source, **values):
        return translate(source, LANGUAGE, **values)

    def test_0_the_page_is_drawn(self):
        self.wait_for("document.getElementById('pg') !== null || document.querySelector('.language-choice') !== null")

    def test_1_first_start_chooses_a_language(self):
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click(f'[data-language="{LANGUAGE}"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")
        # Once the start-up's requests are over, the launch button asks for an account.
        self.wait_for("document.getElementById('pl')?.textContent === arguments[0]", self.t("HESAP EKLE"))
        self.picture("home-first-start")

    def test_2_a_local_account_is_added(self):
        self.go("account")
        self.type_into('input[name="player-name"]', "ab")
        self.click(".local-account button[type=submit]")
        self.wait_for("document.getElementById('account-error') !== null")
        self.session.execute("const input = document.querySelector('input[name=\"player-name\"]');"
                             "input.value = ''; input.dispatchEvent(new Event('input', {bubbles: true}))")
        self.type_into('input[name="player-name"]', f"  {PLAYER}  ")
        self.click(".local-account button[type=submit]")
        self.wait_for("document.querySelector('.pf.sel[data-account=\"' + arguments[0] + '\"]') !== null", PLAYER)
        self.assertEqual(self.session.execute("return document.querySelector('input[name=\"player-name\"]').value"), "")
        self.picture("accounts")

    def test_3_a_version_is_installed_from_the_versions_screen(self):
        self.go("versions")
        family = VERSION.rsplit(".", 1)[0]
        self.click(f'.v-card[data-family="{family}"]')
        self.wait_for("document.querySelector('#version-patch .ui-select-label')?.textContent === arguments[0]", VERSION)
        self.click("#version-install")
        self.wait_for("document.querySelector('.v-install-status') !== null")
        self.picture("versions-installing")
        self.wait_for("document.getElementById('version-install')?.textContent === arguments[0]", self.t("Kuruldu ✓"), seconds=240)
        installed = self.call("list_installed_versions")[1]
        self.assertIn(VERSION, [entry["mc"] for entry in installed])
        self.picture("versions")

    def test_4_a_profile_is_made_with_the_wizard(self):
        self.click(".sidebar-create")
        self.click('.wizard-option[data-option="scratch"]')
        self.click(".wizard-next")
        self.wait_for("document.querySelector('.wizard-form [role=alert]') !== null")
        self.type_into('input[name="profile-name"]', PROFILE)
        self.click(".wizard-next")
        self.wait_for("document.querySelector('#wizard-version .ui-select-label')?.textContent.startsWith(arguments[0])", VERSION)
        self.click(".wizard-next")
        self.wait_for("document.querySelector('.wizard-summary') !== null")
        self.picture("profile-wizard")
        self.click(".wizard-next")
        self.wait_for("document.querySelector('.profile-wizard') === null && "
                      "document.querySelector('.profile-card[data-profile=\"' + arguments[0] + '\"]') !== null", PROFILE, seconds=30)
        self.assertEqual(self.session.execute("return document.documentElement.dataset.page"), "profiles")
        # The new profile's Java check keeps the core busy; on a loaded machine it takes a while.
        self.wait_for("!document.querySelector('.profile-card .profile-play').disabled", seconds=180)
        self.picture("profiles")

    def test_5_the_game_is_played_and_its_end_shown(self):
        self.click(f'.profile-card[data-profile="{PROFILE}"] .profile-play')
        self.wait_for("document.documentElement.dataset.page === 'home'", seconds=30)
        self.picture("home-launching")
        ended = self.t("Oyun kapandı. Yeniden oynamaya hazır.")
        self.wait_for_status("Oyun kapandı. Yeniden oynamaya hazır.", seconds=240)
        self.assertFalse(self.state()["running"])
        self.wait_for("document.getElementById('pl')?.textContent === arguments[0] && !document.getElementById('play').disabled",
                      self.t("OYUNA GİR"))
        self.picture("home-after-game")
        self.go("activity")
        self.wait_for("[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')].some(e => e.textContent === arguments[0])", ended)
        self.picture("activity")

    def test_6_settings_change_and_persist(self):
        self.go("settings")
        self.picture("settings")
        self.session.execute("const range = document.querySelector('.setting-range');"
                             "range.value = '6144'; range.dispatchEvent(new Event('input', {bubbles: true}))")
        settings_file = os.path.join(self.data, "settings.json")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(settings_file):
                with open(settings_file, encoding="utf-8") as file:
                    if json.load(file).get("memory_mb") == 6144:
                        break
            time.sleep(0.05)
        with open(settings_file, encoding="utf-8") as file:
            self.assertEqual(json.load(file)["memory_mb"], 6144)
        self.wait_for("document.querySelector('.setting-chip')?.textContent.startsWith('6 GB')")
        self.click('[data-category="advanced"]')
        self.wait_for("document.querySelector('[data-setting=\"curseforge\"]') !== null")
        self.picture("settings-advanced")

    def profile_folder(self, profile_id):
        for folder, subfolders, _ in os.walk(self.data):
            if profile_id in subfolders:
                return os.path.join(folder, profile_id)
        self.fail(f"no folder of the profile {profile_id}")

    def test_7_a_backup_is_made_and_restored(self):
        state = self.state()
        profile = next(entry for entry in state["profiles"] if entry["name"] == PROFILE)
        self.assertEqual(state["selected_profile"], profile["id"])
        options = os.path.join(self.profile_folder(profile["id"]), "options.txt")
        with open(options, "w", encoding="utf-8") as file:
            file.write("renderDistance:8\n")
        self.go("folder")
        self.click(".backup-profile")
        self.wait_for_status("Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.")
        with open(options, "w", encoding="utf-8") as file:
            file.write("renderDistance:20\n")
        self.click(".restore-profile")
        self.wait_for("document.querySelector('.restore-confirm') !== null")
        self.picture("folder-restore-question")
        self.click(".confirm-restore")
        self.wait_for("document.querySelector('.restore-confirm') === null")
        self.wait_for_status("Profilin son ayar yedeği geri yüklendi. Geri yükleme öncesindeki ayarlar da yedeklendi.")
        with open(options, encoding="utf-8") as file:
            self.assertEqual(file.read(), "renderDistance:8\n")

    def test_8_the_game_files_page_shows_the_disk_usage(self):
        self.click(".storage-refresh")
        heading = self.t("ZenvarLauncher klasöründe {size} kullanılıyor", size="@")
        before, after = heading.split("@")
        self.wait_for("(t => t.startsWith(arguments[0]) && t.endsWith(arguments[1]))(document.querySelector('.storage-total').textContent)",
                      before, after, seconds=30)
        self.assertTrue(self.session.execute("return document.querySelectorAll('.storage-bar > span').length > 0"))
        self.assertTrue(self.session.execute(
            "return [...document.querySelectorAll('.storage-profile')].some(e => e.textContent.includes(arguments[0]))", PROFILE))
        self.picture("folder")


if __name__ == "__main__":
    window_test_main(failfast=True)
