"""What a new player reads must be true, in the launcher's real window, driven through WebKit's
WebDriver against the offline mirror of the services, in a fresh data folder with one Fabric
profile: the Modules page says that this build's client mod has none of them; the Game files box
offers no restore without a backup and says how a backup went; the activity log keeps one line per
job with its time and outcome; Discover names its categories and sides in the player's language,
shows an installed resource pack in a pack's words, and shows a refused CurseForge key as a key
problem; a copied server address is said above the dialog's backdrop; a first start is greeted as
one; the Java line names the program's full path; sizes, answer times, the servers' descriptions
and kinds are in the player's language; and the texts on the way address the player in one form.
Leaves a picture of every step, in the language it is given."""

import json
import os
import re
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(__file__))
from game_servers import BUILTIN_LIST, SERVER_KINDS, GameServers  # noqa: E402
from harness import OPTIONS, fabric_profile_settings, window_test_arguments, write_record  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402

PROFILE = "Orman Evi"
PROFILE_ID = str(uuid.UUID("6a2e1f0d-3c4b-4d5e-8f90-1a2b3c4d5e6f"))
WRONG_KEY = "not-the-mirrors-curseforge-key-1234"
# Every listed server answers the status ping from one game server on loopback.
STATUS = {"version": {"name": "Loopback 1.20.1", "protocol": 763}, "players": {"max": 20, "online": 7},
          "description": {"text": "A server of the window test"}}
# The units of sizes and times as the player's language writes them (Intl's words).
UNITS = {"en": {"size": r"bytes?|kB|MB|GB|TB", "time": r"ms"},
         "ru": {"size": r"байт(а|ов)?|кБ|МБ|ГБ|ТБ", "time": r"мс"}}

# The familiar form's words in Russian, whose texts address the player as "вы".
RUSSIAN_FAMILIAR = re.compile(
    r"(?<![\w])(ты|тебя|тебе|тобой|твой|твоя|твоё|твои|твоих|твоего|твоей|твоим|твою|выбери|нажми|открой|установи|создай|"
    r"добавь|проверь|попробуй|подожди|введи|войди|вставь|используй)(?![\w])|\w(ешь|ишь)(?![\w])",
    re.IGNORECASE)


class TruthfulTexts(Walk):
    """One session walks the screens step by step, in order."""

    @classmethod
    def setUpClass(cls):
        with open(BUILTIN_LIST, encoding="utf-8") as file:
            cls.servers = {server["id"]: server for server in json.load(file)["servers"]}
        cls.game = GameServers(STATUS)
        cls.seen = []
        try:
            super().setUpClass()
        except BaseException:
            cls.game.stop()
            raise

    @classmethod
    def harness_arguments(cls):
        return {"server_ports": {id: cls.game.live.port for id in cls.servers}}

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", fabric_profile_settings(PROFILE_ID, PROFILE))

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.game.stop()

    def t(self, source, **values):
        return translate(source, OPTIONS.language, **values)

    def picture(self, name):
        # What the picture shows is also kept for the check of the form of address.
        type(self).seen.append((name, self.session.execute("return document.body.innerText")))
        self.session.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        self.save_picture(os.path.join(OPTIONS.artifacts, f"truthful-{OPTIONS.language}-{name}.png"))

    def texts_of(self, selector):
        return self.session.execute("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)", selector)

    def number_with_unit(self, text, kind):
        """Asserts that the text is a number followed by a unit of the language's own words."""
        units = UNITS.get(OPTIONS.language)
        if units is not None:
            self.assertRegex(text, rf"^[\d\s\u00a0\u202f.,]+\s?({units[kind]})$")

    def profile_folder(self):
        for folder, subfolders, _ in os.walk(self.data):
            if PROFILE_ID in subfolders:
                return os.path.join(folder, PROFILE_ID)
        self.fail(f"no folder of the profile {PROFILE_ID}")

    def test_0_the_page_is_drawn_in_its_language(self):
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click(f'[data-language="{OPTIONS.language}"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")
        # Nothing is installed yet: the home page greets a first start, not a return.
        self.wait_for("document.querySelector('.hero-line')?.textContent === arguments[0]", self.t("İlk maceran burada başlıyor."))
        self.picture("0-first-start")

    def test_1_the_modules_page_says_this_build_has_none(self):
        self.click(".zc-portal-btn")
        self.wait_for("document.querySelector('.startup-question') !== null", seconds=10)
        self.click('[data-startup="last"]')
        self.wait_for("document.documentElement.dataset.ui === 'zclient' && document.querySelector('.zc-shell #pg') !== null && "
                      "document.querySelector('.startup-question') === null")
        self.click('.zc-rail [data-p="modules"]')
        self.wait_for("document.querySelectorAll('.zc-module').length === 62")
        self.assertEqual(self.text_of(".zc-modules-absent h2"), self.t("Bu derlemede oyun içi modül yok"))
        self.assertEqual(self.text_of(".zc-modules-absent p"), self.t(
            "Bu derlemedeki ZClient yalnızca launcher ile bağlantı kuran küçük bir sürümdür: aşağıdaki modüllerin hiçbiri onda "
            "yoktur ve oyunda ZClient menüsü açılmaz."))
        marks = self.texts_of(".zc-module.absent em")
        self.assertEqual((len(marks), set(marks)), (62, {self.t("Bu derlemede yok")}))
        self.assertEqual(self.texts_of(".zc-module.ready"), [])
        self.assertNotIn("Shift", self.text_of(".zc-modules"))
        self.picture("1-modules")
        self.click('.zc-rail [data-p="home"]')
        self.click(".zc-exit")
        self.wait_for("document.documentElement.dataset.ui === 'launcher' && document.getElementById('nav') !== null", seconds=10)
        self.wait_for("document.querySelector('.ui-portal') === null", seconds=10)

    def test_2_no_restore_is_offered_without_a_backup(self):
        self.go("folder")
        self.wait_for("document.querySelector('.restore-none') !== null")
        self.assertEqual(self.text_of(".restore-none"), self.t("Bu profilin henüz ayar yedeği yok; geri yüklenecek bir şey yok."))
        # The folder's size in the language's units.
        self.wait_for("document.querySelector('.storage-total') !== null")
        before, after = self.t("ZenvarLauncher klasöründe {size} kullanılıyor").split("{size}")
        total = self.text_of(".storage-total")
        self.assertTrue(total.startswith(before) and total.endswith(after), total)
        self.number_with_unit(total[len(before):len(total) - len(after)], "size")
        self.assertTrue(self.session.execute("return document.querySelector('.restore-profile').disabled"))
        self.picture("2-no-backup")
        # Asked all the same, the core refuses at once: no job starts, so no job label shows.
        succeeded, reply = self.call("restore_profile", {"confirmed": True})
        self.assertEqual((succeeded, reply), (False, "Bu profil için ayar yedeği yok."))
        self.assertFalse(self.state()["busy"])
        self.assertIsNone(self.session.execute("return document.querySelector('.compact-status-install')"))

    def test_3_a_backup_is_said_in_the_box_and_kept_as_one_line(self):
        with open(os.path.join(self.profile_folder(), "options.txt"), "w", encoding="utf-8") as file:
            file.write("renderDistance:8\n")
        self.click(".backup-profile")
        self.wait_for_status("Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.")
        self.wait_for("document.querySelector('.protection-outcome[role=status]')?.textContent === arguments[0]",
                      self.t("Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır."))
        # The disk report read again counts the backup: the restore is offered now.
        self.wait_for("document.querySelector('.restore-none') === null && !document.querySelector('.restore-profile').disabled")
        self.picture("3-backed-up")
        self.go("activity")
        self.wait_for("document.querySelector('.activity-entry[data-outcome=\"done\"]') !== null")
        lines = self.session.execute(
            "return [...document.querySelectorAll('.activity-entry')].map(e => ({"
            " time: e.querySelector('.activity-time')?.textContent ?? '',"
            " text: e.querySelector('.activity-text').textContent,"
            " step: e.querySelector('.activity-step')?.textContent ?? null,"
            " outcome: e.querySelector('.activity-outcome')?.textContent ?? null }))")
        for line in lines:
            self.assertRegex(line["time"], r"\d{1,2}[:.]\d\d[:.]\d\d", line)
        # The job says nothing before its end: its line is that text, or that text is its last step.
        said = self.t("Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.")
        backup = [line for line in lines if said in (line["text"], line["step"])]
        self.assertEqual(len(backup), 1, lines)
        self.assertEqual(backup[0]["outcome"], self.t("Tamamlandı"))
        self.picture("4-activity")

    def test_4_discover_speaks_the_players_language(self):
        self.go("mods")
        self.wait_for("document.querySelectorAll('.mod-category-checks .mod-check').length > 0")
        self.assertEqual(self.texts_of('input[name="mod-environment"] + span'), [self.t("Tümü"), self.t("İstemci"), self.t("Sunucu")])
        categories = self.texts_of(".mod-category-checks .mod-check span:first-of-type")
        self.assertIn(self.t("Optimizasyon"), categories)
        self.assertIn(self.t("Dünya oluşumu"), categories)
        for slug in ["optimization", "worldgen", "technology"]:
            self.assertNotIn(slug, categories)
        self.picture("5-discover")

    def test_5_an_installed_resource_pack_shows_so_in_its_own_words(self):
        self.session.execute("[...document.querySelectorAll('.mod-view-tabs button')].find(b => b.textContent === arguments[0]).click()",
                             self.t("Kaynak paketleri"))
        self.wait_for("document.querySelector('.mod-card[data-project=\"MossTns1\"] .mod-install') !== null")
        self.click('.mod-card[data-project="MossTns1"] .mod-install')
        self.wait_for("[...document.querySelectorAll('.content-install-dialog .ui-select-label')].some(e => e.textContent.startsWith('1.0'))")
        self.session.execute("document.querySelector('.content-install-dialog .btn.primary').click()")
        self.wait_for("document.querySelector('.content-install-dialog') === null", seconds=60)
        self.wait_for("document.querySelector('.mod-detail .mod-installed') !== null", seconds=30)
        self.assertEqual(self.text_of(".mod-detail .mod-installed"), self.t("Kurulu ✓"))
        self.assertEqual(self.text_of(".mod-detail .mod-back"), self.t("← Kaynak paketlerine dön"))
        self.assertEqual(self.text_of(".mod-detail .mod-install-folder"), f"{self.t('Kaynak paketleri şuraya kurulacak:')} {PROFILE}")
        self.picture("6-resource-pack-installed")
        self.click(".mod-detail .mod-back")

    def test_6_a_refused_curseforge_key_is_a_key_problem(self):
        self.go("settings")
        self.click('[data-category="advanced"]')
        self.replace_text(".curseforge-key input[type=password]", WRONG_KEY)
        self.click(".curseforge-key button[type=submit]")
        self.wait_for("document.querySelector('.curseforge-key [role=alert]') !== null", seconds=30)
        self.go("mods")
        self.session.execute("[...document.querySelectorAll('.mod-sources button')].find(b => b.textContent.includes('CurseForge')).click()")
        self.wait_for("document.querySelector('.cf-key-refused') !== null", seconds=30)
        self.assertEqual(self.text_of(".cf-key-refused h3"), self.t("CurseForge anahtarı kabul edilmedi"))
        self.assertIn(self.t("CurseForge API anahtarı geçersiz veya yetkisiz."), self.text_of(".cf-key-refused [role=alert]"))
        self.assertNotIn(self.t("CurseForge bu sürümde kullanılamıyor"), self.text_of(".cf-page"))
        self.picture("7-curseforge-key-refused")
        self.click(".cf-key-settings")
        self.wait_for("document.documentElement.dataset.page === 'settings'")

    def test_7_a_copied_address_is_said_above_the_dialog(self):
        self.go("home")
        self.click(".server-browse")
        self.wait_for("document.querySelector('.server-browser .sbd-copy') !== null")
        # The server's description and kinds in the player's language, its answer time in the
        # language's unit.
        server = self.servers[self.session.execute("return document.querySelector('.server-browser-detail').dataset.server")]
        self.assertEqual(self.text_of(".sbd-description"), server["description"][OPTIONS.language])
        self.assertEqual(self.texts_of(".sbd-tags .tag-chip"),
                         [self.t(SERVER_KINDS[tag]) if tag in SERVER_KINDS else tag for tag in server["tags"]])
        self.wait_for("document.querySelector('.sbd-stats .latency') !== null")
        self.number_with_unit(self.text_of(".sbd-stats .latency"), "time")
        self.click(".sbd-copy")
        copied, refused = (self.t(source, address="@").split("@")[0] for source in
                           ("Adres kopyalandı: {address}", "Adres panoya kopyalanamadı. Elle kopyala: {address}"))
        self.wait_for("(t => t.startsWith(arguments[0]) || t.startsWith(arguments[1]))"
                      "(document.querySelector('#toast.show .toast-text')?.textContent ?? '')", copied, refused)
        # The toast lies in the top layer, above the dialog and its backdrop: the point at its
        # middle belongs to it.
        self.assertTrue(self.session.execute(
            "const toast = document.getElementById('toast'); const box = toast.getBoundingClientRect();"
            "return toast.matches(':popover-open') && toast.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2))"))
        self.picture("8-copied-above-the-dialog")
        self.click(".sb-close")
        self.wait_for("document.querySelector('.server-browser') === null")

    def test_7b_the_java_line_names_the_programs_full_path(self):
        # The mirror's version needs Java 17, which the machine has: its check says where it is.
        # Choosing the version changes the selection, so this step comes after the others.
        version = self.state()["versions"][0]["id"]
        for command, args in (("select_version", {"versionId": version}), ("check_java", {})):
            succeeded, reply = self.call(command, args)
            self.assertIs(succeeded, True, reply)
        ready = self.t("Java {major} hazır: {path}. Oyuna Gir ile devam edebilirsiniz.", major="17", path="\0")
        before, after = ready.split("\0")
        self.go("activity")
        self.wait_for("[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')]"
                      ".some(e => e.textContent.startsWith(arguments[0]))", before)
        texts = self.texts_of(".activity-entry :is(.activity-text, .activity-step)")
        java = [text[len(before):len(text) - len(after)] for text in texts if text.startswith(before) and text.endswith(after)]
        # Choosing the version starts the page's own check as well: each of its lines is read.
        self.assertTrue(java, texts)
        for path in java:
            self.assertTrue(os.path.isabs(path) and os.access(path, os.X_OK), java)
        self.picture("9-java-line")

    def test_8_the_player_is_addressed_in_one_form(self):
        familiar = [(name, match.group(0)) for name, text in type(self).seen for match in RUSSIAN_FAMILIAR.finditer(text)]
        self.assertEqual(familiar, [])


if __name__ == "__main__":
    _, argv = window_test_arguments(("--language", {"default": "en"}))
    # The form of address is read on Russian pages only, whose two forms a pattern tells apart
    # (every language's catalog is checked by the interface's own tests).
    if OPTIONS.language != "ru":
        del TruthfulTexts.test_8_the_player_is_addressed_in_one_form
    unittest.main(argv=argv, verbosity=2, failfast=True)
