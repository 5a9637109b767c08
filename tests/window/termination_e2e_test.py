"""The launcher asked from outside to end while its window is open (a kill, a desktop session that
ends, a terminal's Ctrl+C or hang-up) ends as when its window closes: with exit code 0, its
bridge.json taken away, the data folder's lock free for the next launcher, and none of its own
processes left behind.

Each case starts the launcher as a terminal does, with no WebDriver session, in a process group of
its own (a terminal's Ctrl+C and hang-up reach the whole group, the web engine's processes too),
and waits until its bridge answers and its window and page's process are there before it asks."""

import fcntl
import json
import os
import signal
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, descendants, sanitizer_reports, window_test_main  # noqa: E402


# Only against a launcher that never ends: none of these is a bound on how fast it ends.
START_LIMIT = 120
END_LIMIT = 120

# What asks the launcher to end: a signal, whether it reaches the launcher's whole process group
# (as a terminal's do) or the launcher alone (as a kill's do), and the signal sent again and again
# after it until the launcher has ended, if any.
CASES = [
    ("kill", signal.SIGTERM, False, None),
    ("kill -INT", signal.SIGINT, False, None),
    ("kill -HUP", signal.SIGHUP, False, None),
    ("Ctrl+C in the launcher's terminal", signal.SIGINT, True, None),
    ("the launcher's terminal closed", signal.SIGHUP, True, None),
    # A desktop session's end sends SIGHUP right after SIGTERM, and an impatient player presses
    # Ctrl+C again: the later requests come while the launcher ends, and none cuts that end short
    # or holds it.
    ("a desktop session's end", signal.SIGTERM, False, signal.SIGHUP),
    ("Ctrl+C again and again", signal.SIGINT, True, signal.SIGINT),
]


def window_tree():
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=10).stdout


def alive(pid):
    """Running, and not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


class AskedToEnd(WindowCase):
    # The launcher is started by each test itself, without a driver.
    session_at_start = False

    @classmethod
    def harness_arguments(cls):
        return {"window_manager": False}

    @classmethod
    def prepare(cls):
        cls.bridge_file = os.path.join(cls.data, "zclient", "game", "bridge.json")
        cls.lock_file = os.path.join(cls.data, "launcher.lock")

    def bridge_answers(self):
        try:
            with open(self.bridge_file, encoding="utf-8") as file:
                published = json.load(file)
            request = urllib.request.Request(f"http://127.0.0.1:{published['port']}/v1/ping",
                                             headers={"Authorization": f"Bearer {published['token']}"})
            with urllib.request.urlopen(request, timeout=10) as answer:
                return json.load(answer) == {"ok": True}
        except (OSError, ValueError, KeyError):
            return False

    def started(self, launcher):
        return (self.bridge_answers() and '"ZenvarLauncher"' in window_tree()
                and any(name.startswith("WebKitWebProces") for _, name in descendants(launcher.pid)))

    def ask_to_end(self, first, whole_group, again, output):
        """Starts the launcher, asks it to end once it runs, and checks how it ended."""
        launcher = subprocess.Popen([OPTIONS.launcher], env=self.harness.environment, stdin=subprocess.DEVNULL,
                                    stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            deadline = time.monotonic() + START_LIMIT
            while not self.started(launcher):
                self.assertIsNone(launcher.poll(), "the launcher ended by itself")
                self.assertLess(time.monotonic(), deadline, "the launcher did not start")
                time.sleep(0.05)
            own = [pid for pid, _ in descendants(launcher.pid)]

            def ask(request):
                # The launcher is not reaped before poll() sees its end: its process id, and the
                # group it leads, are still its own.
                if whole_group:
                    os.killpg(launcher.pid, request)
                else:
                    os.kill(launcher.pid, request)

            ask(first)
            deadline = time.monotonic() + END_LIMIT
            while launcher.poll() is None:
                self.assertLess(time.monotonic(), deadline, f"still running {END_LIMIT} s after it was asked to end")
                if again is not None:
                    ask(again)
                time.sleep(0.001)
            code = launcher.returncode
        finally:
            # A launcher that outlived its case, ended by its own process id.
            if launcher.poll() is None:
                launcher.kill()
                launcher.wait()
        self.assertEqual(code, 0)
        # The bridge's token does not outlive the launcher on disk.
        self.assertFalse(os.path.exists(self.bridge_file))
        # The next launcher can take the data folder.
        with open(self.lock_file, "rb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        # The web engine's processes end with it.
        deadline = time.monotonic() + END_LIMIT
        while any(alive(pid) for pid in own) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual([pid for pid in own if alive(pid)], [])

    def sanitizer_reports(self):
        """The reports written since the last call."""
        reports = sanitizer_reports(self.harness.reports)
        for name in os.listdir(self.harness.reports):
            os.remove(os.path.join(self.harness.reports, name))
        return reports

    def test_the_launcher_ends_as_when_its_window_closes(self):
        for index, (name, first, whole_group, again) in enumerate(CASES):
            with self.subTest(name), open(os.path.join(self.harness.folder.name, f"launcher-{index}.txt"), "w+",
                                          encoding="utf-8") as output:
                try:
                    self.ask_to_end(first, whole_group, again, output)
                except AssertionError:
                    output.seek(0)
                    print(f"--- the launcher's output ({name}):\n{output.read()}", file=sys.stderr)
                    raise
                self.assertEqual(self.sanitizer_reports(), "")


if __name__ == "__main__":
    window_test_main()
