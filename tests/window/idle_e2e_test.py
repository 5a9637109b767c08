"""An idle window rests, in the real window: its endless animations and the background particles
run while the window is used, hold still once nobody has touched it for 20 s and while it is
minimised, and go on at the next input."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import window_test_main  # noqa: E402
from walk import Walk  # noqa: E402

IDLE_SECONDS = 20

ENDLESS = "document.getAnimations().filter(a => a.effect.getComputedTiming().iterations === Infinity)"
ENDLESS_IN = "(%s.length > 0 && %s.every(a => a.playState === '%%s'))" % (ENDLESS, ENDLESS)
RESTING = "document.documentElement.dataset.resting === '%s'"
# Two pictures of the particles' canvas, four display frames and at least a fifth of a second
# apart (a loaded machine draws few frames): equal when the particles hold still.
PARTICLES_MOVE = """
const [done] = arguments;
const canvas = document.getElementById('fx');
const first = canvas.toDataURL();
const started = performance.now();
let frames = 0;
const frame = () => ++frames >= 4 && performance.now() - started >= 200 ? done(canvas.toDataURL() !== first)
                                                                      : requestAnimationFrame(frame);
requestAnimationFrame(frame);
"""


class IdleWindow(Walk):
    reduced_motion = False  # the animations and particles under test run

    def move_pointer(self, x):
        self.session.command("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "actions": [
            {"type": "pointerMove", "x": x, "y": 400, "duration": 0}]}]})

    def assert_moving(self):
        self.wait_for(RESTING % "false")
        self.wait_for(ENDLESS_IN % "running")
        self.assertTrue(self.session.execute_async(PARTICLES_MOVE), "the particles hold still")

    def test_1_rests_after_a_while_without_input_and_moves_on_at_the_next(self):
        # The first start's language choice is a modal dialog, under which the decoration rests.
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click('[data-language="en"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.getElementById('pg') !== null")
        # An unfocused window rests whatever the input: the focus is not left to the window
        # manager, which may not give it to a window that took long to map.
        self.assertEqual(self.call("set_focus"), [True, None])
        moved = time.monotonic()  # the input may reach the page before the command returns
        self.move_pointer(600)
        self.assert_moving()

        self.wait_for(RESTING % "true", seconds=IDLE_SECONDS + 20)
        self.assertGreaterEqual(time.monotonic() - moved, IDLE_SECONDS - 0.5)
        self.assertTrue(self.session.execute(f"return {ENDLESS_IN % 'paused'}"),
                        self.session.execute(f"return {ENDLESS}.map(a => [a.animationName, a.playState])"))
        # Every one of them was recognised as endless where it started.
        self.assertTrue(self.session.execute(f"return {ENDLESS}.every(a => a.effect.target.hasAttribute('data-endless'))"))
        self.assertFalse(self.session.execute_async(PARTICLES_MOVE), "the particles still move")

        self.move_pointer(700)
        self.assert_moving()

    def test_2_a_minimised_window_rests_at_once(self):
        self.assertEqual(self.call("minimize"), [True, None])
        self.wait_for("document.hidden && " + RESTING % "true")
        self.assertTrue(self.session.execute(f"return {ENDLESS_IN % 'paused'}"))
        self.assertEqual(self.call("unminimize"), [True, None])
        self.assertEqual(self.call("set_focus"), [True, None])
        self.wait_for("!document.hidden")
        self.assert_moving()


if __name__ == "__main__":
    window_test_main()
