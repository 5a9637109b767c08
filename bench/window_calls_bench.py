"""Bursts of large calls through the window's channel (run under Xvfb by scripts/bench), with the
offline mirror. Each burst sends 200 calls at once: get_state with 10 MiB of arguments (refused by
their size), get_state with 3 MiB (within the size bound; beyond two of them at a time refused by
the bound of the arguments held), an unknown command named by 10 MiB, and raw bytes of 10 MiB.
While a burst runs the page asks get_state every 20 ms.

Two figures per burst, the worst of three runs:
- the longest get_state round trip while the burst ran (goal: at most 1 s);
- how far the launcher's resident memory rose above its level before the burst (sampled every
  10 ms; goal: at most 256 MiB, the arguments held by the calls being handled being bounded at
  16 MiB, the rest the web engine's own copies of the messages until it collects them)."""

import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL  # noqa: E402

GOAL_MS = 1000
GOAL_MIB = 256
RUNS = 3
CALLS = 200

# Sends the burst and probes get_state until every call of the burst is answered; answers the
# longest probe and how the burst's calls ended.
BURST = ANSWER_OF + """
const [kind, count, done] = arguments;
const post = message => window.webkit.messageHandlers.zenvar.postMessage(message)
  .then(settled => ['unanswered', String(settled)], answerOf);
const mib = n => 'x'.repeat(n * 1024 * 1024);
const messages = {
  large: () => ({cmd: 'get_state', args: {pad: mib(10)}}),
  within: () => ({cmd: 'get_state', args: {pad: mib(3)}}),
  name: () => ({cmd: mib(10), args: {}}),
  bytes: () => ({cmd: 'get_state', bytes: btoa(mib(10))}),
}[kind];
const message = messages();
let running = true, longest = 0, probes = 0;
const probe = async () => {
  while (running) {
    const sent = performance.now();
    const [succeeded] = await post({cmd: 'get_state', args: {}});
    if (succeeded !== true) throw new Error('get_state failed');
    longest = Math.max(longest, performance.now() - sent);
    probes += 1;
    await new Promise(resolve => setTimeout(resolve, 20));
  }
};
const probing = probe();
Promise.all(Array.from({length: count}, () => post(message))).then(async answers => {
  running = false;
  await probing;
  const ended = {};
  for (const [succeeded, value] of answers) {
    const key = succeeded === true ? 'answered' : String(value).replace(/[0-9]+/g, 'N').slice(0, 90);
    ended[key] = (ended[key] ?? 0) + 1;
  }
  done({longest, probes, ended});
});
"""


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


class MemoryWatch:
    """Samples the process's resident memory every 10 ms until stopped: the highest sample."""

    def __init__(self, pid):
        self.pid, self.highest, self.running = pid, resident_kib(pid), True
        self.thread = threading.Thread(target=self.sample)
        self.thread.start()

    def sample(self):
        while self.running:
            self.highest = max(self.highest, resident_kib(self.pid))
            time.sleep(0.01)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.highest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--calls", type=int, default=CALLS, help="calls per burst")
    parser.add_argument("--runs", type=int, default=RUNS)
    options = parser.parse_args()
    with WindowHarness(options.launcher, options.mirror) as harness:
        session = harness.session()
        session.command("POST", "/timeouts", {"script": 3_600_000})
        assert session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 30)
        launcher = harness.driver.browser_pid()
        time.sleep(3)  # the start-up's own work settles
        failed = False
        for kind in ("large", "within", "name", "bytes"):
            worst_ms, worst_mib, ended = 0.0, 0.0, None
            for _ in range(options.runs):
                before = resident_kib(launcher)
                watch = MemoryWatch(launcher)
                # A burst outlasts the driver's usual minute per request.
                result = session.driver.request("POST", session.path + "/execute/async",
                                                {"script": BURST, "args": [kind, options.calls]}, timeout=3600)
                rise = (watch.stop() - before) / 1024
                worst_ms, worst_mib, ended = max(worst_ms, result["longest"]), max(worst_mib, rise), result["ended"]
                time.sleep(2)
            ok = worst_ms <= GOAL_MS and worst_mib <= GOAL_MIB
            failed |= not ok
            print(f"{kind:>7}: get_state at most {worst_ms:7.1f} ms (goal {GOAL_MS}), resident memory up "
                  f"{worst_mib:6.1f} MiB (goal {GOAL_MIB}) {'ok' if ok else 'MISSED'}; calls: {ended}")
        session.delete()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
