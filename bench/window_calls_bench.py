"""Bursts of large calls through the window's channel (run under Xvfb by scripts/bench), with the
offline mirror. A burst sends its calls at once, get_state with arguments of 3 MiB (within the
bound of one call's arguments; beyond two or three of them at a time refused by the bound of the
arguments held) or of 10 MiB (beyond it), in one of three ways:
- channel: through the page's own channel (ui/src/bridge/channel.ts, bundled from the build's
  copy of the interface), as the interface calls a command;
- text: a script's raw postMessage with the arguments as one JSON text, as the channel sends them;
- object: a raw postMessage with the arguments as an object.
and, raw too, an unknown command named by 10 MiB and raw bytes of 10 MiB. While a burst runs the
page asks get_state every 20 ms.

Four figures per burst, the worst of the runs:
- the longest get_state round trip while the burst ran (goal: at most 1 s where the launcher can
  prevent it: a raw burst costs the view's own reading of every message before the launcher sees
  it);
- the processor time that the launcher's main thread, its event loop, took while the burst ran
  (the view's reading of the messages and the launcher's own work on them; on a shared machine
  steadier than the round trips);
- how far the launcher's resident memory rose above its level before the burst (sampled every
  10 ms; goal: at most 256 MiB, the arguments held by the calls being handled being bounded at
  16 MiB, the rest the web engine's own copies of the messages until it collects them), and the
  highest level it reached."""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness  # noqa: E402
from webdriver import ANSWER_OF, WAIT_UNTIL  # noqa: E402

GOAL_MS = 1000
GOAL_MIB = 256
RUNS = 3
COUNTS = (10, 200)
# (way, what is large, MiB)
BURSTS = [("channel", "args", 3), ("channel", "args", 10), ("text", "args", 3), ("text", "args", 10),
          ("object", "args", 3), ("object", "args", 10), ("text", "name", 10), ("text", "bytes", 10)]

# Sends the burst and probes get_state until every call of the burst is answered; answers the
# longest probe and how the burst's calls ended.
BURST = ANSWER_OF + """
const [way, large, mib, count, done] = arguments;
const post = message => window.webkit.messageHandlers.zenvar.postMessage(message)
  .then(settled => ['unanswered', String(settled)], answerOf);
const pad = 'x'.repeat(mib * 1024 * 1024);
// Each makes the function that sends one call of the burst.
const senders = {
  channel: () => () => window.__benchChannel.call('get_state', {pad}).then(value => [true, value], error => [false, error]),
  text: () => {
    const text = JSON.stringify({pad});
    return () => post({cmd: 'get_state', args: text});
  },
  object: () => () => post({cmd: 'get_state', args: {pad}}),
  name: () => () => post({cmd: pad, args: '{}'}),
  bytes: () => {
    const encoded = btoa(pad);
    return () => post({cmd: 'get_state', bytes: encoded});
  },
};
const one = senders[large === 'args' ? way : large]();
let running = true, longest = 0, probes = 0;
const probe = async () => {
  while (running) {
    const sent = performance.now();
    const [succeeded] = await post({cmd: 'get_state', args: '{}'});
    if (succeeded !== true) throw new Error('get_state failed');
    longest = Math.max(longest, performance.now() - sent);
    probes += 1;
    await new Promise(resolve => setTimeout(resolve, 20));
  }
};
const probing = probe();
Promise.all(Array.from({length: count}, one)).then(async answers => {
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


def main_thread_ms(pid):
    """The processor time the process's main thread has taken, user and system."""
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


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


def bundled_channel(launcher):
    """The page's channel as the build's copy of the interface has it, bundled into a script that
    defines window.__benchChannel."""
    work = os.path.join(os.path.dirname(os.path.abspath(launcher)), "..", "..", "ui", "work")
    return subprocess.run(
        [os.path.join(work, "node_modules", ".bin", "esbuild"), os.path.join(work, "src", "bridge", "channel.ts"),
         "--bundle", "--format=iife", "--global-name=__benchChannel", "--log-level=warning"],
        check=True, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--counts", type=int, nargs="+", default=COUNTS, help="calls per burst")
    parser.add_argument("--runs", type=int, default=RUNS)
    parser.add_argument("--bursts", nargs="+", help="way:large:MiB of the bursts to run (all by default)")
    options = parser.parse_args()
    bursts = BURSTS if not options.bursts else [
        (way, large, int(mib)) for way, large, mib in (burst.split(":") for burst in options.bursts)]
    channel = bundled_channel(options.launcher)
    with WindowHarness(options.launcher, options.mirror) as harness:
        session = harness.session()
        session.set_script_timeout(3600)
        assert session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 30)
        session.execute(channel + "\nwindow.__benchChannel = __benchChannel;")
        launcher = harness.driver.browser_pid()
        time.sleep(3)  # the start-up's own work settles
        failed = False
        for count in options.counts:
            for way, large, mib in bursts:
                worst_ms, worst_busy, worst_mib, highest_mib, ended = 0.0, 0.0, 0.0, 0.0, None
                for _ in range(options.runs):
                    before = resident_kib(launcher)
                    busy = main_thread_ms(launcher)
                    watch = MemoryWatch(launcher)
                    # A burst outlasts the driver's usual minute per request.
                    result = session.driver.request("POST", session.path + "/execute/async",
                                                    {"script": BURST, "args": [way, large, mib, count]}, timeout=3600)
                    highest = watch.stop()
                    worst_busy = max(worst_busy, main_thread_ms(launcher) - busy)
                    worst_ms = max(worst_ms, result["longest"])
                    worst_mib = max(worst_mib, (highest - before) / 1024)
                    highest_mib = max(highest_mib, highest / 1024)
                    ended = result["ended"]
                    time.sleep(2)
                ok = worst_ms <= GOAL_MS and worst_mib <= GOAL_MIB
                failed |= not ok
                print(f"{count:>3} × {mib:>2} MiB {large:>5} by {way:>7}: get_state at most {worst_ms:7.1f} ms "
                      f"(goal {GOAL_MS}), event loop busy {worst_busy:7.1f} ms, resident memory up "
                      f"{worst_mib:6.1f} MiB (goal {GOAL_MIB}) to {highest_mib:6.1f} MiB "
                      f"{'ok' if ok else 'MISSED'}; calls: {ended}", flush=True)
        session.delete()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
