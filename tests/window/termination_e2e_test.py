"""The launcher asked from outside to end while its window is open (a kill, a desktop session that
ends, a terminal's Ctrl+C or hang-up) ends as when its window closes: with exit code 0, its
bridge.json taken away, the data folder's lock free for the next launcher, and none of its own
processes left behind. A window whose event loop is stuck cannot end its own way: it is ended by
force, its bridge.json taken away first, once the request has waited a few seconds or at a third
request, while the desktop's SIGTERM and SIGHUP pair alone still waits for the clean ending. Once
the loop has ended, the rest of the end is never cut short by the wait.

Each case starts the launcher as a terminal does, with no WebDriver session, in a process group of
its own (a terminal's Ctrl+C and hang-up reach the whole group, the web engine's processes too),
and waits until its bridge answers and its window and page's process are there before it asks; the
case of the slow end alone runs it under a driver's session, whose end closes its window."""

import os
import shlex
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, descendants, window_test_main  # noqa: E402
from launcher_case import END_LIMIT, START_LIMIT, LauncherCase, pending_signals  # noqa: E402

# What asks the launcher to end: a signal, whether it reaches the launcher's whole process group
# (as a terminal's do) or the launcher alone (as a kill's do), and the signal sent once more right
# after it, if any.
CASES = [
    ("kill", signal.SIGTERM, False, None),
    ("kill -INT", signal.SIGINT, False, None),
    ("kill -HUP", signal.SIGHUP, False, None),
    ("Ctrl+C in the launcher's terminal", signal.SIGINT, True, None),
    ("the launcher's terminal closed", signal.SIGHUP, True, None),
    # A desktop session's end sends SIGHUP right after SIGTERM, and an impatient player presses
    # Ctrl+C again: the second request comes while the launcher ends, and neither cuts that end
    # short nor holds it.
    ("a desktop session's end", signal.SIGTERM, False, signal.SIGHUP),
    ("Ctrl+C twice", signal.SIGINT, True, signal.SIGINT),
]

# The patience of the cases that must tell the third request's forced end from the patience's.
LONG_PATIENCE_MS = "600000"


class RequestsCase(LauncherCase):
    def wait_until_taken(self, pid, *requests):
        """Waits until the launcher has taken each of the requests sent to it."""
        deadline = time.monotonic() + END_LIMIT
        while pending_signals(pid) & sum(1 << (request - 1) for request in requests):
            self.assertLess(time.monotonic(), deadline, "the requests were never taken")
            time.sleep(0.01)


class AskedToEnd(LauncherCase):
    def ask_to_end(self, first, whole_group, again, output):
        """Starts the launcher, asks it to end once it runs, and checks how it ended."""
        launcher, own = self.start(output)
        try:
            self.ask(launcher, first, whole_group)
            if again is not None:
                self.ask(launcher, again, whole_group)
            code = self.wait_for_end(launcher)
        finally:
            self.end(launcher)
        self.assertEqual(code, 0)
        # The bridge's token does not outlive the launcher on disk.
        self.assertFalse(os.path.exists(self.bridge_file))
        self.assert_left_nothing(own)

    def test_the_launcher_ends_as_when_its_window_closes(self):
        for index, (name, first, whole_group, again) in enumerate(CASES):
            self.run_case(name, index, lambda output: self.ask_to_end(first, whole_group, again, output))


class StuckWindow(RequestsCase):
    """The test executable's hook holds the window's event loop: it takes no request while held."""

    def hold(self, launcher, marker):
        """Holds the running launcher's event loop until the marker is removed."""
        with open(marker, "w", encoding="utf-8"):
            pass
        deadline = time.monotonic() + START_LIMIT
        while True:
            with open(marker, encoding="utf-8") as held:
                if held.read().startswith("held"):
                    return marker
            self.assertIsNone(launcher.poll(), "the launcher ended while its loop was being held")
            self.assertLess(time.monotonic(), deadline, "the event loop was never held")
            time.sleep(0.02)

    def start_held(self, output, patience=None):
        """The launcher with its event loop held, its processes, and the file whose removal lets the
        loop go."""
        # A file of its own for each launcher: the one before may have ended while held.
        marker = os.path.join(self.harness.folder.name, f"loop-hold-{time.monotonic_ns()}")
        environment = {"ZENVARLAUNCHER_TEST_LOOP_HOLD": marker}
        if patience is not None:
            environment["ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS"] = patience
        launcher, own = self.start(output, environment)
        return launcher, own, self.hold(launcher, marker)

    def test_1_a_request_that_waits_too_long_ends_the_launcher_by_force(self):
        def check(output):
            launcher, own, _ = self.start_held(output)
            try:
                self.ask(launcher, signal.SIGTERM)
                code = self.wait_for_end(launcher)
            finally:
                self.end(launcher)
            # Killed by the request itself, its bridge.json taken away first.
            self.assertEqual(code, -signal.SIGTERM)
            self.assertFalse(os.path.exists(self.bridge_file))
            self.assert_left_nothing(own)
        self.run_case("one request, the loop stuck", 0, check)

    def test_2_a_third_request_ends_it_at_once_and_leaves_another_launchers_file(self):
        def check(output):
            launcher, own, _ = self.start_held(output, LONG_PATIENCE_MS)
            # Another launcher's bridge.json took the place of this one's meanwhile.
            another = '{"port":4243,"token":"' + "b" * 64 + '"}'
            with open(self.bridge_file, "w", encoding="utf-8") as file:
                file.write(another)
            try:
                for request in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                    self.ask(launcher, request)
                code = self.wait_for_end(launcher)
            finally:
                self.end(launcher)
            self.assertIn(code, (-signal.SIGTERM, -signal.SIGHUP, -signal.SIGINT))
            with open(self.bridge_file, encoding="utf-8") as file:
                self.assertEqual(file.read(), another)
            os.remove(self.bridge_file)
            self.assert_left_nothing(own)
        self.run_case("three requests, the loop stuck", 1, check)

    def test_3_a_desktops_pair_of_requests_waits_for_the_clean_end(self):
        def check(output):
            launcher, own, hold = self.start_held(output, LONG_PATIENCE_MS)
            try:
                self.ask(launcher, signal.SIGTERM)
                self.ask(launcher, signal.SIGHUP)
                # Both taken by the launcher while its loop is still held.
                self.wait_until_taken(launcher.pid, signal.SIGTERM, signal.SIGHUP)
                os.remove(hold)
                code = self.wait_for_end(launcher)
            finally:
                self.end(launcher)
            self.assertEqual(code, 0)
            self.assertFalse(os.path.exists(self.bridge_file))
            self.assert_left_nothing(own)
        self.run_case("a desktop's SIGTERM and SIGHUP, the loop stuck until after them", 2, check)


class SlowEnd(RequestsCase):
    """Once the window's event loop has ended, the rest of the launcher's end may take as long as it
    takes (a sanitizer build's leak check takes seconds): a request that comes then waits for it,
    patience or not."""

    @staticmethod
    def held(marker):
        try:
            with open(marker, encoding="utf-8") as held:
                return held.read().startswith("held")
        except FileNotFoundError:
            return False

    def test_a_request_after_the_loop_ended_waits_for_the_slow_end(self):
        def check(output):
            # The launcher under a driver's session, whose end closes the window: the loop ends
            # without any request. No patience at all: a request that came while the loop ran
            # would end the launcher by force at once. A script starts it, to give it the test's
            # variables and to keep its exit status.
            folder = os.path.join(self.harness.folder.name, f"slow-end-{time.monotonic_ns()}")
            os.mkdir(folder)
            hold, status, script = (os.path.join(folder, name) for name in ("hold", "status", "launcher"))
            with open(script, "w", encoding="utf-8") as file:
                file.write(f"#!/bin/sh\nZENVARLAUNCHER_TEST_END_HOLD={shlex.quote(hold)} "
                           f"ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS=0 {shlex.quote(OPTIONS.launcher)} \"$@\" "
                           f">>{shlex.quote(output.name)} 2>&1\necho $? >{shlex.quote(status)}.part\n"
                           f"mv {shlex.quote(status)}.part {shlex.quote(status)}\n")
            os.chmod(script, 0o755)
            session = self.harness.driver.session(script, ["--automation"])
            launchers = [pid for pid, name in descendants(self.harness.driver.browser_pid() or 0)
                         if name.startswith("zenvarlauncher")]
            self.assertEqual(len(launchers), 1, "the launcher under the script was not found")
            # The driver answers the session's end once the launcher has ended, after its hold.
            ending = threading.Thread(target=session.delete, daemon=True)
            ending.start()
            deadline = time.monotonic() + END_LIMIT
            while not self.held(hold):
                self.assertFalse(os.path.exists(status), "the launcher ended before its end was held")
                self.assertLess(time.monotonic(), deadline, "the launcher's end was never held")
                time.sleep(0.02)
            os.kill(launchers[0], signal.SIGTERM)
            self.wait_until_taken(launchers[0], signal.SIGTERM)
            os.remove(hold)
            while not os.path.exists(status):
                self.assertLess(time.monotonic(), deadline, "the launcher did not end")
                time.sleep(0.02)
            ending.join()
            with open(status, encoding="utf-8") as file:
                code = file.read().strip()
            # Ended its own way, not by force (which would have been by the request's signal: 143).
            self.assertEqual(code, "0")
        self.run_case("a request while the end is held, no patience", 0, check)


if __name__ == "__main__":
    window_test_main()
