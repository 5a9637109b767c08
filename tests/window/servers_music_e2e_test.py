"""The server panel and the music player in the launcher's real window, driven through WebKit's
WebDriver against the offline mirror: the built-in servers listed with the live status of three
game servers on loopback (one answering, one silent, one broken), a vote and a favourite kept
across a restart, the radio's coming-soon text, and the music service signed in through the
system browser with what it plays and its controls. Leaves a picture of each screen in English
and in German."""

import base64
import json
import os
import random
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from game_servers import BUILTIN_LIST, SERVER_KINDS, GameServers, block_picture  # noqa: E402
from harness import OPTIONS, WindowCase, window_test_main  # noqa: E402
from texts import translate  # noqa: E402
from webdriver import WAIT_UNTIL, ChecksPageErrors  # noqa: E402

FIRST, SECOND = "en", "de"


STATUS = {
    "version": {"name": "Loopback 1.21.4", "protocol": 767},
    "players": {"max": 20, "online": 7},
    "description": {"text": "A server of the window test"},
    "favicon": "data:image/png;base64," + base64.b64encode(block_picture()).decode(),
}


def callback_port():
    """A free loopback port for the launcher's music sign-in, below the range the system draws the
    local ports of outgoing connections from (/proc/sys/net/ipv4/ip_local_port_range). The music
    service's own port lies in that range: on a machine running many tests, a loopback connection
    that had drawn it, even one ended within the last minute, refused the sign-in its listener."""
    with open("/proc/sys/net/ipv4/ip_local_port_range", encoding="ascii") as ports:
        lowest = int(ports.read().split()[0])
    for port in random.sample(range(10000, lowest), 200):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            try:
                probe.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise RuntimeError(f"no free loopback port between 10000 and {lowest}")


def home_servers():
    """Three built-in servers of the first language's home countries (USA, Britain)."""
    with open(BUILTIN_LIST, encoding="utf-8") as file:
        servers = json.load(file)["servers"]
    american = [server for server in servers if server["country"] == "us"]
    british = [server for server in servers if server["country"] == "gb"]
    return american[0], american[1], british[0]


class KeyringDaemon:
    """An unlocked login keyring, in a home of its own, on the test's session bus: the launcher
    keeps the music service's sign-in there."""

    def __init__(self, home):
        os.makedirs(home)
        environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"))
        self.log = os.path.join(home, "keyring.log")
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                            stdin=subprocess.PIPE, stdout=log, stderr=log, env=environment)
        self.process.stdin.write(b"window-test-keyring")
        self.process.stdin.close()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.process.poll() is None:
            owned = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
                                   capture_output=True, text=True)
            if "boolean true" in owned.stdout:
                return
            time.sleep(0.05)
        self.stop()
        with open(self.log, encoding="utf-8", errors="replace") as log:
            raise RuntimeError(f"the keyring did not start: {log.read()}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class ServersAndMusic(WindowCase, ChecksPageErrors):
    """One harness for two sessions: a first start in English, then a restart in German."""

    session_at_start = False

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise unittest.SkipTest("needs a session bus of its own: CTest runs it under dbus-run-session")
        cls.live, cls.silent, cls.broken = home_servers()
        cls.folder = tempfile.TemporaryDirectory(prefix="zenvar-music-", ignore_cleanup_errors=True)
        cls.browser_log = os.path.join(cls.folder.name, "opened.txt")
        # xdg-open hands web addresses to $BROWSER on a desktop it does not know.
        os.environ["BROWSER"] = os.path.join(os.path.dirname(os.path.abspath(__file__)), "music_service_browser.py")
        os.environ["ZENVAR_TEST_BROWSER_LOG"] = cls.browser_log
        os.environ["ZENVARLAUNCHER_TEST_SPOTIFY_CALLBACK_PORT"] = str(callback_port())
        cls.game = GameServers(STATUS)
        cls.keyring = None
        try:
            cls.keyring = KeyringDaemon(os.path.join(cls.folder.name, "keyring-home"))
            super().setUpClass()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def harness_arguments(cls):
        return {"server_ports": {cls.live["id"]: cls.game.live.port, cls.silent["id"]: cls.game.silent.port,
                                 cls.broken["id"]: cls.game.broken.port}}

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if cls.keyring:
            cls.keyring.stop()
        cls.game.stop()
        cls.folder.cleanup()

    def start(self):
        type(self).session = self.harness.session()
        self.wait_for("document.getElementById('pg') !== null || document.querySelector('.language-choice') !== null")

    def run_script(self, script, *arguments):
        return self.session.execute(script, *arguments)

    def wait_for(self, expression, *arguments, seconds=20):
        value = self.session.execute_async(WAIT_UNTIL % expression, *arguments, seconds)
        self.assertTrue(value, f"never true: {expression} {arguments}")
        return value

    def click(self, selector):
        self.wait_for("document.querySelector(arguments[0]) && !document.querySelector(arguments[0]).disabled", selector)
        self.run_script("document.querySelector(arguments[0]).click()", selector)

    def text_of(self, selector):
        return self.run_script("return document.querySelector(arguments[0])?.textContent ?? null", selector)

    def row(self, server):
        return f'.server-panel .server-row[data-server="{server["id"]}"]'

    def picture(self, name):
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        self.session.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        with open(os.path.join(OPTIONS.artifacts, f"servers-music-{name}.png"), "wb") as file:
            file.write(self.session.screenshot())

    def shows_the_server_in(self, server, language):
        """The open server's description and kinds in the language, its answer time with the
        language's own unit (Intl's)."""
        self.assertEqual(self.text_of(".sbd-description"), server["description"][language])
        self.assertEqual(self.run_script("return [...document.querySelectorAll('.sbd-tags .tag-chip')].map(e => e.textContent)"),
                         [translate(SERVER_KINDS[tag], language) if tag in SERVER_KINDS else tag for tag in server["tags"]])
        self.wait_for("document.querySelector('.sbd-stats .latency') !== null")
        latency = self.text_of(".sbd-stats .latency")
        self.assertEqual(latency, self.run_script(
            "const n = Number(arguments[0].replace(/\\D/g, ''));"
            "return new Intl.NumberFormat(arguments[1], {style: 'unit', unit: 'millisecond'}).format(n)", latency, language))

    def votes_file(self):
        path = os.path.join(self.data, "server-votes.json")
        if not os.path.exists(path):
            return {}
        with open(path, encoding="utf-8") as file:
            return json.load(file)

    def test_1_the_panel_lists_the_servers_with_their_live_status(self):
        self.start()
        self.click(f'[data-language="{FIRST}"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.querySelector('.server-panel') !== null")
        self.wait_for("document.querySelector(arguments[0])?.textContent.includes('7/20')", self.row(self.live))
        offline = translate("Çevrimdışı", FIRST)
        for server in (self.silent, self.broken):
            self.wait_for("document.querySelector(arguments[0] + ' .player-count')?.textContent === arguments[1]",
                          self.row(server), offline, seconds=30)
            self.assertTrue(self.run_script("return document.querySelector(arguments[0] + ' .server-join').disabled", self.row(server)))
        self.assertTrue(self.run_script("return document.querySelector(arguments[0] + ' img.server-icon')?.src.startsWith('data:image/png')",
                                        self.row(self.live)))
        self.assertEqual(self.text_of(".server-online"), translate("{count} çevrimiçi", FIRST).replace("{count}", "7"))
        # Every built-in server is listed: the whole world shows them all.
        with open(BUILTIN_LIST, encoding="utf-8") as file:
            total = len(json.load(file)["servers"])
        self.click('.server-panel [data-scope="all"]')
        self.wait_for("document.querySelectorAll('.server-panel .server-row').length === arguments[0]", total)
        self.click('.server-panel [data-scope="home"]')
        self.wait_for("document.querySelectorAll('.server-panel .server-row').length < arguments[0]", total)
        self.picture(f"home-{FIRST}")

    def test_2_a_vote_and_a_favourite_are_kept(self):
        self.click(self.row(self.live) + " .server-main")
        self.wait_for("document.querySelector('.server-browser-detail')?.dataset.server === arguments[0]", self.live["id"])
        self.wait_for("document.querySelector('.sbd-motd')?.textContent === 'A server of the window test'")
        self.shows_the_server_in(self.live, FIRST)
        self.click(".sbd-vote")
        self.wait_for("document.querySelector('.sbd-vote').disabled")
        self.click(".sbd-favourite")
        self.wait_for("document.querySelector('.sbd-favourite').getAttribute('aria-pressed') === 'true'")
        # The screen shows a change before the file has it: the file is read once both are written.
        deadline = time.monotonic() + 10
        while (record := self.votes_file().get(self.live["id"], {})).get("favorite") is not True and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual((record["votes"], record["favorite"]), (1, True))
        self.assertGreater(record["last_vote"], 0)
        self.picture(f"browser-{FIRST}")
        self.click(".sb-close")
        self.wait_for("document.querySelector('.server-browser') === null")

    def test_3_the_radio_says_its_tracks_are_coming(self):
        # Closed at the first start, the player opens from the title bar's note under the top bar.
        self.assertEqual(self.run_script("return document.querySelector('.window-music').getAttribute('aria-pressed')"), "false")
        self.assertIsNone(self.run_script("return document.querySelector('.music-player')"))
        self.click(".window-music")
        self.wait_for("document.querySelector('.music-player.docked .mp-empty')?.textContent.includes(arguments[0])",
                      translate("Launcher müzikleri yakında", FIRST))
        self.assertEqual(self.run_script("return document.querySelector('.window-music').getAttribute('aria-pressed')"), "true")
        self.picture(f"radio-{FIRST}")

    def test_4_the_music_service_signs_in_and_shows_what_plays(self):
        self.click('.music-player [data-source="spotify"]')
        self.click(".mp-spotify-login")
        self.wait_for("document.querySelector('.mp-spotify-now') !== null", seconds=30)
        with open(self.browser_log, encoding="utf-8") as file:
            self.assertIn("https://accounts.spotify.com/authorize", file.read())
        now = self.call("spotify_now_playing")[1]
        self.wait_for("document.querySelector('.mp-spotify-now .mp-title')?.textContent === arguments[0]", now["title"])
        self.assertIn(now["device"], self.text_of(".mp-spotify-now"))
        self.assertIn(translate("Bağlantıyı kes", FIRST), self.text_of(".mp-spotify-foot"))
        for label in ("Önceki parça", "Sonraki parça", "Karışık çal", "Spotify'da aç"):
            self.assertIsNotNone(self.run_script("return document.querySelector(`.mp-spotify-now [aria-label=\"${arguments[0]}\"]`)",
                                                 translate(label, FIRST)))
        before = now["title"]
        self.run_script("document.querySelector(`.mp-spotify-now [aria-label=\"${arguments[0]}\"]`).click()", translate("Sonraki parça", FIRST))
        self.wait_for("document.querySelector('.mp-spotify-now .mp-title')?.textContent !== arguments[0]", before)
        self.picture(f"spotify-{FIRST}")

    def test_5_after_a_restart_in_german_the_vote_and_favourite_are_still_there(self):
        self.session.delete()
        path = os.path.join(self.data, "appearance.json")
        with open(path, encoding="utf-8") as file:
            preferences = json.load(file)
        preferences["language"] = SECOND
        with open(path, "w", encoding="utf-8") as file:
            json.dump(preferences, file)
        self.start()
        self.wait_for("document.documentElement.lang === arguments[0] && document.querySelector('.server-panel') !== null", SECOND)
        self.click('.server-panel [data-scope="fav"]')
        self.wait_for("document.querySelectorAll('.server-panel .server-row').length === 1 && "
                      "document.querySelector(arguments[0] + ' .server-fav') !== null", self.row(self.live))
        self.wait_for("document.querySelector(arguments[0])?.textContent.includes('7/20')", self.row(self.live))
        # Folded, the player moves into the title bar.
        self.click('.music-player [aria-label="%s"]' % translate("Müzik çaları küçült", SECOND))
        self.wait_for("document.querySelector('.title-bar .music-player.compact') !== null")
        self.picture(f"home-{SECOND}")
        self.click(self.row(self.live) + " .server-main")
        self.wait_for("document.querySelector('.sbd-vote')?.disabled")
        self.assertIn(translate("Oy verildi", SECOND), self.text_of(".sbd-vote"))
        self.assertEqual(self.text_of(".sbd-favourite"), translate("Favorilerde", SECOND))
        self.shows_the_server_in(self.live, SECOND)
        self.picture(f"browser-{SECOND}")
        self.click(".sb-close")
        self.click('.music-player.compact .mp-compact-disc')
        # The player opens on the source chosen last, still signed in.
        self.wait_for("document.querySelector('.mp-spotify-now .mp-title') !== null", seconds=30)
        self.assertIn(translate("Bağlantıyı kes", SECOND), self.text_of(".mp-spotify-foot"))
        self.picture(f"spotify-{SECOND}")
        self.click('.music-player [data-source="launcher"]')
        self.wait_for("document.querySelector('.music-player .mp-empty')?.textContent.includes(arguments[0])",
                      translate("Launcher müzikleri yakında", SECOND))
        self.picture(f"radio-{SECOND}")


if __name__ == "__main__":
    window_test_main(failfast=True)
