"""The launcher whose display goes away (the X server ends: a desktop session's end, a virtual
display killed) ends as when its window closes: exit code 0, its bridge.json taken away, the data
folder's lock free, none of its processes left, and its log says why.

scripts/run on a machine without a display starts a virtual one (Xvfb) for the launcher and stays
with it: asked to end (a terminal's Ctrl+C or hang-up, a kill), it passes the request on to the
launcher, waits for its end and ends the display, leaving nothing running; killed outright, it
still leaves nothing (no launcher, no display, no bridge.json, no temporary folder), and the next
run starts. The script is pointed at the test executable already built, so that it does not
build."""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, descendants, window_test_main  # noqa: E402
from launcher_case import END_LIMIT, LauncherCase, alive  # noqa: E402

RUN_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "run")

# What asks scripts/run to end: a signal, and whether it reaches the script's whole process group
# (as a terminal's do) or the script alone (as a kill's do).
SCRIPT_CASES = [
    ("Ctrl+C in the script's terminal", signal.SIGINT, True),
    ("kill", signal.SIGTERM, False),
    ("the script's terminal closed", signal.SIGHUP, True),
]


class VirtualDisplay:
    """An Xvfb of the test's own, on the display number it picks."""

    def __init__(self):
        ready, announce = os.pipe()
        # -noreset: a reset after the test's xwininfo ended would turn away a launcher connecting then.
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(announce), "-nolisten", "tcp", "-noreset",
                                         "-screen", "0", "1280x800x24"], pass_fds=[announce], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(announce)
        number = b""
        with os.fdopen(ready, "rb") as announced:
            # The server writes its number once it takes connections; it ends the line then.
            while not number.endswith(b"\n"):
                read = announced.read(1)
                if not read:
                    self.stop()
                    raise RuntimeError("the test's Xvfb did not start")
                number += read
        self.name = ":" + number.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class DisplayGone(LauncherCase):
    def test_the_launcher_ends_as_when_its_window_closes(self):
        def check(output):
            display = VirtualDisplay()
            try:
                launcher, own = self.start(output, {"DISPLAY": display.name})
                try:
                    # Killed outright, as at a crash or a session's hard end: it says nothing to
                    # its clients.
                    display.stop()
                    code = self.wait_for_end(launcher)
                finally:
                    self.end(launcher)
            finally:
                display.stop()
            self.assertEqual(code, 0)
            self.assertFalse(os.path.exists(self.bridge_file))
            self.assert_left_nothing(own)
            with open(os.path.join(self.data, "zenvarlauncher.log"), encoding="utf-8") as log:
                self.assertIn(f"The window's display {display.name} went away", log.read())
        self.run_case("Xvfb killed under the window", 0, check)


class RunScriptWithoutDisplay(LauncherCase):
    def ask_the_script_to_end(self, request, whole_group, output):
        script, own = self.start(output, {"ZENVARLAUNCHER_RUN_PROGRAM": OPTIONS.launcher}, RUN_SCRIPT,
                                 dropped=("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"))
        display = [pid for pid, name in descendants(script.pid) if name == "Xvfb"]
        try:
            self.ask(script, request, whole_group)
            code = self.wait_for_end(script)
        finally:
            self.end(script)
        # The launcher's exit code, passed on: it ended cleanly.
        self.assertEqual(code, 0)
        self.assertFalse(os.path.exists(self.bridge_file))
        # The launcher, the web engine's processes and the display: none left running.
        self.assertEqual(len(display), 1)
        self.assertIn(display[0], own)
        self.assert_left_nothing(own)
        output.seek(0)
        said = output.read()
        self.assertRegex(said, re.compile(r"^There is no display here: ZenvarLauncher opens its window on a virtual "
                                          r"display, :\d+ \(Xvfb\)\.$", re.MULTILINE))

    def test_the_script_passes_requests_on_and_leaves_nothing_running(self):
        for index, (name, request, whole_group) in enumerate(SCRIPT_CASES):
            self.run_case(name, index, lambda output: self.ask_the_script_to_end(request, whole_group, output))

    def kill_the_script(self, output):
        # A folder of its own for the script's temporary files: whatever is left there, the
        # script left.
        temporary = os.path.join(self.harness.folder.name, "killed-script-tmp")
        os.makedirs(temporary)
        environment = {"ZENVARLAUNCHER_RUN_PROGRAM": OPTIONS.launcher, "TMPDIR": temporary}
        dropped = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")
        script, own = self.start(output, environment, RUN_SCRIPT, dropped=dropped)
        self.assertTrue(os.listdir(temporary))
        try:
            script.kill()
            script.wait()
            # The launcher, the web engine's processes, the display and the watcher of the folder
            # end in turn; none is left running then, and the data folder's lock is free.
            deadline = time.monotonic() + END_LIMIT
            while any(alive(pid) for pid in own) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assert_left_nothing(own)
        finally:
            for pid in own:
                if alive(pid):
                    os.kill(pid, signal.SIGKILL)
        self.assertFalse(os.path.exists(self.bridge_file))
        self.assertEqual(os.listdir(temporary), [])

        # The next run takes the data folder and its own display, and ends as usual.
        again, own = self.start(output, environment, RUN_SCRIPT, dropped=dropped)
        try:
            self.ask(again, signal.SIGTERM)
            code = self.wait_for_end(again)
        finally:
            self.end(again)
        self.assertEqual(code, 0)
        self.assert_left_nothing(own)
        self.assertFalse(os.path.exists(self.bridge_file))
        self.assertEqual(os.listdir(temporary), [])

    def test_a_killed_script_leaves_nothing_and_the_next_run_starts(self):
        self.run_case("SIGKILL", len(SCRIPT_CASES), self.kill_the_script)


if __name__ == "__main__":
    window_test_main()
