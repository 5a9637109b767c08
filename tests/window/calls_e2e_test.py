"""The page's calls under load, through the window's real channel: a call answered after a long
wait while hundreds of others overlap it, several calls held across the view's idle times and
answered together while others overlap them, and bursts of calls with multi-megabyte arguments,
an unknown name of ten megabytes and arguments of eight megabytes of the wrong type among them.
The launcher answers every call, with the command layer's refusal where a call passes a bound,
never repeating a long argument, and stays up (the sanitizers watch its memory). A page loaded
again while its large calls are held starts with none of their allowance."""

import functools
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, WindowCase, window_test_main  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL, ChecksPageErrors, WebDriverError  # noqa: E402

MAX_ARGUMENT_BYTES = 8 * 1024 * 1024
HELD_ARGUMENT_BYTES = 2 * MAX_ARGUMENT_BYTES

# The longest hold the test executable allows, far beyond the test's own waits: a call held so
# answers when the holds are released.
UNTIL_RELEASED = 120_000

# Holds one call for `milliseconds`; its answer lands in window.__held.
HOLD = ANSWER_OF + """
const [milliseconds] = arguments;
window.__held = null;
window.webkit.messageHandlers.zenvar.postMessage({cmd: 'test_hold_answer', args: JSON.stringify({milliseconds, bytes: 64})})
  .then(settled => ['unanswered', String(settled)], answerOf).then(answer => { window.__held = answer; });
"""

# `count` ordinary calls at once (a synchronous command, asynchronous ones, one that asks the core
# and a window operation) with the release of the held call among them; then, once the held call
# has its answer, `count` more. Answers the release's answer (how many calls it found held), the
# held call's answer and the first few ordinary answers that were neither successes nor the core's
# refusal of a full queue (which holds 32 requests).
OVERLAP = ANSWER_OF + """
const [count, done] = arguments;
const names = ['get_state', 'system_memory', 'read_appearance', 'is_fullscreen'];
const post = (cmd, args) => window.webkit.messageHandlers.zenvar.postMessage({cmd, args})
  .then(settled => ['unanswered', String(settled)], answerOf);
const calls = () => Promise.all(Array.from({length: count}, (_, index) => post(names[index % names.length], '{}')));
const held = () => new Promise(resolve => {
  const poll = () => window.__held ? resolve(window.__held) : setTimeout(poll, 5);
  poll();
});
(async () => {
  const first = calls();
  const released = post('test_held_answers', JSON.stringify({release: true}));
  const answer = await held();
  const answers = [...await first, ...await calls()];
  const failed = answers.filter(([succeeded, value]) => succeeded !== true && value !== 'Komut kuyruğu dolu.');
  done({released: await released, held: answer, calls: answers.length, failed: failed.slice(0, 3)});
})();
"""

# Rounds of calls to the test executable's test_hold_answer, one round every `gap` ms, each call
# held until the same moment, `rounds` × `gap` ms after the first round, and answered with `bytes`
# characters. The view lets go of the engine context in which it read a message after ten idle
# seconds, and reads the next message in a new one: each round is read in a context of its own,
# gone by the time of the answers, which come while waves of ordinary calls, started a second
# before them in yet another context, overlap them. Answers how many held answers were whole, the
# first few that were not, how many ordinary calls were made and the first few of those that were
# neither successes nor the core's refusal of a full queue.
HELD_ACROSS_IDLE_TIMES = ANSWER_OF + """
const [rounds, perRound, gap, bytes, done] = arguments;
const post = (cmd, args) => window.webkit.messageHandlers.zenvar.postMessage({cmd, args: JSON.stringify(args)})
  .then(settled => ['unanswered', String(settled)], answerOf);
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const names = ['get_state', 'system_memory', 'read_appearance', 'is_fullscreen'];
(async () => {
  const held = [];
  let unanswered = rounds * perRound;
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < perRound; i++) {
      held.push(post('test_hold_answer', {milliseconds: (rounds - round) * gap, bytes}).finally(() => unanswered--));
    }
    await pause(round + 1 < rounds ? gap : gap - 1000);
  }
  const ordinary = [];
  for (let waves = 0; unanswered > 0 || waves < 20; waves++) {
    const wave = Array.from({length: 40}, (_, index) => post(names[index % names.length], {}));
    ordinary.push(...wave);
    await Promise.race([Promise.all(wave), pause(50)]);
  }
  const whole = 'h'.repeat(bytes);
  const answers = await Promise.all(held);
  const broken = answers.filter(([succeeded, value]) => succeeded !== true || value !== whole)
    .map(([succeeded, value]) => [succeeded, String(value).slice(0, 200)]);
  const failed = (await Promise.all(ordinary))
    .filter(([succeeded, value]) => succeeded !== true && value !== 'Komut kuyruğu dolu.');
  done({whole: answers.length - broken.length, broken: broken.slice(0, 3), calls: ordinary.length,
        failed: failed.slice(0, 3)});
})();
"""

# Sends every call of the list at once, its arguments as one JSON text as the page's channel sends
# them, and answers the answers, each as [succeeded, value], values of more than 300 characters
# shortened to their length. A call is {name, args} with, optionally, `pad`: a key "pad" added to
# the arguments holding that many characters (`pad_with`, else "x"), under the key `pad_key` when
# given; `bytes`: that many raw bytes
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
const message = ({name, args, pad, pad_with, pad_key, bytes, name_repeat, object}) => {
  const cmd = name_repeat ? text(name_repeat[0], name_repeat[1]) : name;
  if (bytes) return {cmd, bytes: btoa(text('\\x01', bytes))};
  const values = pad ? {...args, [pad_key ?? 'pad']: text(pad_with ?? 'x', pad)} : args;
  return {cmd, args: object ? values : JSON.stringify(values)};
};
const short = ([succeeded, value]) =>
  [succeeded, typeof value === 'string' && value.length > 300 ? value.length : value];
Promise.all(calls.map(call => window.webkit.messageHandlers.zenvar.postMessage(message(call))
  .then(settled => ['unanswered', String(settled)], answerOf).then(short))).then(done);
"""


@functools.cache
def call_refusals():
    """The refusals of the calls' bounds as the native side writes them, from the interface's copy
    of them that the build writes."""
    with open(OPTIONS.command_types, encoding="utf-8") as types:
        block = types.read().split("export const CALL_REFUSALS = {", 1)[1].split("} as const;", 1)[0]
    return {key: json.loads(text) for key, text in re.findall(r'(\w+): ("(?:[^"\\]|\\.)*")', block)}


def refusal(kind, **values):
    return re.sub(r"\{(\w+)\}", lambda placeholder: str(values[placeholder[1]]), call_refusals()[kind])


def held_refusal(name):
    """The refusal by the page's allowance, up to the sizes it names, and after them."""
    start, end = refusal("heldArguments", name=name, count="\0", size="\0", total=HELD_ARGUMENT_BYTES).split("\0", 1)
    return start, end.rsplit("\0", 1)[1]


def oversized(name, size, limit=MAX_ARGUMENT_BYTES):
    return refusal("oversizedArguments", name=name, size=size, total=limit)


def overlong(name, characters):
    return refusal("overlongArguments", name=name, count=characters, total=MAX_ARGUMENT_BYTES)


class CallsUnderLoad(WindowCase, ChecksPageErrors):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Megabytes of arguments cross the view's processes at a few hundred milliseconds each
        # under the sanitizers: a burst takes longer than the driver's default 30 s.
        cls.session.set_script_timeout(180)
        cls.launcher = cls.harness.driver.browser_pid()
        assert cls.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 20)

    def burst(self, calls):
        return self.session.execute_async(BURST, calls)

    def launcher_runs(self):
        try:
            with open(f"/proc/{self.launcher}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            return False

    def assert_launcher_answers(self):
        self.assertTrue(self.launcher_runs(), "the launcher is gone")
        [(succeeded, reply)] = self.burst([{"name": "get_state", "args": {}}])
        self.assertIs(succeeded, True, reply)

    def test_1_a_call_answered_after_a_long_wait_while_others_overlap_it(self):
        # The view's engine lets go of the context in which it read the call after ten idle
        # seconds, and reads the next call in a new one; the call stays held past that, until its
        # release, sent among the overlapping calls, lets it answer while they are answered. The
        # page stays idle for longer than the view's idle time; the outcome hangs on the release.
        self.session.execute(HOLD, UNTIL_RELEASED)
        for _ in range(1200):
            if self.held_answers() == 1:
                break
            time.sleep(0.05)
        else:
            self.fail("the call was never held")
        time.sleep(12)
        result = self.session.execute_async(OVERLAP, 300)
        self.assertEqual(result["released"], [True, 1], "the held call had ended before its release")
        self.assertEqual(result["held"], [True, "h" * 64])
        self.assertEqual(result["calls"], 600)
        self.assertEqual(result["failed"], [])
        self.assert_launcher_answers()

    def test_2_calls_held_across_the_views_idle_times_are_answered_while_others_overlap(self):
        # Two rounds twelve seconds apart, answered twelve seconds after the second: the first
        # round's context is replaced twice before the answers, the second's once. An answer made
        # as an engine value of its call's context killed the launcher here every time in the
        # plain build (scripts/test with ZENVARLAUNCHER_SKIP_SANITIZERS=1). With AddressSanitizer
        # in the process the engine's own allocator gives way to the system's, which takes such a
        # value apart without noticing: the sanitizer build cannot show that fault.
        rounds, per_round, gap, size = 2, 3, 12_000, 8 * 1024
        try:
            result = self.session.execute_async(HELD_ACROSS_IDLE_TIMES, rounds, per_round, gap, size)
        except WebDriverError as error:
            self.assertTrue(self.launcher_runs(), f"the launcher ended while the held calls were answered ({error})")
            raise
        self.assertEqual(result["broken"], [])
        self.assertEqual(result["whole"], rounds * per_round)
        self.assertGreaterEqual(result["calls"], 800)
        self.assertEqual(result["failed"], [])
        self.assert_launcher_answers()

    def test_3_bursts_of_large_calls_are_answered_within_their_bounds(self):
        three_mib, ten_mib = 3 * 1024 * 1024, 10 * 1024 * 1024
        # JSON text of {"pad": <n characters>}.
        padded = lambda n: n + len('{"pad":""}')  # noqa: E731
        held_start, held_end = held_refusal("get_state")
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
                        self.assertTrue(value.startswith(held_start), value)
                        self.assertTrue(value.endswith(held_end), value)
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

    def test_4_the_largest_arguments_the_interface_sends_are_read(self):
        # The wizard's largest background (6,990,000 characters as it prepares one) and an icon
        # of 90,000: read, and refused by the command's own check of the pictures, not by a bound.
        args = {"name": "Büyük", "versionId": "1.21.4", "loader": "Vanilla", "loaderVersion": None,
                "appearance": {"description": "", "icon": "i" * 90_000, "background": "b" * 6_990_000}}
        [answer] = self.burst([{"name": "create_wizard_profile", "args": args}])
        self.assertEqual(answer, [False, "Görsel PNG olarak hazırlanmalı."])

    def test_5_wrong_typed_megabytes_come_back_short(self):
        # A text of eight megabytes where a boolean belongs: each call is refused by the argument's
        # type and its first hundred characters, or, beyond the two the page's allowance holds at
        # once, by that allowance; no answer repeats the text.
        text_length = MAX_ARGUMENT_BYTES - len('{"refresh":""}')
        answers = self.burst([{"name": "get_news", "args": {}, "pad": text_length, "pad_key": "refresh"}] * 12)
        wrong_type = ('invalid args `refresh` for command `get_news`: invalid type: string "' + "x" * 100
                      + '…", expected a boolean')
        held_start, held_end = held_refusal("get_news")
        for succeeded, value in answers:
            self.assertIs(succeeded, False)
            self.assertIsInstance(value, str)  # no value of more than 300 characters
            self.assertTrue(value == wrong_type or (value.startswith(held_start) and value.endswith(held_end)), value)
        self.assertGreaterEqual(sum(value == wrong_type for _, value in answers), 2)
        self.assert_launcher_answers()

    def held_answers(self, release=False):
        """How many test_hold_answer calls the launcher holds now; with release, they all answer."""
        [(succeeded, count)] = self.burst([{"name": "test_held_answers", "args": {"release": release}}])
        self.assertIs(succeeded, True, count)
        return count

    def test_6_a_page_loaded_again_is_not_held_back_by_the_calls_of_the_one_before(self):
        # Two held calls of seven megabytes each fill the page's allowance of large arguments; the
        # page is loaded again while they are held, and the new page's own large call is taken
        # while they are still held.
        seven_mib = 7 * 1024 * 1024
        self.session.execute(ANSWER_OF + """
const [milliseconds, pad] = arguments;
const args = JSON.stringify({milliseconds, bytes: 64, pad: 'p'.repeat(pad)});
for (let i = 0; i < 2; i++) window.webkit.messageHandlers.zenvar.postMessage({cmd: 'test_hold_answer', args});
""", 120_000, seven_mib)
        for _ in range(1200):
            if self.held_answers() >= 2:
                break
            time.sleep(0.05)
        else:
            self.fail("the two calls were never held")
        [(succeeded, refusal)] = self.burst([{"name": "get_state", "args": {}, "pad": seven_mib}])
        self.assertIs(succeeded, False)
        self.assertTrue(refusal.startswith(held_refusal("get_state")[0]), refusal)

        self.session.command("POST", "/refresh", {})
        self.assertTrue(self.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 60))
        [(succeeded, reply)] = self.burst([{"name": "get_state", "args": {}, "pad": seven_mib}])
        self.assertIs(succeeded, True, reply)
        # Released only now: their answers go to the page that is gone.
        self.assertEqual(self.held_answers(release=True), 2, "the held calls had ended before the new page's call")
        self.assert_launcher_answers()

if __name__ == "__main__":
    window_test_main(("--command-types", {"required": True}))
