"""The launcher's window with the desktop's keyring in each state that keeps it from serving: no
session bus, a bus on which nobody serves the Secret Service, and a locked keyring. The commands
that reach the keyring answer with its state's own text, the Microsoft sign-in ends at once,
before any browser, and the player reads why in the interface's language, the keyring's own
English wording only as the last cause. Without a bus, none is ever started (GLib would try
dbus-launch along PATH, for every call). How long the page stalls meanwhile is measured by
bench/window_stall_bench.py."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, window_test_main, write_appearance, write_record  # noqa: E402
from keyring import PrivateKeyring  # noqa: E402
from texts import CATALOGS, joined, translate  # noqa: E402
from webdriver import ANSWER_OF, CALL, WAIT_UNTIL, ChecksPageErrors  # noqa: E402


# Each keyring state as the sentences of its text, a message before its causes.
UNAVAILABLE = ("Masaüstünün anahtarlığı (Secret Service) kullanılamıyor. Oturumlar ve anahtarlar yalnızca orada saklanır; "
               "anahtarlığı çalışan bir masaüstü oturumunda yeniden deneyin.")
LOCKED = ("Masaüstünün anahtarlığı kilitli. Masaüstüne giriş yaparak ya da anahtarlık aracından kilidini açın, sonra "
          "yeniden deneyin.",)
NO_BUS = (UNAVAILABLE, "Oturum veri yolu (D-Bus) bulunamadı.")
# Our sentences first, the bus's own English wording only as the last cause.
NO_SERVICE = (UNAVAILABLE, "Oturum veri yolunda anahtarlık hizmeti (Secret Service) yok",
              "The name org.freedesktop.secrets was not provided by any .service files")
SIGN_IN_NOT_STARTED = "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı."

# The mirror's Microsoft application: the sign-in gets past its client id to the keyring's check.
FAKE_MICROSOFT_CLIENT_ID = "5b4f2c9e-0d1a-4e3f-9a8b-7c6d5e4f3a21"

# Sends every call at once and answers their outcomes in order, once all are back.
ALL_AT_ONCE = ANSWER_OF + """
const [calls, done] = arguments;
const send = ([name, args]) => window.webkit.messageHandlers.zenvar.postMessage({cmd: name, args: JSON.stringify(args)})
  .then(settled => ['unanswered', String(settled)], answerOf);
Promise.all(calls.map(send)).then(done);
"""


class KeyringStateWindow(WindowCase, ChecksPageErrors):
    """One launcher window on a data folder whose settings name a Microsoft application, with the
    keyring in the state that the subclass sets up around it before it starts the harness."""

    @classmethod
    def prepare(cls):
        write_record(cls.data, "settings.json", {"microsoft_client_id": FAKE_MICROSOFT_CLIENT_ID})
        write_appearance(cls.data, "en")

    @classmethod
    def set_environment(cls, values):
        """Sets (a value) or unsets (None) these variables until restore_environment."""
        cls.saved = {name: os.environ.get(name) for name in values}
        for name, value in values.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value

    @classmethod
    def restore_environment(cls):
        cls.set_environment(cls.saved)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.restore_environment()

    def wait_for(self, expression, *arguments, seconds=20):
        value = self.session.execute_async(WAIT_UNTIL % expression, *arguments, seconds)
        self.assertTrue(value, f"never true: {expression} {arguments}")
        return value

    def keyring_commands_answer(self, state):
        """The keyring's commands, many at once: a key that cannot be read counts as none;
        removing the key or the music service's session fails with the keyring's state."""
        self.wait_for("document.getElementById('pg') !== null")
        calls = [["curseforge_key_status", {}]] * 15 + [["curseforge_clear_key", {}]] * 15 + [["spotify_logout", {}]]
        answers = self.session.execute_async(ALL_AT_ONCE, calls)
        text = joined(state)
        self.assertEqual(answers[:15], [[True, "missing"]] * 15)
        self.assertEqual(answers[15:30], [[False, text]] * 15)
        self.assertEqual(answers[30], [False, text])

    def sign_in_ends_before_the_browser(self, state):
        """The sign-in button on the accounts page: the core's job ends at once with the keyring's
        state, and the activity log shows it in English, the keyring's own wording as its cause."""
        # The page checks Java by itself once the version list has come; its status would take the
        # place of the sign-in's if it ended after it, so the sign-in starts once it has.
        deadline = time.monotonic() + 60
        while self.session.execute_async(CALL, "get_state", {})[1]["state"]["java_status"] is None:
            self.assertLess(time.monotonic(), deadline, "the page's own Java check never ended")
            time.sleep(0.1)
        self.session.execute("document.querySelector('[data-p=\"account\"]').click()")
        self.wait_for("document.querySelector('.ms-sign-in') !== null && !document.querySelector('.ms-sign-in').disabled")
        self.session.execute("document.querySelector('.ms-sign-in').click()")
        sentences = (SIGN_IN_NOT_STARTED, *state)
        expected = joined(sentences)
        deadline = time.monotonic() + 20
        while (status := self.session.execute_async(CALL, "get_state", {})[1]["state"]["status"]) != expected:
            self.assertLess(time.monotonic(), deadline, f"the sign-in did not end with the keyring's state: {status}")
            time.sleep(0.1)
        self.session.execute("document.querySelector('[data-p=\"activity\"]').click()")
        # Each of our texts in English; the keyring's own wording, last, as it came.
        shown = joined(CATALOGS["en"].get(sentence, sentence) for sentence in sentences)
        self.wait_for("[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')].some(e => e.textContent === arguments[0])",
                      shown)
        self.assertNotIn("Windows", shown)
        os.makedirs(OPTIONS.artifacts, exist_ok=True)
        with open(os.path.join(OPTIONS.artifacts, f"keyring-{type(self).__name__}.png"), "wb") as file:
            file.write(self.session.screenshot())


class KeyringWithoutBus(KeyringStateWindow):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="zenvar-no-bus-", ignore_cleanup_errors=True)
        # A dbus-launch first on PATH that notes which program ran it, a line each time.
        programs = os.path.join(cls.folder.name, "bin")
        os.makedirs(programs)
        cls.marker = os.path.join(cls.folder.name, "dbus-launch-ran")
        fake = os.path.join(programs, "dbus-launch")
        with open(fake, "w") as script:
            script.write(f"#!/bin/sh\nreadlink /proc/$PPID/exe >> '{cls.marker}'\nexit 1\n")
        os.chmod(fake, 0o755)
        runtime = os.path.join(cls.folder.name, "runtime")
        os.makedirs(runtime, 0o700)
        cls.set_environment({"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": runtime,
                             "PATH": programs + os.pathsep + os.environ.get("PATH", "")})
        cls.start_harness()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    def launcher_bus_starts(self):
        """How often the launcher itself ran dbus-launch (GTK does so once or twice at start, on
        a desktop without a bus; WebKit's own processes do too)."""
        if not os.path.exists(self.marker):
            return 0
        with open(self.marker) as marks:
            return sum(OPTIONS.launcher in line for line in marks)

    def test_keyring_commands_and_the_sign_in_say_there_is_no_keyring_and_start_no_bus(self):
        self.wait_for("document.getElementById('pg') !== null")
        started_before = self.launcher_bus_starts()
        self.keyring_commands_answer(NO_BUS)
        self.sign_in_ends_before_the_browser(NO_BUS)
        # Not one attempt to start a bus for them (before, every call tried several).
        self.assertEqual(self.launcher_bus_starts(), started_before)
        # Nor does GTK's settings backend (dconf) try on a thread of its own, racing WebKit's
        # process starts: a process started meanwhile kept dbus-launch's output open, and the
        # window's start waited for its end for good.
        tasks = f"/proc/{self.harness.driver.browser_pid()}/task"
        threads = []
        for task in os.listdir(tasks):
            with open(os.path.join(tasks, task, "comm"), encoding="utf-8") as name:
                threads.append(name.read().strip())
        self.assertNotIn("dconf worker", threads)


class KeyringOnPrivateBus(KeyringStateWindow):
    """The window on a private session bus of its own (a PrivateKeyring)."""

    @classmethod
    def start_window_on_bus(cls, bus, before_start=lambda: None):
        """Starts the window on this private bus (a PrivateKeyring), ended with it on failure."""
        cls.bus = bus.__enter__()
        # Thirty keyring calls at once on a loaded machine can keep the test's keyring daemon busy
        # past the launcher's deadline of a few seconds: the test waits for the keyring's own answers.
        cls.set_environment({**cls.bus.environment, "ZENVARLAUNCHER_TEST_KEYRING_DEADLINE_MS": "60000"})
        try:
            before_start()
            cls.start_harness()
        except BaseException:
            cls.restore_environment()
            cls.bus.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.bus.__exit__(None, None, None)


class KeyringWithoutSecretService(KeyringOnPrivateBus):
    @classmethod
    def setUpClass(cls):
        cls.start_window_on_bus(PrivateKeyring(keyring=False))

    def test_keyring_commands_and_the_sign_in_say_the_keyring_is_not_available(self):
        self.keyring_commands_answer(NO_SERVICE)
        self.sign_in_ends_before_the_browser(NO_SERVICE)


class LockedKeyring(KeyringOnPrivateBus):
    @classmethod
    def setUpClass(cls):
        cls.start_window_on_bus(PrivateKeyring(), before_start=lambda: cls.bus.lock())

    def test_keyring_commands_and_the_sign_in_say_the_keyring_is_locked_and_how_to_unlock_it(self):
        self.keyring_commands_answer(LOCKED)
        self.sign_in_ends_before_the_browser(LOCKED)
        self.assertIn("unlock", translate(LOCKED[0], "en").lower())


if __name__ == "__main__":
    window_test_main()
