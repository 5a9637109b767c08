"""The launcher's real window under Xvfb, driven through WebKit's WebDriver: the page, the
bridge with its permission set and the dispatcher, core events, the window operations, the
navigation rule and the content-security policy. One session serves every check, in order."""

import json
import os
import socket
import struct
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, wait_until_ended, window_test_main  # noqa: E402
from texts import translate  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL, ChecksPageErrors, WebDriverError  # noqa: E402

# Calls the native channel as the page's bridge does and settles with [succeeded, value]; the
# arguments "bytes" stand for a call with raw bytes.
CALL = ANSWER_OF + """
const [name, args, done] = arguments;
window.webkit.messageHandlers.zenvar.postMessage(args === 'bytes' ? {cmd: name, bytes: btoa('\\x01\\x02')} : {cmd: name, args: JSON.stringify(args)})
  .then(settled => done(['unanswered', String(settled)]), error => done(answerOf(error)));
"""

# Waits (at most ten seconds) until the expression is true, and gives its last value. The
# expression is part of the script: the page's policy forbids eval.

# The bridge.json of a launcher that was killed before it could take it away: another port and
# token, which the next start replaces.
STALE_BRIDGE = {"port": 4242, "token": "a" * 64}

# Xvfb's screen: larger than the window, so that the window manager leaves its size alone.
SCREEN = (1920, 1080)


def unused_loopback_address():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{probe.getsockname()[1]}/"


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


class LauncherWindow(WindowCase, ChecksPageErrors):
    @classmethod
    def prepare(cls):
        cls.bridge_file = os.path.join(cls.data, "zclient", "game", "bridge.json")
        os.makedirs(os.path.dirname(cls.bridge_file))
        with open(cls.bridge_file, "w", encoding="utf-8") as file:
            json.dump(STALE_BRIDGE, file)

    def call(self, name, args=None):
        return self.session.execute_async(CALL, name, {} if args is None else args)

    def wait_for(self, expression):
        value = self.session.execute_async(WAIT_UNTIL % expression, 10)
        self.assertTrue(value, f"never true: {expression}")
        return value

    def wait_until_idle(self):
        """Until the core runs no job (the start-up's version list, say); a bound only for a core
        that never ends its job, far beyond what a slow machine takes."""
        deadline = time.monotonic() + 120
        while self.call("get_state")[1]["state"]["busy"]:
            self.assertLess(time.monotonic(), deadline, "the core stayed busy")
            time.sleep(0.1)

    def inner_size(self):
        return self.session.execute("return [innerWidth, innerHeight]")

    def test_1_window_opens_with_the_page(self):
        self.assertEqual(self.session.url(), "zenvar://localhost/index.html")
        self.assertEqual(self.session.title(), "ZenvarLauncher")
        self.assertEqual(self.inner_size(), [1280, 830])
        # The state has come back from the core and its page is shown.
        self.wait_for("document.getElementById('pg') !== null")
        self.assertEqual(self.session.execute("return document.querySelector('.title-bar-title').textContent"),
                         "ZenvarLauncher")
        screenshot = self.session.screenshot()
        os.makedirs(OPTIONS.artifacts, exist_ok=True)
        with open(os.path.join(OPTIONS.artifacts, "first-screen.png"), "wb") as file:
            file.write(screenshot)
        self.assertEqual(png_size(screenshot), (1280, 830))

    def test_1b_the_bridge_replaces_a_stale_bridge_file(self):
        deadline = time.monotonic() + 20
        while True:
            with open(self.bridge_file, encoding="utf-8") as file:
                published = json.load(file)
            if published != STALE_BRIDGE or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertNotEqual(published, STALE_BRIDGE)
        request = urllib.request.Request(f"http://127.0.0.1:{published['port']}/v1/ping",
                                         headers={"Authorization": f"Bearer {published['token']}"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            self.assertEqual(json.load(answer), {"ok": True})

    def test_2_synchronous_and_asynchronous_commands(self):
        succeeded, memory = self.call("system_memory")
        self.assertIs(succeeded, True)
        self.assertGreater(memory["total_mb"], 0)
        self.assertLessEqual(memory["available_mb"], memory["total_mb"])
        succeeded, reply = self.call("get_state")
        self.assertIs(succeeded, True)
        self.assertEqual(sorted(reply), ["job", "news", "state"])
        self.assertIs(reply["state"]["load_failed"], False)

    def test_2b_every_path_of_the_origin_gets_an_asset_or_the_page(self):
        answers = self.session.execute_async("""
            const done = arguments[0];
            const paths = ['/%00', '/%2e%2e/%2e%2e/etc/passwd', '/' + '/'.repeat(8191), '/nothing-here', '/index.html'];
            Promise.all(paths.map(path => fetch(location.origin + path).then(response =>
                response.text().then(text => [response.status, text.includes('<div id="root"></div>')]))))
              .then(done, error => done(String(error)));""")
        self.assertEqual(answers, [[200, True]] * 5)

    def test_3_refusals_have_their_exact_texts(self):
        refusals = [
            ("get_statee", {}, "Command get_statee not allowed by ACL"),
            ("set_title", {"title": "x"}, "Command set_title not allowed by ACL"),
            ("emit", {"event": "zenvarlauncher://state"}, "Command emit not allowed by ACL"),
            ("", {}, "Command  not allowed by ACL"),
            ("set_fullscreen", {"fullscreen": "yes"},
             'invalid args `fullscreen` for command `set_fullscreen`: invalid type: string "yes", expected a boolean'),
            ("listen", "bytes", "invalid args `event` for command `listen`: command listen expected a value for key "
                                "event but the IPC call used a bytes payload"),
            ("select_account", {}, "invalid args `id` for command `select_account`: command select_account missing "
                                   "required key id"),
            ("get_news", {"refresh": "yes"},
             'invalid args `refresh` for command `get_news`: invalid type: string "yes", expected a boolean'),
        ]
        for name, args, text in refusals:
            with self.subTest(name=name):
                self.assertEqual(self.call(name, args), [False, text])

    def test_4_a_core_event_reaches_the_listener(self):
        # A cancel with nothing running changes nothing: no cancel text is left in the status. The
        # start-up's own jobs may still run on a busy machine: they end first.
        self.wait_until_idle()
        succeeded, reply = self.call("cancel_operation")
        self.assertIs(succeeded, True)
        self.assertNotIn("İptal isteniyor", reply["state"]["status"])
        self.wait_until_idle()
        succeeded, reply = self.call("list_versions", {"refresh": True})
        self.assertIs(succeeded, True)
        refreshing = "Sürüm listesi yenileniyor…"
        self.assertEqual(reply["state"]["status"], refreshing)
        # The status event of the core reaches the page's listener: the activity log shows it in
        # the display language.
        language = self.session.execute("return document.documentElement.lang")
        self.session.execute("document.querySelector('[data-p=\"activity\"]').click()")
        shown = translate(refreshing, language)
        self.wait_for(f"[...document.querySelectorAll('.activity-entry :is(.activity-text, .activity-step)')].some(e => e.textContent === {shown!r})")
        self.assertTrue(self.session.execute(
            "return performance.getEntriesByName('zenvar:first-state-event').length === 1"))

    def test_5_window_operations(self):
        self.assertEqual(self.call("is_fullscreen"), [True, False])
        self.assertEqual(self.call("set_fullscreen", {"fullscreen": True}), [True, None])
        self.wait_for("innerWidth === %d && innerHeight === %d" % SCREEN)
        self.assertEqual(self.call("is_fullscreen"), [True, True])
        self.assertEqual(self.call("set_fullscreen", {"fullscreen": False}), [True, None])
        self.wait_for("innerHeight === 830")
        self.assertEqual(self.call("is_fullscreen"), [True, False])

        self.assertEqual(self.call("toggle_maximize"), [True, None])
        self.wait_for("innerWidth === %d && innerHeight === %d" % SCREEN)
        self.assertEqual(self.call("toggle_maximize"), [True, None])
        self.wait_for("innerHeight === 830")

        self.assertEqual(self.call("minimize"), [True, None])
        self.wait_for("document.hidden")
        self.assertEqual(self.call("unminimize"), [True, None])
        self.wait_for("!document.hidden")
        self.assertEqual(self.call("set_focus"), [True, None])
        self.wait_for("document.hasFocus()")
        self.assertEqual(self.call("start_dragging"), [True, None])

        # The browser's zoom keys and Ctrl with the wheel change nothing.
        control = "\ue009"
        self.session.command("POST", "/actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": control}, {"type": "keyDown", "value": "+"},
                {"type": "keyUp", "value": "+"}, {"type": "keyDown", "value": "-"}, {"type": "keyUp", "value": "-"},
                {"type": "pause", "duration": 0}, {"type": "keyUp", "value": control}]},
            {"type": "wheel", "id": "wheel", "actions": [
                {"type": "pause", "duration": 0}, {"type": "pause", "duration": 0}, {"type": "pause", "duration": 0},
                {"type": "pause", "duration": 0}, {"type": "pause", "duration": 0},
                {"type": "scroll", "x": 300, "y": 300, "deltaX": 0, "deltaY": -300},
                {"type": "pause", "duration": 0}]}]})
        self.assertEqual(self.session.execute("return [innerWidth, innerHeight, visualViewport.scale]"), [1280, 830, 1])

        # Never smaller than 600 × 500.
        self.session.set_window_rect(width=300, height=300)
        self.wait_for("innerWidth === 600 && innerHeight === 500")

    def test_6_navigation_to_an_outside_address_is_refused(self):
        self.session.execute("window.__samePage = true")
        for address in [unused_loopback_address(), "zenvar://user@localhost/index.html"]:
            with self.subTest(address=address):
                self.session.execute("location.href = arguments[0]", address)
                # The decision is taken before the channel's next answer comes back.
                self.assertEqual(self.call("is_fullscreen"), [True, False])
                self.assertEqual(self.session.url(), "zenvar://localhost/index.html")
                self.assertIs(self.session.execute("return window.__samePage"), True)
        self.assertIsNone(self.session.execute("return window.open(arguments[0])", unused_loopback_address()))
        self.assertEqual(len(self.session.window_handles()), 1)

    def test_7_inline_script_refused_inline_style_works(self):
        color = self.session.execute("""
            const element = document.createElement('div');
            element.setAttribute('style', 'color: rgb(1, 2, 3)');
            document.body.appendChild(element);
            return getComputedStyle(element).color;""")
        self.assertEqual(color, "rgb(1, 2, 3)")
        violations = self.session.execute_async("""
            const [outside, done] = arguments;
            const seen = [];
            document.addEventListener('securitypolicyviolation', event => {
              seen.push(event.violatedDirective);
              if (seen.length === 3) done(seen.sort());
            });
            const inline = document.createElement('script');
            inline.textContent = 'window.__inlineRan = true';
            document.body.appendChild(inline);
            const foreign = document.createElement('script');
            foreign.src = outside + 'script.js';
            document.body.appendChild(foreign);
            fetch(outside).catch(() => undefined);
            setTimeout(() => done(seen.sort()), 5000);""", unused_loopback_address())
        self.assertEqual(violations, ["connect-src", "script-src-elem", "script-src-elem"])
        self.assertIsNone(self.session.execute("return window.__inlineRan ?? null"))

    def test_8_closing_the_window_ends_the_program(self):
        launcher = self.harness.driver.browser_pid()
        self.assertIsNotNone(launcher)
        # The answer may not come back, nor the script's: the program ends with its window.
        try:
            self.session.execute("window.webkit.messageHandlers.zenvar.postMessage({cmd: 'close', args: '{}'})"
                                 ".catch(() => undefined)")
        except WebDriverError:
            pass
        wait_until_ended(launcher)
        with self.assertRaises(WebDriverError):
            self.session.url()
        # The bridge's token does not outlive the launcher on disk.
        self.assertFalse(os.path.exists(self.bridge_file))


if __name__ == "__main__":
    window_test_main()
