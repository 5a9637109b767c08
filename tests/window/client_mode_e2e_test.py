"""The client-mod interface in the launcher's real window, driven through WebKit's WebDriver
against the offline mirror of the services (serving the client mod's edition), in a fresh data
folder: the switch to the client mode, a local player, the edition installed after the
performance question, the game played with the fake game, the modules, the servers with their
live status and a join, every page in two more languages, and the switch back. Leaves a picture
of every client screen at 1280 × 800 and at the smallest size, in each language."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, window_test_main  # noqa: E402
from texts import translate  # noqa: E402
from walk import Walk  # noqa: E402
from webdriver import KEEP_DRAWING  # noqa: E402

EDITION = "26.3"
PLAYER = "ClientTester"
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
# The built-in servers that the mirror's game servers answer for (one of them never does).
MIRROR_SERVERS = ["hypixel", "cubecraft", "wynncraft", "manacube", "2b2t"]
LIVE_SERVER = "hypixel"
OFFLINE_SERVER = "2b2t"
PAGES = ["home", "servers", "editions", "modules", "account", "activity", "settings"]
# The pictures' sizes of the page: a wide window's, at which the walk goes, and the smallest the
# window may be made.
WIDE = (1280, 800)
SIZES = [WIDE, (600, 500)]

def write_server_cache(data_dir):
    """Keeps the server list to the mirror's game servers, so that no status ping is aimed at
    a name outside the test: the launcher reads a cached list before its built-in one."""
    with open(os.path.join(SOURCE, "src", "community", "builtin_servers.json"), encoding="utf-8") as file:
        builtin = json.load(file)
    builtin["servers"] = [entry for entry in builtin["servers"] if entry["id"] in MIRROR_SERVERS]
    os.makedirs(data_dir, exist_ok=True)
    with open(os.path.join(data_dir, "servers-cache.json"), "w", encoding="utf-8") as file:
        json.dump(builtin, file, ensure_ascii=False)


class ClientMode(Walk):
    """One session walks the client mode, step by step, in order."""

    language = "en"

    @classmethod
    def harness_arguments(cls):
        return {"mirror_arguments": [EDITION]}

    @classmethod
    def prepare(cls):
        write_server_cache(cls.data)

    def go(self, page):
        super().go(page, within=".zc-rail")

    def picture(self, name):
        self.save_picture(os.path.join(OPTIONS.artifacts, f"client-{name}-{type(self).language}.png"))

    def resize(self, size):
        width, height = size
        self.session.set_window_rect(width=width, height=height)
        self.wait_for("innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)
        # A window drawn without compositing applies the new size's media queries only with a frame
        # it draws, which a still page does not: until then it keeps the old size's styles.
        self.session.execute_async(KEEP_DRAWING)
        self.session.execute("window.__zenvarKeepDrawing?.()")

    def pictures_at_every_size(self, name):
        """A picture at each size, named by it; the window is left wide."""
        for size in SIZES:
            self.resize(size)
            self.picture(f"{name}-{size[0]}x{size[1]}")
        self.resize(WIDE)

    def t(self, source, **values):
        return translate(source, type(self).language, **values)

    def test_0_the_page_is_drawn(self):
        self.resize(WIDE)
        self.wait_for("document.getElementById('pg') !== null || document.querySelector('.language-choice') !== null")

    def test_1_switching_to_the_client_mode(self):
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click('[data-language="en"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")
        self.click(".zc-portal-btn")
        # The first switch asks which interface to open at start, once the portal has passed.
        self.wait_for("document.querySelector('.startup-question') !== null", seconds=10)
        self.click('[data-startup="last"]')
        self.wait_for("document.documentElement.dataset.ui === 'zclient' && document.querySelector('.zc-shell #pg') !== null && "
                      "document.querySelector('.startup-question') === null")
        self.wait_for("document.getElementById('zc-play')?.textContent.startsWith(arguments[0])", self.t("HESAP EKLE"))
        self.assertIn(f"ZClient · Minecraft {EDITION}", self.text_of("#zc-play"))
        with open(os.path.join(self.data, "appearance.json"), encoding="utf-8") as file:
            self.assertEqual(json.load(file)["ui_mode"], "zclient")

    def test_2_a_local_player_is_made_on_the_account_page(self):
        self.go("account")
        self.replace_text('input[name="zc-player-name"]', "ab")
        self.click(".zc-local-create")
        self.wait_for("document.getElementById('zc-account-error') !== null")
        self.replace_text('input[name="zc-player-name"]', f"  {PLAYER}  ")
        self.click(".zc-local-create")
        self.wait_for("document.querySelector('.zc-account.sel[data-account=\"' + arguments[0] + '\"]') !== null", PLAYER)
        self.assertEqual(self.text_of(".zc-acct-name"), PLAYER)
        self.picture("account")

    def test_3_the_edition_is_installed_after_the_performance_question(self):
        self.go("editions")
        card = f'.zc-edition[data-edition="{EDITION}"]'
        self.wait_for("document.querySelector(arguments[0]) !== null", card)
        self.picture("editions")
        self.click(f"{card} .zc-edition-install")
        self.wait_for("document.querySelector('.zc-perf') !== null")
        self.assertIn(f"ZClient {EDITION}", self.text_of(".zc-perf"))
        self.pictures_at_every_size("performance-question")
        self.click(".zc-perf-skip")
        self.wait_for("document.querySelector('.zc-launch-overlay[data-kind=\"install\"]') !== null")
        self.picture("installing")
        self.wait_for_status(f"ZClient {EDITION} kuruldu. Oyuna Gir ile hemen başlayabilirsin.", seconds=240)
        self.wait_for("document.querySelector(arguments[0] + ' .zc-edition-install')?.textContent === arguments[1]",
                      card, self.t("Onar / güncelle"), seconds=30)
        self.wait_for("document.querySelector('.zc-launch-overlay') === null", seconds=10)
        versions = self.call("zclient_versions")[1]
        self.assertEqual([(entry["installed"], entry["performance"]) for entry in versions if entry["minecraft"] == EDITION],
                         [(True, "declined")])
        self.assertTrue(os.path.exists(os.path.join(self.data, "zclient", "game", "mods", "ZClient.jar")))
        self.picture("editions-installed")

    def test_4_the_game_is_played_from_the_play_page(self):
        self.go("home")
        self.wait_for("document.getElementById('zc-play')?.textContent.startsWith(arguments[0])", self.t("OYUNA GİR"))
        self.click("#zc-play")
        # Decided already: no question, straight to the launch.
        self.wait_for("document.querySelector('.zc-launch-overlay[data-kind=\"play\"]') !== null")
        self.assertIsNone(self.session.execute("return document.querySelector('.zc-perf')"))
        self.picture("launching")
        self.wait_for_status("Oyun kapandı. Yeniden oynamaya hazır.", seconds=240)
        with open(os.path.join(self.data, "zclient", "game", "zenvarlauncher-game.log"), encoding="utf-8") as file:
            self.assertIn("net.fabricmc.loader.impl.launch.knot.KnotClient", file.read())
        self.wait_for("!document.getElementById('zc-play').disabled && document.querySelector('.zc-launch-overlay') === null",
                      seconds=10)

    def test_5_the_modules_are_filtered(self):
        self.go("modules")
        self.wait_for("document.querySelectorAll('.zc-module').length === 62")
        self.click('.zc-chip[data-cat="pvp"]')
        self.wait_for("document.querySelectorAll('.zc-module').length === 9")
        # The client mod of this build carries none of them: every card says so.
        self.assertEqual(self.session.execute(
            "return [...document.querySelectorAll('.zc-module')].filter(e => e.matches('.absent:not(.ready)')"
            " && e.querySelector('em').textContent === arguments[0]).length", self.t("Bu derlemede yok")), 9)
        self.click('.zc-chip[data-cat="all"]')

    def test_6_a_server_is_joined_through_the_client(self):
        self.go("servers")
        self.wait_for("document.querySelectorAll('.zc-sv-row').length === arguments[0]", len(MIRROR_SERVERS))
        live = f'.zc-sv-row[data-server="{LIVE_SERVER}"]'
        self.wait_for("document.querySelector(arguments[0] + ' .zc-sv-players .zc-dot') !== null", live, seconds=30)
        self.wait_for("document.querySelector(`.zc-sv-row[data-server=\"${arguments[0]}\"] .zc-sv-players.off`) !== null", OFFLINE_SERVER,
                      seconds=30)
        self.click(live)
        self.wait_for("document.querySelector('.zc-sv-card')?.dataset.server === arguments[0]", LIVE_SERVER)
        # The window rests as it does once the game's window takes the focus: the overlay's clock
        # holds still, and the overlay must close all the same when the game has ended.
        self.session.execute("window.dispatchEvent(new Event('blur'))")
        self.wait_for("document.documentElement.dataset.resting === 'true'")
        self.click(".zc-sv-join")
        self.wait_for("document.querySelector('.zc-launch-overlay[data-kind=\"play\"]') !== null")
        self.wait_for_status("Oyun kapandı. Yeniden oynamaya hazır.", seconds=240)
        self.wait_for("document.querySelector('.zc-launch-overlay') === null", seconds=10)
        self.session.execute("window.dispatchEvent(new Event('focus'))")
        # The game was started in the client's folder, told to join the server.
        with open(os.path.join(self.data, "zclient", "game", "arguments.txt"), encoding="utf-8") as file:
            arguments = file.read().split("\n")
        join = next(name for name in ("--quickPlayMultiplayer", "--server") if name in arguments)
        self.assertTrue(arguments[arguments.index(join) + 1].startswith("mc.hypixel.net"), arguments)

    def test_7_every_client_page_in_three_languages(self):
        for language in ["en", "de", "tr"]:
            with self.subTest(language=language):
                if language != type(self).language:
                    self.go("settings")
                    self.click('[data-category="general"]')
                    self.click(f'[data-language="{language}"]')
                    type(self).language = language
                    self.wait_for("document.querySelector('.zc-rail [data-p=\"home\"]')?.title === arguments[0]", self.t("Oyna"))
                for width, height in SIZES:
                    self.resize((width, height))
                    for page in PAGES:
                        self.go(page)
                        self.wait_for("document.querySelector('.zc-title h1')?.textContent !== ''")
                        if page == "servers":
                            self.wait_for("document.querySelector('.zc-sv-card') !== null")
                        if page == "editions":
                            self.wait_for("document.querySelector('.zc-edition') !== null")
                        self.picture(f"{page}-{width}x{height}")
                    self.click(".zc-support-open")
                    self.wait_for("document.querySelector('.zc-support') !== null")
                    self.picture(f"support-{width}x{height}")
                    self.click(".zc-support-close")
                    self.click(".zc-acct-btn")
                    self.wait_for("document.querySelector('.zc-acct-menu') !== null")
                    self.picture(f"account-menu-{width}x{height}")
                    self.click(".zc-acct-btn")
                self.resize(WIDE)

    def test_8_switching_back_to_the_launcher(self):
        self.go("home")
        self.click(".zc-exit")
        self.wait_for("document.documentElement.dataset.ui === 'launcher' && document.getElementById('nav') !== null", seconds=10)
        self.wait_for("document.querySelector('.ui-portal') === null", seconds=10)
        self.assertIsNone(self.session.execute("return document.querySelector('.zc-shell')"))
        self.picture("back-in-the-launcher")
        with open(os.path.join(self.data, "appearance.json"), encoding="utf-8") as file:
            self.assertEqual(json.load(file)["ui_mode"], "launcher")


if __name__ == "__main__":
    window_test_main(failfast=True)
