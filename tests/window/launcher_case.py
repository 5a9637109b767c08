"""What the window tests of the launcher's end share: the launcher started as a terminal does,
with no WebDriver session, in a process group of its own, and what its end must leave."""

import fcntl
import json
import os
import subprocess
import sys
import time
import urllib.request

from harness import OPTIONS, WindowCase, descendants, sanitizer_reports

# Only against a launcher that never ends: none of these is a bound on how fast it ends.
START_LIMIT = 120
END_LIMIT = 120


def window_tree(environment=None):
    """The windows on the display of the environment (the test's own by default)."""
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=10,
                          env=environment).stdout


def alive(pid):
    """Running, and not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def launchers_environment(pid):
    """The environment of the launcher below the process (a script that started it), none before it
    runs."""
    for child, name in descendants(pid):
        if name.startswith("zenvarlauncher"):
            try:
                with open(f"/proc/{child}/environ", "rb") as environ:
                    entries = environ.read().split(b"\0")
            except (FileNotFoundError, ProcessLookupError):
                return None
            return dict(entry.decode().split("=", 1) for entry in entries if b"=" in entry)
    return None


def pending_signals(pid):
    """The signals sent to the process (or one of its threads) that it has not taken yet."""
    pending = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("SigPnd:", "ShdPnd:")):
                        pending |= int(line.split()[1], 16)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return pending


class LauncherCase(WindowCase):
    """Starts the launcher as a terminal does, without a driver, and checks what its end leaves."""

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

    def started(self, launcher, environment):
        """Its bridge answers, its window is on its display and its page's process runs."""
        return (environment is not None and self.bridge_answers() and '"ZenvarLauncher"' in window_tree(environment)
                and any(name.startswith("WebKitWebProces") for _, name in descendants(launcher.pid)))

    def start(self, output, environment=None, program=None, dropped=()):
        """The launcher (or a program that starts it: its window's display is then found in the
        launcher's own environment), once it runs, and the processes below it then. It runs in the
        harness's environment with the given variables and without the dropped ones."""
        environment = {name: value for name, value in {**self.harness.environment, **(environment or {})}.items()
                       if name not in dropped}
        # With Ctrl+C's default action, as a terminal's shell starts it, whatever this test was
        # started with.
        launcher = subprocess.Popen(["env", "--default-signal=INT", program or OPTIONS.launcher], env=environment,
                                    stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        deadline = time.monotonic() + START_LIMIT
        while not self.started(launcher, environment if program is None else launchers_environment(launcher.pid)):
            if launcher.poll() is not None or time.monotonic() > deadline:
                ended = launcher.poll() is not None
                self.end(launcher)
                self.fail("the launcher ended by itself" if ended else "the launcher did not start")
            time.sleep(0.05)
        return launcher, [pid for pid, _ in descendants(launcher.pid)]

    def ask(self, launcher, request, whole_group=False):
        # The launcher is not reaped before poll() sees its end: its process id, and the group it
        # leads, are still its own.
        if whole_group:
            os.killpg(launcher.pid, request)
        else:
            os.kill(launcher.pid, request)

    def wait_for_end(self, launcher):
        deadline = time.monotonic() + END_LIMIT
        while launcher.poll() is None:
            self.assertLess(time.monotonic(), deadline, f"still running {END_LIMIT} s after it was asked to end")
            time.sleep(0.01)
        return launcher.returncode

    @staticmethod
    def end(launcher):
        """A launcher that outlived its case, ended by its own process id."""
        if launcher.poll() is None:
            launcher.kill()
            launcher.wait()

    def assert_left_nothing(self, own):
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

    def run_case(self, name, index, check):
        """Runs check(output) with the launcher's output in a file, shown when the case fails."""
        with self.subTest(name), open(os.path.join(self.harness.folder.name, f"{type(self).__name__}-{index}.txt"),
                                      "w+", encoding="utf-8") as output:
            try:
                check(output)
            except AssertionError:
                output.seek(0)
                print(f"--- the launcher's output ({name}):\n{output.read()}", file=sys.stderr)
                raise
            self.assertEqual(self.sanitizer_reports(), "")
