"""A second launcher started on the data folder that a first one holds: its window shows only the
refusal, in the player's language, with a button that closes it, and nothing of an interface
whose every action would fail; the first launcher goes on as it was. A launcher whose data folder
lies on a file system that refuses file locks (the kernel refuses its flock() with ENOLCK, as NFS
without its lock service does, or EIO) tells that instead: which folder, why and what to do, with
no other window to close, and writes nothing to the folder. A refused launcher started from a
terminal says so there too, in the locale's language. Leaves a picture of each refused window in
each language it tries."""

import os
import re
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, wait_until_ended, window_test_main, write_appearance  # noqa: E402
from launcher_case import END_LIMIT, LauncherCase  # noqa: E402
from texts import translate  # noqa: E402
from webdriver import CALL, WAIT_UNTIL, ChecksPageErrors, Driver, WebDriverError  # noqa: E402


LOCKED = "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın."
NO_FILE_LOCKS = ("Veri klasörü kilitlenemiyor: {path} ({error}). Veri klasörü dosya kilitlerini destekleyen bir dosya "
                 "sisteminde olmalı ya da ZENVARLAUNCHER_DATA_DIR ile böyle bir yerde seçilmeli.")
# The system's reasons, as the launcher names them; set in brackets, each drops its full stop.
SYSTEM_REASONS = {"ENOLCK": "Dosya kilitleri kullanılamıyor.", "EIO": "Giriş/çıkış hatası."}

# The parts of the launcher's interface, none of which a refused window may show.
INTERFACE_PARTS = ["#pg", "#main", "aside.side", ".title-bar-music", ".compact-status", ".language-choice",
                   ".startup-skeleton", ".client-shell"]

# The texts of the visible buttons and of the page's visible text nodes.
SHOWN = """
const seen = element => element.checkVisibility({opacityProperty: true, visibilityProperty: true});
const texts = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
while (walker.nextNode()) {
  const text = walker.currentNode.textContent.trim();
  if (text && walker.currentNode.parentElement && seen(walker.currentNode.parentElement)) texts.push(text);
}
const buttons = [...document.querySelectorAll('button')].filter(seen).map(button =>
  button.getAttribute('aria-label') || button.textContent.trim());
return {texts, buttons};
"""


def ended(pid):
    """Gone, or a zombie its parent (the driver) has not reaped yet."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        return True


def folder_state(folder):
    """Every entry below the folder with its kind, size and modification time."""
    entries = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            entries[os.path.relpath(path, folder)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return entries


def wait_for(test, session, expression, *arguments, seconds=20):
    value = session.execute_async(WAIT_UNTIL % expression, *arguments, seconds)
    if not value:
        shown = session.execute("return [document.documentElement.lang, document.body.innerText.slice(0, 400)]")
        test.fail(f"never true: {expression} {arguments}; the page shows {shown}")
    return value


class SecondLauncherOnTheSameFolder(WindowCase, ChecksPageErrors):
    @classmethod
    def prepare(cls):
        write_appearance(cls.data, "en")

    def refused_window(self, language):
        """Starts a second launcher on the folder, in the language, and checks its window."""
        write_appearance(self.data, language)
        driver = Driver(self.harness.environment)
        try:
            second = driver.session(OPTIONS.launcher, ["--automation"])
            wait_for(self, second, "document.querySelector('.lock-refusal') !== null && document.documentElement.lang === arguments[0]",
                     language)
            # The page's own requests have settled: nothing more is asked of the refused core.
            second.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            title = translate("ZenvarLauncher zaten açık", language)
            self.assertEqual(second.execute("return document.querySelector('.lock-refusal h1').textContent"), title)
            self.assertEqual(second.execute("return document.querySelector('.lock-refusal p').textContent"),
                             translate(LOCKED, language))
            for part in INTERFACE_PARTS:
                self.assertFalse(second.execute("return document.querySelector(arguments[0]) !== null", part), part)
            shown = second.execute(SHOWN)
            close = translate("Bu pencereyi kapat", language)
            self.assertEqual(shown["buttons"], [translate(source, language) for source in
                                                ("Küçült", "Büyüt veya geri yükle", "Kapat")] + [close])
            self.assertEqual(shown["texts"], ["ZenvarLauncher", title, translate(LOCKED, language), close])
            os.makedirs(OPTIONS.artifacts, exist_ok=True)
            with open(os.path.join(OPTIONS.artifacts, f"lock-refusal-{language}.png"), "wb") as file:
                file.write(second.screenshot())
            self.assertEqual(second.page_errors(), [])

            # Its own button closes the refused launcher, as a whole.
            launcher = driver.browser_pid()
            self.assertIsNotNone(launcher)
            try:
                second.execute("document.querySelector('.lock-refusal button').click()")
            except WebDriverError:
                pass  # the window may be gone before the driver answers
            wait_until_ended(launcher, 20)
            self.assertTrue(ended(launcher), "the refused launcher is still running")
        finally:
            driver.stop()

        # The first launcher holds the folder as before and answers as before.
        reply = self.session.execute_async(CALL, "get_state", {})
        self.assertIs(reply[0], True, reply)
        self.assertIs(reply[1]["state"]["load_failed"], False)
        self.assertIsNone(reply[1]["state"]["lock_refusal"])

    def test_1_the_first_launcher_starts_as_usual(self):
        wait_for(self, self.session, "document.getElementById('pg') !== null")
        self.assertFalse(self.session.execute("return document.querySelector('.lock-refusal') !== null"))

    def test_2_a_second_launcher_shows_only_the_refusal_in_english(self):
        self.refused_window("en")

    def test_3_a_second_launcher_shows_only_the_refusal_in_german(self):
        self.refused_window("de")


class DataFolderWithoutFileLocks(WindowCase, ChecksPageErrors):
    """The launcher alone on its data folder, with the kernel refusing its file locks."""

    session_at_start = False

    def checked_session(self):
        return None  # each test checks its own session's errors before it closes the window

    def refused_window(self, refusal, language):
        write_appearance(self.data, language)
        # The file the lock is tried on: opening it, created when missing, is the one thing a
        # launcher must do before it can know whether the folder locks.
        open(os.path.join(self.data, "launcher.lock"), "a").close()
        before = folder_state(self.data)
        driver = Driver(self.harness.environment)
        try:
            session = driver.session(OPTIONS.refused_calls_exec, [f"flock={refusal}", OPTIONS.launcher, "--automation"])
            wait_for(self, session, "document.querySelector('.lock-refusal') !== null && document.documentElement.lang === arguments[0]",
                     language)
            session.execute_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            title = translate("Veri klasörü kullanılamıyor", language)
            reason = re.sub(r"[.。।]$", "", translate(SYSTEM_REASONS[refusal], language))
            told = translate(NO_FILE_LOCKS, language, path=self.data, error=reason)
            self.assertEqual(session.execute("return document.querySelector('.lock-refusal').dataset.refusal"), "no_file_locks")
            self.assertEqual(session.execute("return document.querySelector('.lock-refusal h1').textContent"), title)
            self.assertEqual(session.execute("return document.querySelector('.lock-refusal p').textContent"), told)
            for part in INTERFACE_PARTS:
                self.assertFalse(session.execute("return document.querySelector(arguments[0]) !== null", part), part)
            shown = session.execute(SHOWN)
            # Only the title bar's buttons: no other window is there to close.
            self.assertEqual(shown["buttons"], [translate(source, language) for source in
                                                ("Küçült", "Büyüt veya geri yükle", "Kapat")])
            self.assertEqual(shown["texts"], ["ZenvarLauncher", title, told])
            os.makedirs(OPTIONS.artifacts, exist_ok=True)
            with open(os.path.join(OPTIONS.artifacts, f"lock-unavailable-{refusal}-{language}.png"), "wb") as file:
                file.write(session.screenshot())
            self.assertEqual(session.page_errors(), [])

            # The title bar closes it, as a whole.
            launcher = driver.browser_pid()
            self.assertIsNotNone(launcher)
            close = translate("Kapat", language)
            try:
                session.execute("[...document.querySelectorAll('.title-bar button')].find(b => b.getAttribute('aria-label') === arguments[0]).click()",
                                close)
            except WebDriverError:
                pass  # the window may be gone before the driver answers
            wait_until_ended(launcher, 20)
            self.assertTrue(ended(launcher), "the refused launcher is still running")
        finally:
            driver.stop()
        self.assertEqual(folder_state(self.data), before, "the refused launcher wrote to its data folder")

    def test_1_enolck_in_english(self):
        self.refused_window("ENOLCK", "en")

    def test_2_eio_in_german(self):
        self.refused_window("EIO", "de")


class RefusedFromATerminal(LauncherCase):
    """A second launcher started from a terminal on the folder a first one holds: the terminal
    reads the refusal too, in the locale's language."""

    def refusal_on_the_terminal(self, output):
        first, own = self.start(output)
        try:
            environment = {**self.harness.environment, "LC_ALL": "de_DE.UTF-8"}
            second = subprocess.Popen([OPTIONS.launcher], env=environment, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
            told = b""
            try:
                wanted = translate(LOCKED, "de").encode() + b"\n"
                deadline = time.monotonic() + END_LIMIT
                while wanted not in told:
                    left = deadline - time.monotonic()
                    self.assertGreater(left, 0, f"the refusal never came on the terminal: {told!r}")
                    if select.select([second.stderr], [], [], left)[0]:
                        read = os.read(second.stderr.fileno(), 4096)
                        self.assertTrue(read, f"the refused launcher ended without the refusal: {told!r}")
                        told += read
            finally:
                if second.poll() is None:
                    second.terminate()
                second.communicate()
            # Its log lines go to the terminal too; none of them in Turkish.
            self.assertNotIn(LOCKED.encode(), told)
            # The first launcher goes on.
            self.assertIsNone(first.poll())
            self.assertTrue(self.bridge_answers())
            self.ask(first, signal.SIGTERM)
            self.assertEqual(self.wait_for_end(first), 0)
        finally:
            self.end(first)
        self.assert_left_nothing(own)

    def test_the_refusal_is_told_on_the_terminal_in_the_locales_language(self):
        self.run_case("a second launcher from a German terminal", 0, self.refusal_on_the_terminal)


if __name__ == "__main__":
    window_test_main(("--refused-calls-exec", {"required": True}))
