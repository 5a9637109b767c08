"""A small W3C WebDriver client over plain HTTP (urllib), and the WebKitWebDriver process that
drives the launcher's own window. Used by the window's end-to-end tests and its benchmark."""

import base64
import json
import os
import socket
import subprocess
import time
import unittest
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


# An asynchronous script that polls a JavaScript expression (formatted in with %) until it is true
# or the seconds given as the script's last argument have passed, and answers its last value. It
# polls on a timer, not on display frames: a minimised page draws no frames, so a wait for
# `document.hidden` would otherwise never answer.
WAIT_UNTIL = """
const [seconds, done] = [arguments[arguments.length - 2], arguments[arguments.length - 1]];
const until = performance.now() + seconds * 1000;
const poll = () => {
  const value = (%s);
  if (value || performance.now() > until) done(value); else setTimeout(poll, 20);
};
poll();
"""


# Redraws one corner pixel of the page every frame, in turns fully and nearly transparent, until
# window.__zenvarKeepDrawing() is called; settles after two frames have been drawn.
KEEP_DRAWING = """
const done = arguments[arguments.length - 1];
const pixel = document.createElement('div');
pixel.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
document.documentElement.appendChild(pixel);
let frame = 0, drawn = 0;
const draw = () => {
  pixel.style.background = drawn % 2 ? 'rgba(0,0,0,0)' : 'rgba(0,0,0,0.004)';
  if (++drawn === 2) done();
  frame = requestAnimationFrame(draw);
};
window.__zenvarKeepDrawing = () => { cancelAnimationFrame(frame); pixel.remove(); delete window.__zenvarKeepDrawing; };
frame = requestAnimationFrame(draw);
"""

# Defines answerOf(error): the window's answer to a postMessage as [succeeded, value]. The
# window's envelope text arrives as the message of the rejected promise; a promise that resolves
# was settled without an answer, and a rejection of the view's own gives ['rejected', text].
ANSWER_OF = """
const answerOf = error => {
  try { return JSON.parse(error.message); } catch { return ['rejected', String(error)]; }
};
"""

# Calls the native channel as the page's bridge does and settles with [succeeded, value].
CALL = ANSWER_OF + """
const [name, args, done] = arguments;
window.webkit.messageHandlers.zenvar.postMessage({cmd: name, args: JSON.stringify(args)})
  .then(settled => done(['unanswered', String(settled)]), error => done(answerOf(error)));
"""

# Runs in the launcher's page before the page's own scripts (the test-hooks launcher injects the
# script of ZENVARLAUNCHER_TEST_PAGE_SCRIPT): keeps every uncaught error, unhandled rejection and
# console.error of the page, for Session.page_errors.
PAGE_ERROR_COLLECTOR = """
(() => {
  const caught = [];
  Object.defineProperty(window, '__zenvarPageErrors', {value: caught});
  const text = value => {
    if (value instanceof Error) return `${value.name}: ${value.message}\n${value.stack ?? ''}`;
    if (typeof value === 'string') return value;
    try { return JSON.stringify(value) ?? String(value); } catch { return String(value); }
  };
  addEventListener('error', event =>
    caught.push(`error: ${event.error ? text(event.error) : event.message} (${event.filename}:${event.lineno})`));
  addEventListener('unhandledrejection', event => caught.push(`unhandled rejection: ${text(event.reason)}`));
  const original = console.error;
  console.error = function (...values) {
    caught.push(`console.error: ${values.map(text).join(' ')}`);
    return original.apply(this, values);
  };
})();
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listens_on(pid, port):
    """Whether the process holds a listening TCP socket on this port (of any address)."""
    try:
        sockets = set()
        for descriptor in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{descriptor}")
            except OSError:
                continue
            if target.startswith("socket:["):
                sockets.add(target[len("socket:["):-1])
        for table in ("tcp", "tcp6"):
            with open(f"/proc/{pid}/net/{table}") as lines:
                next(lines)
                for line in lines:
                    fields = line.split()
                    local_port = int(fields[1].rsplit(":", 1)[1], 16)
                    if local_port == port and fields[3] == "0A" and fields[9] in sockets:
                        return True
    except OSError:
        pass
    return False


class Driver:
    """A WebKitWebDriver process on a port of its own; one session at a time.

    The port is a free one picked just before the driver starts, which another program (another
    test's mirror, any outgoing connection) can take meanwhile: the driver then cannot listen and
    ends, and it is started again on a new port. Only an answer from a port that this driver
    listens on counts, so that another test's driver is never taken for it."""

    def __init__(self, environment, start_limit=20.0, attempts=5):
        environment = {**environment, "ZENVARLAUNCHER_TEST_PAGE_SCRIPT": PAGE_ERROR_COLLECTOR}
        for attempt in range(attempts):
            self.port = free_port()
            self.base = f"http://127.0.0.1:{self.port}"
            self.process = subprocess.Popen(
                ["WebKitWebDriver", f"--port={self.port}"],
                env=environment,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            if self._ready(start_limit):
                return
        raise WebDriverError(f"WebKitWebDriver ended at its start {attempts} times (exit code {self.process.returncode})")

    def _ready(self, start_limit):
        """True once the driver answers on its own port; False when it ended (its port was
        taken); an error when it neither answers nor ends in time."""
        deadline = time.monotonic() + start_limit
        while self.process.poll() is None:
            if listens_on(self.process.pid, self.port):
                try:
                    if self.request("GET", "/status", timeout=2).get("ready"):
                        return True
                except (OSError, WebDriverError):
                    pass
            if time.monotonic() > deadline:
                self.stop()
                raise WebDriverError(f"WebKitWebDriver did not answer on port {self.port} in {start_limit} s")
            time.sleep(0.05)
        return False

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            answer = json.loads(error.read() or b"{}")
            value = answer.get("value", {})
            raise WebDriverError(f"{value.get('error')}: {value.get('message')}") from None
        return answer.get("value")

    def session(self, binary, arguments):
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": arguments}}}}
        value = self.request("POST", "/session", capabilities)
        return Session(self, value["sessionId"])

    def browser_pid(self):
        """The program the driver started (its child), or None."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == self.process.pid:
                return int(entry)
        return None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Session:
    def __init__(self, driver, session_id):
        self.driver = driver
        self.path = f"/session/{session_id}"
        # The driver's limit of a script (WebDriver's default until set). A script's request waits
        # a minute longer, so that a slow script ends with the driver's own timeout, not with the
        # connection's while the driver still runs it.
        self.script_seconds = 30

    def command(self, method, path, body=None, timeout=60):
        return self.driver.request(method, self.path + path, body, timeout=timeout)

    def set_script_timeout(self, seconds):
        self.command("POST", "/timeouts", {"script": seconds * 1000})
        self.script_seconds = seconds

    def execute(self, script, *arguments):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(arguments)},
                            timeout=self.script_seconds + 60)

    def execute_async(self, script, *arguments):
        """The script's last argument is the callback that ends it with a value."""
        return self.command("POST", "/execute/async", {"script": script, "args": list(arguments)},
                            timeout=self.script_seconds + 60)

    def url(self):
        return self.command("GET", "/url")

    def title(self):
        return self.command("GET", "/title")

    def window_handles(self):
        return self.command("GET", "/window/handles")

    def window_rect(self):
        return self.command("GET", "/window/rect")

    def set_window_rect(self, **rect):
        return self.command("POST", "/window/rect", rect)

    def screenshot(self):
        """A PNG of the web view, taken once two animation frames have been drawn.

        The driver answers with the frame drawn after the request. A window drawn without
        compositing (a machine without a graphics device) draws nothing while its page is still,
        so one pixel in a corner is redrawn every frame, nearly transparent, until the picture
        is taken."""
        self.execute_async(KEEP_DRAWING)
        try:
            return base64.b64decode(self.command("GET", "/screenshot"))
        finally:
            self.execute("window.__zenvarKeepDrawing?.()")

    def page_errors(self):
        """What the page's error collector caught since the page was loaded: a list of texts."""
        caught = self.execute("return window.__zenvarPageErrors ?? null")
        if caught is None:
            raise WebDriverError("the page has no error collector: the launcher did not run "
                                 "ZENVARLAUNCHER_TEST_PAGE_SCRIPT")
        return caught

    def delete(self):
        self.command("DELETE", "")


class ChecksPageErrors(unittest.TestCase):
    """A window test case that fails a test after which the page's error collector holds anything:
    the collector runs from the page's start in every session, so an error of any screen the test
    passed is caught. The session is the class's `session` unless `checked_session` says
    otherwise."""

    def checked_session(self):
        return getattr(type(self), "session", None)

    def tearDown(self):
        session = self.checked_session()
        if session is None:
            return
        try:
            caught = session.page_errors()
        except (WebDriverError, OSError) as error:
            if "no error collector" in str(error):
                raise
            return  # the test ended the session or its window
        self.assertEqual(caught, [], "the page reported errors")
