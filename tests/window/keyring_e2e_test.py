"""The launcher's window on a desktop without a session bus: the commands that reach the keyring
answer with the credential store's clear text, and no session bus is ever started (GLib would try
dbus-launch along PATH, for every call). How long the page stalls meanwhile is measured by
bench/window_stall_bench.py."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import WindowHarness, window_test_arguments  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL  # noqa: E402

OPTIONS = None

NO_BUS = "Couldn't access platform secure storage: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"

# Sends every call at once and answers their outcomes in order, once all are back.
ALL_AT_ONCE = ANSWER_OF + """
const [calls, done] = arguments;
const send = ([name, args]) => window.webkit.messageHandlers.zenvar.postMessage({cmd: name, args: JSON.stringify(args)})
  .then(settled => ['unanswered', String(settled)], answerOf);
Promise.all(calls.map(send)).then(done);
"""


class KeyringWithoutBus(unittest.TestCase):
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
        cls.saved = {name: os.environ.get(name) for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH")}
        os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["PATH"] = programs + os.pathsep + os.environ.get("PATH", "")
        cls.harness = WindowHarness(OPTIONS.launcher, OPTIONS.mirror).__enter__()
        cls.session = cls.harness.session()

    @classmethod
    def tearDownClass(cls):
        cls.harness.__exit__(None, None, None)
        for name, value in cls.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        cls.folder.cleanup()

    def launcher_bus_starts(self):
        """How often the launcher itself ran dbus-launch (GTK does so once or twice at start, on
        a desktop without a bus; WebKit's own processes do too)."""
        if not os.path.exists(self.marker):
            return 0
        with open(self.marker) as marks:
            return sum(OPTIONS.launcher in line for line in marks)

    def test_keyring_commands_answer_with_the_stores_text_and_start_no_bus(self):
        self.assertTrue(self.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 20))
        started_before = self.launcher_bus_starts()
        calls = [["curseforge_key_status", {}]] * 15 + [["curseforge_clear_key", {}]] * 15 + [["spotify_logout", {}]]
        answers = self.session.execute_async(ALL_AT_ONCE, calls)
        # A key that cannot be read counts as none; removing one fails with the store's text.
        self.assertEqual(answers[:15], [[True, "missing"]] * 15)
        self.assertEqual(answers[15:30], [[False, NO_BUS]] * 15)
        self.assertEqual(answers[30], [False, NO_BUS])
        # Not one attempt to start a bus for them (before, every call tried several).
        self.assertEqual(self.launcher_bus_starts(), started_before)
        self.assertEqual(self.session.page_errors(), [])


if __name__ == "__main__":
    OPTIONS, arguments = window_test_arguments()
    unittest.main(argv=arguments, verbosity=2)
