"""The launcher's window when its page's web-content process dies: the page is loaded again in a
new process and calls the program again (it asks the core for its state, as at start), the end is
written to the launcher's log, and a page that keeps dying gets a native dialog that names the log
instead of being reloaded for ever. A web process that dies as soon as it is started makes WebKit
itself end the launcher; the launcher's ending still runs then.

WebKit's driver ends its session when the page it drives crashes, so after the first crash the
test watches the launcher from outside: its processes, its log and the display's windows."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import WindowCase, descendants, window_test_main  # noqa: E402
from launcher_case import END_LIMIT, LauncherCase  # noqa: E402
from webdriver import CALL, WAIT_UNTIL  # noqa: E402


RELOADED = "The interface's web process crashed; the page is loaded again."
RUNS_AGAIN = "The page runs again and calls the program."
GAVE_UP = "again (3 times within 60 s)"
# The dialog's title in the language of a data folder whose player chose none.
DIALOG_TITLE = "Arayüz beklenmedik biçimde kapandı"


def window_tree():
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=10).stdout


def dialog_viewable():
    shown = subprocess.run(["xwininfo", "-name", DIALOG_TITLE], capture_output=True, text=True, timeout=10).stdout
    return "Map State: IsViewable" in shown


class PageCrash(WindowCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.launcher = cls.harness.driver.browser_pid()
        cls.log = os.path.join(cls.data, "zenvarlauncher.log")

    def web_processes(self):
        return {pid for pid, name in descendants(self.launcher) if name.startswith("WebKitWebProces")}

    def crash_the_page(self):
        """Ends the page's web process as a crash would, and gives the processes it ended. A
        SIGSEGV sent by another process is taken by the JavaScript engine's own handler and
        ignored, so the process is aborted instead."""
        ended = self.web_processes()
        self.assertTrue(ended, "no web-content process found")
        for pid in ended:
            os.kill(pid, signal.SIGABRT)
        return ended

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as log:
            return log.read().splitlines()

    def wait_until(self, condition, what, limit=60):
        deadline = time.monotonic() + limit
        while not condition():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.05)

    def count_in_log(self, text):
        return sum(text in line for line in self.log_lines())

    def test_1_a_crashed_page_is_loaded_again_and_calls_the_program(self):
        self.assertTrue(self.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 30))
        self.assertEqual(self.session.execute_async(CALL, "get_state", {})[0], True)
        self.assertEqual(self.session.page_errors(), [])

        old = self.crash_the_page()
        self.wait_until(lambda: self.web_processes() - old, "no new web-content process started")
        self.wait_until(lambda: self.count_in_log(RUNS_AGAIN) == 1, "the reloaded page never called the program")
        self.assertEqual(self.count_in_log(RELOADED), 1, self.log_lines())

    def test_2_a_page_that_keeps_crashing_gets_a_dialog_not_a_loop(self):
        # The crash of test 1 counts too: two more within the minute make three.
        old = self.crash_the_page()
        self.wait_until(lambda: self.count_in_log(RUNS_AGAIN) == 2, "the page did not come back after the second crash")
        old = self.crash_the_page()
        self.wait_until(lambda: DIALOG_TITLE in window_tree(), "no dialog after the third crash", limit=30)
        self.assertEqual(self.count_in_log(GAVE_UP), 1, self.log_lines())
        # Not loaded again while the dialog waits for the player. The window's loop shows the
        # dialog in the same turn as it handles the crash, and starts a reload's web process
        # there too; the display maps the dialog only once that turn has flushed its requests:
        # with the dialog on the screen, a reload would have its process.
        self.wait_until(dialog_viewable, "the dialog was never shown on the display", limit=30)
        self.assertFalse(self.web_processes() - old)
        self.assertEqual(self.count_in_log(RELOADED), 2, self.log_lines())


# What the launcher's log says when WebKit gives up on a web process that died before it had told
# WebKit its process id.
GAVE_UP_IN_WEBKIT = "The window's libraries met an error they cannot go on from, and the launcher ends: "


class WebProcessDyingAtOnce(LauncherCase):
    """The page's web process killed, then the one started in its place as soon as it is there.
    WebKit waits for a new web process to tell its process id and gives up (it ends the launcher
    with SIGTRAP) when the process dies first; the launcher's ending still runs then: bridge.json
    taken away, the log saying why, nothing left running. Killed later, the new process counts as
    any crash: the launcher goes on and its page comes back."""

    def log_lines(self):
        log = os.path.join(self.data, "zenvarlauncher.log")
        if not os.path.exists(log):
            return []
        with open(log, encoding="utf-8") as file:
            return file.read().splitlines()

    def kill_twice(self, output):
        launcher, own = self.start(output)
        before = len(self.log_lines())
        try:
            first = web_processes(launcher.pid)
            for pid in first:
                os.kill(pid, signal.SIGABRT)
            # WebKit may have been starting another web process meanwhile: it gives up at once then.
            deadline = time.monotonic() + END_LIMIT
            while not (replacement := web_processes(launcher.pid) - first) and launcher.poll() is None:
                self.assertLess(time.monotonic(), deadline, "no new web process started")
            for pid in replacement:
                os.kill(pid, signal.SIGKILL)
            # Ended by WebKit, or the page back after its second crash.
            while launcher.poll() is None and sum(RUNS_AGAIN in line for line in self.log_lines()[before:]) == 0:
                self.assertLess(time.monotonic(), deadline, "neither ended nor loaded again")
                time.sleep(0.05)
            ran_on = launcher.poll() is None
            if ran_on:
                self.ask(launcher, signal.SIGTERM)
            code = self.wait_for_end(launcher)
        finally:
            self.end(launcher)
        logged = self.log_lines()[before:]
        if ran_on:
            self.assertEqual(code, 0)
            self.assertEqual(sum(RELOADED in line for line in logged), 2, logged)
        else:
            self.assertEqual(code, -signal.SIGTRAP, logged)
            ended = [line for line in logged if GAVE_UP_IN_WEBKIT in line]
            self.assertEqual(len(ended), 1, logged)
            self.assertIn("readPIDFromPeer", ended[0])
        self.assertFalse(os.path.exists(self.bridge_file))
        self.assert_left_nothing(own)
        return ran_on

    def test_a_replacement_killed_at_once_ends_the_launcher_as_it_should(self):
        # Whether the new process dies before it told its id is up to the scheduler: either ending
        # is checked whole in each round, and the rounds stop once WebKit has given up, the ending
        # the launcher has to prepare for.
        outcomes = []
        for index in range(3):
            self.run_case(f"double kill {index}", index, lambda output: outcomes.append(self.kill_twice(output)))
            if False in outcomes:
                break


def web_processes(launcher):
    return {pid for pid, name in descendants(launcher) if name.startswith("WebKitWebProces")}


if __name__ == "__main__":
    window_test_main()
