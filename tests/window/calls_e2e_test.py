"""The page's calls under load, through the window's real channel: a call answered after a long
wait while hundreds of others overlap it, and bursts of calls with multi-megabyte arguments, an
unknown name of ten megabytes among them. The launcher answers every call, with the command
layer's refusal where a call passes a bound, and stays up (the sanitizers watch its memory)."""

import os
import socket
import sys
import threading
import time
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from harness import WindowHarness, window_test_arguments  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL, ChecksPageErrors  # noqa: E402

OPTIONS = None
# The music service's sign-in listens here (a fixed port: the test holds it alone).
SIGN_IN_PORT = 43821
MAX_ARGUMENT_BYTES = 8 * 1024 * 1024
HELD_ARGUMENT_BYTES = 2 * MAX_ARGUMENT_BYTES

# Starts the music service's sign-in, which waits for the browser; its answer lands in
# window.__held.
HOLD = ANSWER_OF + """
window.__held = null;
window.webkit.messageHandlers.zenvar.postMessage({cmd: 'spotify_login', args: '{}'})
  .then(settled => ['unanswered', String(settled)], answerOf).then(answer => { window.__held = answer; });
"""

# `count` ordinary calls at once (a synchronous command, asynchronous ones, one that asks the core
# and a window operation); then, once the held call has its answer, `count` more. Answers the held
# call's answer and the first few ordinary answers that were neither successes nor the core's
# refusal of a full queue (which holds 32 requests).
OVERLAP = ANSWER_OF + """
const [count, done] = arguments;
const names = ['get_state', 'system_memory', 'read_appearance', 'is_fullscreen'];
const call = index => window.webkit.messageHandlers.zenvar.postMessage({cmd: names[index % names.length], args: '{}'})
  .then(settled => ['unanswered', String(settled)], answerOf);
const calls = () => Promise.all(Array.from({length: count}, (_, index) => call(index)));
const held = () => new Promise(resolve => {
  const poll = () => window.__held ? resolve(window.__held) : setTimeout(poll, 5);
  poll();
});
(async () => {
  const first = calls();
  const answer = await held();
  const answers = [...await first, ...await calls()];
  const failed = answers.filter(([succeeded, value]) => succeeded !== true && value !== 'Komut kuyruğu dolu.');
  done({held: answer, calls: answers.length, failed: failed.slice(0, 3)});
})();
"""

# Sends every call of the list at once, its arguments as one JSON text as the page's channel sends
# them, and answers the answers, each as [succeeded, value], values of more than 300 characters
# shortened to their length. A call is {name, args} with, optionally, `pad`: a key "pad" added to
# the arguments holding that many characters (`pad_with`, else "x"); `bytes`: that many raw bytes
# in place of the arguments; `name_repeat`: [character, count] in place of the name; `object`:
# the arguments sent as an object instead of a text.
BURST = ANSWER_OF + """
const [calls, done] = arguments;
const texts = new Map();
const text = (character, length) => {
  const key = character + length;
  if (!texts.has(key)) texts.set(key, character.repeat(length));
  return texts.get(key);
};
const message = ({name, args, pad, pad_with, bytes, name_repeat, object}) => {
  const cmd = name_repeat ? text(name_repeat[0], name_repeat[1]) : name;
  if (bytes) return {cmd, bytes: btoa(text('\\x01', bytes))};
  const values = pad ? {...args, pad: text(pad_with ?? 'x', pad)} : args;
  return {cmd, args: object ? values : JSON.stringify(values)};
};
const short = ([succeeded, value]) =>
  [succeeded, typeof value === 'string' && value.length > 300 ? value.length : value];
Promise.all(calls.map(call => window.webkit.messageHandlers.zenvar.postMessage(message(call))
  .then(settled => ['unanswered', String(settled)], answerOf).then(short))).then(done);
"""


def wait_for_listener(port, limit=30.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"nothing listens on port {port}")


def oversized(name, size, limit=MAX_ARGUMENT_BYTES):
    return f"Command {name} arguments of {size} bytes exceed the limit of {limit} bytes"


def overlong(name, characters):
    return f"Command {name} arguments of {characters} characters exceed the limit of {MAX_ARGUMENT_BYTES} bytes"


class CallsUnderLoad(ChecksPageErrors):
    @classmethod
    def setUpClass(cls):
        # xdg-open hands the sign-in's address to a browser that opens nothing: the sign-in waits
        # until the test answers its listener.
        os.environ["BROWSER"] = "/bin/true"
        cls.harness = WindowHarness(OPTIONS.launcher, OPTIONS.mirror).__enter__()
        cls.session = cls.harness.session()
        # Megabytes of arguments cross the view's processes at a few hundred milliseconds each
        # under the sanitizers: a burst takes longer than the driver's default 30 s.
        cls.session.command("POST", "/timeouts", {"script": 180_000})
        cls.launcher = cls.harness.driver.browser_pid()
        assert cls.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 20)

    @classmethod
    def tearDownClass(cls):
        cls.harness.__exit__(None, None, None)

    def burst(self, calls):
        return self.session.execute_async(BURST, calls)

    def assert_launcher_answers(self):
        self.assertTrue(os.path.exists(f"/proc/{self.launcher}"), "the launcher is gone")
        [(succeeded, reply)] = self.burst([{"name": "get_state", "args": {}}])
        self.assertIs(succeeded, True, reply)

    def test_1_a_call_answered_after_a_long_wait_while_others_overlap_it(self):
        self.session.execute(HOLD)
        wait_for_listener(SIGN_IN_PORT)
        # The view's engine lets go of the context in which it read the call after ten idle
        # seconds, and reads the next call in a new one; the held call is answered after that.
        time.sleep(12)

        def answer_the_sign_in():
            time.sleep(0.3)  # within the first of the overlapping calls
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{SIGN_IN_PORT}/callback?state=other&code=c", timeout=10)
            except urllib.error.HTTPError as page:  # the sign-in's page of failure
                self.assertEqual(page.code, 400)

        browser = threading.Thread(target=answer_the_sign_in)
        browser.start()
        result = self.session.execute_async(OVERLAP, 300)
        browser.join()
        self.assertEqual(result["held"], [False, "Spotify yanıtı doğrulanamadı (state eşleşmiyor)."])
        self.assertEqual(result["calls"], 600)
        self.assertEqual(result["failed"], [])
        self.assert_launcher_answers()

    def test_2_bursts_of_large_calls_are_answered_within_their_bounds(self):
        three_mib, ten_mib = 3 * 1024 * 1024, 10 * 1024 * 1024
        # JSON text of {"pad": <n characters>}.
        padded = lambda n: n + len('{"pad":""}')  # noqa: E731
        held_refusal = "Command get_state refused: the calls being handled hold "
        for round_ in range(2):
            with self.subTest(round=round_):
                calls = ([{"name": "get_state", "args": {}, "pad": three_mib}] * 6
                         + [{"name": "get_state", "args": {}, "pad": ten_mib}] * 2
                         + [{"name": "get_state", "bytes": ten_mib}]
                         + [{"name": "set_fullscreen", "args": {"fullscreen": False}, "pad": ten_mib}]
                         + [{"name_repeat": ["ğ", 5 * 1024 * 1024], "args": {}}]
                         # Within the bound by its characters, beyond it by its bytes.
                         + [{"name": "get_state", "args": {}, "pad": 5 * 1024 * 1024, "pad_with": "ğ"}]
                         # Beyond the bound of the window's own operations only.
                         + [{"name": "set_fullscreen", "args": {"fullscreen": False}, "pad": 100_000}]
                         + [{"name": "get_state", "args": {}, "object": True}]
                         + [{"name": "system_memory", "args": {}}] * 20)
                answers = self.burst(calls)
                large, too_large = answers[:6], answers[6:8]
                for succeeded, value in large:
                    if succeeded is not True:
                        self.assertEqual(succeeded, False)
                        self.assertTrue(value.startswith(held_refusal), value)
                        self.assertTrue(value.endswith(f"would pass the limit of {HELD_ARGUMENT_BYTES} bytes"), value)
                # At least the first two fit.
                self.assertGreaterEqual(sum(succeeded is True for succeeded, _ in large), 2)
                # Refused by their length before they are read, by their size, or by their kind.
                self.assertEqual(too_large, [[False, overlong("get_state", padded(ten_mib))]] * 2)
                self.assertEqual(answers[8], [False, oversized("get_state", ten_mib)])
                self.assertEqual(answers[9], [False, overlong("set_fullscreen", padded(ten_mib) + len(',"fullscreen":false'))])
                self.assertEqual(answers[10], [False, f"Command {'ğ' * 100} not allowed by ACL"])
                self.assertEqual(answers[11], [False, oversized("get_state", padded(ten_mib))])
                self.assertEqual(answers[12], [False, oversized("set_fullscreen", padded(100_000) + len(',"fullscreen":false'), 65536)])
                self.assertEqual(answers[13], [False, "invalid invocation: the command arguments must be a JSON text"])
                self.assertEqual([succeeded for succeeded, _ in answers[14:]], [True] * 20)
                self.assert_launcher_answers()

    def test_3_the_largest_arguments_the_interface_sends_are_read(self):
        # The wizard's largest background (6,990,000 characters as it prepares one) and an icon
        # of 90,000: read, and refused by the command's own check of the pictures, not by a bound.
        args = {"name": "Büyük", "versionId": "1.21.4", "loader": "Vanilla", "loaderVersion": None,
                "appearance": {"description": "", "icon": "i" * 90_000, "background": "b" * 6_990_000}}
        [answer] = self.burst([{"name": "create_wizard_profile", "args": args}])
        self.assertEqual(answer, [False, "Görsel PNG olarak hazırlanmalı."])

if __name__ == "__main__":
    OPTIONS, argv = window_test_arguments()
    unittest.main(argv=argv)
