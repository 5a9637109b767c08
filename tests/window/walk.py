"""What the window tests that walk a road through the interface share: commands sent straight
to the native side, waits on the page, clicks, typing, the core's state and pictures."""

import time

from harness import WindowCase, wait_until_ended
from webdriver import WAIT_UNTIL, ChecksPageErrors


class Walk(WindowCase, ChecksPageErrors):
    """A test case whose class holds a harness and a WebDriver session (`session`) on the
    launcher's window, whose page's errors fail the test."""

    # Waits (at most the given seconds) until the expression is true, and gives its last value.
    def wait_for(self, expression, *arguments, seconds=30):
        # Long waits (a download, a game) are asked for in rounds, each within the driver's
        # script time limit.
        deadline = time.monotonic() + seconds
        while True:
            value = self.session.execute_async(WAIT_UNTIL % expression, *arguments, min(20, seconds))
            if value or time.monotonic() > deadline:
                break
        self.assertTrue(value, f"never true: {expression} {arguments}")
        return value

    def go(self, page, within=""):
        """Opens the page by its navigation button (the one inside `within`, when given)."""
        self.click(f'{within} [data-p="{page}"]'.strip())
        self.wait_for("document.documentElement.dataset.page === arguments[0]", page)

    def click(self, selector):
        self.wait_for("document.querySelector(arguments[0]) && !document.querySelector(arguments[0]).disabled", selector)
        self.session.execute("document.querySelector(arguments[0]).click()", selector)

    def type_into(self, selector, text):
        self.wait_for("document.querySelector(arguments[0]) !== null", selector)
        element = self.session.command("POST", "/element", {"using": "css selector", "value": selector})
        element_id = next(iter(element.values()))
        self.session.command("POST", f"/element/{element_id}/value", {"text": text})

    def replace_text(self, selector, text):
        """Empties the field, then types the text into it."""
        self.wait_for("document.querySelector(arguments[0]) !== null", selector)
        self.session.execute("const input = document.querySelector(arguments[0]); input.value = '';"
                             "input.dispatchEvent(new Event('input', {bubbles: true}))", selector)
        self.type_into(selector, text)

    def end_session(self):
        """Ends the class's session, if one is open, and waits until its launcher has ended; the
        class's `harness` started it."""
        if type(self).session is None:
            return
        launcher = self.harness.driver.browser_pid()
        type(self).session.delete()
        type(self).session = None
        if launcher is not None:
            wait_until_ended(launcher)

    def text_of(self, selector):
        return self.session.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector)

    def state(self):
        succeeded, reply = self.call("get_state")
        self.assertIs(succeeded, True, reply)
        return reply["state"]

    def state_when(self, ready, seconds):
        """The first state polled that is ready, or the last one polled once the seconds have
        passed. Judged on the state polled: asked again, the core may already be busy with the
        page's own Java check."""
        deadline = time.monotonic() + seconds
        while True:
            state = self.state()
            if ready(state) or time.monotonic() > deadline:
                return state
            time.sleep(0.1)

    def wait_until_idle(self, seconds=120):
        """Until a state says the core is idle."""
        state = self.state_when(lambda state: not state["busy"], seconds)
        self.assertFalse(state["busy"], state["status"])

    def wait_until_started(self, seconds=120):
        """Until the start's own work has ended: the version list and the page's own Java check,
        which the page sends once it holds an idle state. A step taken before it ends could see an
        idle core that the check makes busy right after."""
        state = self.state_when(lambda state: state["java_status"] is not None and not state["busy"], seconds)
        self.assertEqual((state["java_status"] is not None, state["busy"]), (True, False), state["status"])

    def wait_for_status(self, status, seconds=60):
        state = self.state_when(lambda state: state["status"] == status and not state["busy"], seconds)
        self.assertEqual((state["status"], state["busy"]), (status, False))

    def save_picture(self, path):
        # Taken once the fonts are there and the page's entrance animations have ended.
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.wait_for("document.getAnimations().every(a => a.playState !== 'running' || "
                      "a.effect.getComputedTiming().endTime === Infinity)")
        with open(path, "wb") as file:
            file.write(self.session.screenshot())
