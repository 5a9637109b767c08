"""Starts what a window session needs: the offline mirror of the services (so that nothing the
launcher asks for leaves the machine), a data folder and home of its own, and WebKitWebDriver;
and what every window test shares: its command line, its records written before a start, and
WindowCase, a test class with a harness of its own."""

import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

from game_servers import write_loopback_server_list
from webdriver import CALL, WAIT_UNTIL, Driver

# The window test's options, filled in by window_test_arguments: the launcher, the mirror, the
# artifacts folder, and whatever else the test asked for.
OPTIONS = argparse.Namespace()


def window_test_arguments(*extra):
    """Reads the options every window test takes (the launcher, the mirror, the artifacts folder)
    and the test's own (`extra`: pairs of a flag and add_argument's keywords) into OPTIONS, and
    gives OPTIONS and the rest of the command line for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--artifacts", required=True)
    for flag, settings in extra:
        parser.add_argument(flag, **settings)
    options, rest = parser.parse_known_args()
    vars(OPTIONS).update(vars(options))
    return OPTIONS, [sys.argv[0]] + rest


def window_test_main(*extra, failfast=False):
    """Runs the test module's tests with the window test's options (see window_test_arguments)."""
    _, argv = window_test_arguments(*extra)
    unittest.main(argv=argv, verbosity=2, failfast=failfast)


def write_record(folder, name, value):
    """Writes a record of the data folder as JSON, before the launcher's start."""
    with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
        json.dump(value, file)


def write_appearance(folder, language, ui_mode="launcher"):
    """The appearance a window test starts with: the language and interface given, no splash."""
    write_record(folder, "appearance.json", {"skin": "zenvar", "language": language, "splash": False,
                                             "ui_mode": ui_mode, "startup_ui": "last"})


def descendants(pid):
    """Every process below pid, with its command name."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                name, rest = stat.read().rsplit(")", 1)
            parents[int(entry)] = (int(rest.split()[1]), name.split("(", 1)[1])
        except (OSError, ValueError):
            continue
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, (ppid, name) in parents.items():
            if ppid == parent:
                found.append((child, name))
                frontier.append(child)
    return found


def wait_until_ended(pid, limit=10.0):
    """Waits (at most the limit) until the process has ended: gone, or a zombie that its parent,
    the driver, has not reaped yet."""
    deadline = time.monotonic() + limit
    while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return
        except (FileNotFoundError, ProcessLookupError):  # it ended while being read
            return
        time.sleep(0.02)


SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "leak_suppressions.txt")


def fabric_profile_settings(profile_id, name):
    """Settings with one Fabric profile of the mirror's mod version, chosen, for a data folder
    before the launcher's first start."""
    return {"profiles": [{"appearance": {"description": ""}, "kind": "Custom", "id": profile_id, "name": name,
                          "version": "1.20.1", "loader": "Fabric"}],
            "selected_profile": profile_id}


def with_sanitizer_options(environment, folder, window=False):
    """The environment with the sanitizers of a sanitizer build's programs (the launcher, the
    mirror) writing their reports to files in the folder: the launcher's own output goes to the
    driver, which drops it, and a report must fail the test that caused it. The window's program
    has its allocation stacks taken in full (the system libraries it loads have no frame pointers)
    for the leak suppressions of those libraries, and its dynamic thread-local storage left to the
    C library, whose tracking by the sanitizer makes the leak check at its end crash."""
    environment = dict(environment)
    added = {"ASAN_OPTIONS": [f"log_path={os.path.join(folder, 'asan')}"],
             "UBSAN_OPTIONS": [f"log_path={os.path.join(folder, 'ubsan')}"]}
    if window:
        added["ASAN_OPTIONS"] += ["intercept_tls_get_addr=0", "fast_unwind_on_malloc=0"]
        added["LSAN_OPTIONS"] = [f"suppressions={SUPPRESSIONS}", "print_suppressions=0"]
    for name, options in added.items():
        environment[name] = ":".join(([environment[name]] if environment.get(name) else []) + options)
    return environment


def sanitizer_reports(folder):
    """The reports written to the folder, one text."""
    texts = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as report:
            texts.append(f"{name}:\n{report.read()}")
    return "\n".join(texts)


class Mirror:
    """tools/fake_services serving on 127.0.0.1 until stopped."""

    def __init__(self, program, folder, arguments=(), environment=None):
        self.process = subprocess.Popen([program, folder, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        env=environment)
        self.environment = {}
        for line in self.process.stdout:
            if line.startswith("export "):
                name, value = line[len("export "):].rstrip("\n").split("=", 1)
                self.environment[name] = shlex.split(value)[0]
            elif line.startswith("ready"):
                return
        raise RuntimeError("the mirror of the services did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=30)
        self.process.stdout.close()


class WindowManager:
    """Openbox on the test display: without a window manager, minimising, maximising and
    fullscreen are requests that nobody carries out."""

    def __init__(self, folder, start_limit=20.0):
        marker = os.path.join(folder, "window-manager-ready")
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--replace", "--startup", f"touch {shlex.quote(marker)}"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + start_limit
        while not os.path.exists(marker):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise RuntimeError("the window manager did not start")
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class WindowHarness:
    """A mirror, a temporary home and data folder, and a driver whose sessions start the
    launcher with --automation. Use as a context manager."""

    def __init__(self, launcher, mirror_program, window_manager=True, home=None, server_ports=None,
                 mirror_arguments=(), reduced_motion=False, offline=False, environment=None):
        self.launcher = launcher
        # Every service's host leads to loopback port 1, where nothing listens (a port only root
        # may take, and no test does): the launcher reaches no service, as on a machine without
        # a network.
        self.offline = offline
        self.extra_environment = environment or {}  # more variables for the launcher (and its game)
        self.reduced_motion = reduced_motion  # the desktop asks for reduced motion (see __enter__)
        self.server_ports = server_ports  # {server id: loopback port} for the status pings
        self.mirror_program = mirror_program
        self.mirror_arguments = mirror_arguments  # passed to the mirror after its folder
        self.with_window_manager = window_manager
        self.home = home  # a home (with the web view's caches) kept between harnesses, or a fresh one

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zenvar-window-", ignore_cleanup_errors=True)
        root = self.folder.name
        home = self.home or os.path.join(root, "home")
        self.window_manager = WindowManager(root) if self.with_window_manager else None
        self.reports = os.path.join(root, "sanitizer-reports")
        os.makedirs(self.reports)
        self.mirror = Mirror(self.mirror_program, os.path.join(root, "mirror"), self.mirror_arguments,
                             with_sanitizer_options(os.environ, self.reports))
        environment = with_sanitizer_options(os.environ, self.reports, window=True)
        environment.update(self.mirror.environment)
        if self.offline:
            environment["ZENVARLAUNCHER_TEST_CONNECT_TO"] = ",".join(
                ":".join(entry.split(":")[:2] + ["127.0.0.1", "1"])
                for entry in environment["ZENVARLAUNCHER_TEST_CONNECT_TO"].split(","))
        data = os.path.join(root, "launcher-data")
        os.makedirs(data)
        # The server panel pings the listed servers: all of them on loopback.
        write_loopback_server_list(data, self.server_ports)
        environment.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "ZENVARLAUNCHER_DATA_DIR": data,
            **self.extra_environment,
        })
        if self.reduced_motion:
            # GTK's setting, which the web view reports to the page as prefers-reduced-motion: the
            # page then draws no endless animation and no particles. Without it, every frame of the
            # drifting background is painted and composited in software, by both processes, all
            # through each test (about a tenth of the window tests' processor time).
            settings = os.path.join(environment["XDG_CONFIG_HOME"], "gtk-3.0")
            os.makedirs(settings, exist_ok=True)
            with open(os.path.join(settings, "settings.ini"), "w", encoding="utf-8") as file:
                file.write("[Settings]\ngtk-enable-animations=false\n")
        self.environment = environment
        self.driver = Driver(environment)
        return self

    def session(self, arguments=("--automation",)):
        """A session on a new launcher window, given once its page shows the language that
        appearance.json names. The page opens in the language of its own stored copy of the
        preferences (none in a fresh home: the desktop's) and changes to the file's when the core
        has read it, so a text read before that could be in another language than the test's."""
        session = self.driver.session(self.launcher, list(arguments))
        language = self.appearance_language()
        if language is not None:
            # In rounds within the driver's script time limit.
            shown = any(session.execute_async(WAIT_UNTIL % "document.documentElement.lang === arguments[0]", language, 20)
                        for _ in range(3))
            if not shown:
                session.delete()
                raise AssertionError(f"the page never showed appearance.json's language {language!r}")
        return session

    def appearance_language(self):
        try:
            with open(os.path.join(self.environment["ZENVARLAUNCHER_DATA_DIR"], "appearance.json"), encoding="utf-8") as file:
                language = json.load(file).get("language")
        except (OSError, ValueError, AttributeError):
            return None
        return language if isinstance(language, str) else None

    def __exit__(self, *exc):
        browser = self.driver.browser_pid()
        self.driver.stop()
        if browser is not None:
            # A program that outlived its session is ended by its own process id.
            try:
                os.kill(browser, 15)
                deadline = time.monotonic() + 10
                while os.path.exists(f"/proc/{browser}") and time.monotonic() < deadline:
                    time.sleep(0.02)
            except ProcessLookupError:
                pass
        self.mirror.stop()
        if self.window_manager:
            self.window_manager.stop()
        reports = sanitizer_reports(self.reports)
        self.folder.cleanup()
        if reports:
            raise AssertionError(f"a sanitizer reported a fault of the launcher or the mirror:\n{reports}")


class WindowCase(unittest.TestCase):
    """A test class with a WindowHarness of its own for all its tests, started before the first:
    its data folder is `data`, and its session, opened at the start unless `session_at_start` is
    false, is `session`. A subclass gives the harness's keyword arguments (`harness_arguments`)
    and writes the records the data folder holds before the first start (`prepare`)."""

    harness = None
    session = None
    session_at_start = True
    # The desktop asks for reduced motion, as a player may: a test of the page's motion says False.
    reduced_motion = True

    @classmethod
    def harness_arguments(cls):
        return {}

    @classmethod
    def prepare(cls):
        pass

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.start_harness()

    @classmethod
    def start_harness(cls):
        os.makedirs(OPTIONS.artifacts, exist_ok=True)
        arguments = {"reduced_motion": cls.reduced_motion, **cls.harness_arguments()}
        cls.harness = WindowHarness(OPTIONS.launcher, OPTIONS.mirror, **arguments).__enter__()
        try:
            cls.data = cls.harness.environment["ZENVARLAUNCHER_DATA_DIR"]
            cls.prepare()
            if cls.session_at_start:
                cls.session = cls.harness.session()
        except BaseException:
            cls.end_harness()
            raise

    @classmethod
    def end_harness(cls):
        harness, cls.harness = cls.harness, None
        if harness is not None:
            harness.__exit__(None, None, None)

    @classmethod
    def tearDownClass(cls):
        cls.end_harness()
        super().tearDownClass()

    def call(self, name, args=None):
        """A command sent straight to the native side: [succeeded, reply]."""
        return self.session.execute_async(CALL, name, {} if args is None else args)
