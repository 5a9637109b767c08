"""How long the launcher's window stalls while a job runs (run under Xvfb by scripts/bench), with
the offline mirror: a profile made with the performance pack (create_configured_profile, nine
mods and one they need) and a mod installed into a new Fabric profile (mods_plan + mods_install).

Two figures per job, the longest of each while it ran (goal: at most 50 ms):
- the page's timers: the longest delay of a 10 ms timer beyond its 10 ms;
- the window's event loop: the longest round trip of a window operation (is_fullscreen), which
  the program answers on its event loop's thread, as it answers every call of the page.
Last, three pack installs are cancelled while their first mod downloads: how long after the cancel
the install answers, with what, and whether its profile was listed (goal: within 100 ms, and not).

Each job runs three times (a fresh profile each time); the figures are the worst of the runs. The
page's particles and animations are off, and the same probes over five idle seconds show what the
machine itself adds."""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness  # noqa: E402
from webdriver import ANSWER_OF, CALL  # noqa: E402

GOAL_MS = 50
# The refusals of a command while the core runs another job.
BUSY_TEXTS = ("Başka bir işlem veya oyun çalışıyor.", "Önce devam eden işlemi veya oyunu kapatın.",
              "Başka bir işlem çalışıyor veya kayıtlar okunamadı.")
RUNS = 3
PACK = ["sodium", "lithium", "ferritecore", "iris", "immediatelyfast", "entityculling", "modmenu", "zoomify",
        "continuity"]

# Starts the two probes; STOP ends them and answers their figures.
START = """
const probe = window.__stallProbe = {timer: 0, loop: 0, running: true, ticks: 0, trips: 0};
let last = performance.now();
const tick = () => {
  const now = performance.now();
  probe.timer = Math.max(probe.timer, now - last - 10);
  probe.ticks += 1;
  last = now;
  if (probe.running) setTimeout(tick, 10);
};
setTimeout(tick, 10);
(async () => {
  while (probe.running) {
    const sent = performance.now();
    await window.webkit.messageHandlers.zenvar.postMessage({cmd: 'is_fullscreen', args: '{}'});
    probe.loop = Math.max(probe.loop, performance.now() - sent);
    probe.trips += 1;
    await new Promise(resolve => setTimeout(resolve, 5));
  }
})();
"""
# A pack install that the page cancels once its first mod is on its way (the mirror serves a
# whole pack within about 200 ms); answers the install's answer, when the cancel was sent and how
# long after it the install answered.
CANCELLED_INSTALL = ANSWER_OF + """
const [args, done] = arguments;
const send = (cmd, values) => window.webkit.messageHandlers.zenvar.postMessage({cmd, args: JSON.stringify(values)}).catch(answerOf);
const asked = performance.now();
let answered = null;
const installing = send('create_configured_profile', args).then(answer => { answered = performance.now(); return answer; });
const cancel = async () => {
  const sent = performance.now();
  await send('cancel_operation', {});
  const answer = await installing;
  done({answer, after_cancel: answered - sent, cancel_at: sent - asked});
};
const poll = async () => {
  const [, reply] = await send('get_state', {});
  if (reply.state.status.endsWith(' indiriliyor…') || answered !== null) cancel(); else setTimeout(poll, 2);
};
poll();
"""

STOP = """
const probe = window.__stallProbe;
probe.running = false;
return {timer: probe.timer, loop: probe.loop, ticks: probe.ticks, trips: probe.trips};
"""


class Bench:
    def __init__(self, harness):
        self.session = harness.session()
        self.wait("document.getElementById('pg') !== null")
        self.wait_idle()

    def call(self, name, args=None):
        succeeded, value = self.session.execute_async(CALL, name, {} if args is None else args)
        if succeeded is not True:
            raise RuntimeError(f"{name}: {value}")
        return value

    def wait(self, expression):
        script = ("const done = arguments[0]; const until = performance.now() + 30000;"
                  f"const poll = () => {{ if (({expression}) || performance.now() > until) done(true);"
                  " else setTimeout(poll, 20); }; poll();")
        self.session.execute_async(script)

    def wait_idle(self):
        for _ in range(600):
            if not self.call("get_state")["state"]["busy"]:
                return
            time.sleep(0.1)
        raise RuntimeError("the launcher stayed busy")

    def start(self, name, args):
        """A job's command, once the page's own work (its Java check after a new profile, say)
        has left the core idle."""
        for _ in range(50):
            self.wait_idle()
            succeeded, value = self.session.execute_async(CALL, name, args)
            if succeeded is True:
                return value
            if value not in BUSY_TEXTS:
                raise RuntimeError(f"{name}: {value}")
        raise RuntimeError(f"{name}: the core stayed busy")

    def measured(self, job):
        self.session.execute(START)
        result = job()
        self.wait_idle()
        figures = self.session.execute(STOP)
        return result, figures

    def idle(self):
        """The same probes with nothing running: the yardstick of the machine itself."""
        return self.measured(lambda: time.sleep(5))

    def pack_install(self, run):
        plan = self.call("preview_performance_pack", {"minecraftVersion": "1.21.1", "mods": PACK})
        return self.measured(lambda: self.start("create_configured_profile", {
            "name": f"Paket {run}", "versionId": "1.21.1", "loader": "Fabric", "planId": plan["plan_id"],
            "confirmed": True}))

    def cancelled_pack_install(self, run):
        plan = self.call("preview_performance_pack", {"minecraftVersion": "1.21.1", "mods": PACK})
        self.wait_idle()
        outcome = self.session.execute_async(CANCELLED_INSTALL, {
            "name": f"İptal {run}", "versionId": "1.21.1", "loader": "Fabric", "planId": plan["plan_id"], "confirmed": True})
        listed = [profile["name"] for profile in self.call("get_state")["state"]["profiles"]]
        return outcome, f"İptal {run}" in listed

    def mod_install(self, run):
        """Iris (and Sodium, which it needs) into a new Fabric profile of its own."""
        reply = self.start("create_wizard_profile", {"name": f"Modlu {run}", "versionId": "1.21.1", "loader": "Fabric",
                                                    "appearance": {"description": ""}})
        profile = reply["state"]["selected_profile"]
        plan = self.start("mods_plan", {"id": profile, "projects": ["iris"]})
        return self.measured(lambda: self.start("mods_install", {"id": profile, "planId": plan["id"], "confirmed": True}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    options = parser.parse_args()
    worst = {"idle": {"timer": 0, "loop": 0}, "pack": {"timer": 0, "loop": 0}, "mod": {"timer": 0, "loop": 0}}
    # The mirror serves the performance pack's game version as its release.
    with WindowHarness(options.launcher, options.mirror, mirror_arguments=("1.21.1",)) as harness:
        # Without the page's own animations, which keep a software-drawn page busy by themselves
        # (what the idle figure shows): what is left is what the jobs cost.
        with open(os.path.join(harness.environment["ZENVARLAUNCHER_DATA_DIR"], "appearance.json"), "w") as file:
            json.dump({"particles": False, "animations": False, "splash": False, "language": "tr"}, file)
        bench = Bench(harness)
        for run in range(RUNS):
            _, figures = bench.idle()
            for key in ("timer", "loop"):
                worst["idle"][key] = max(worst["idle"][key], figures[key])
            _, figures = bench.pack_install(run)
            for key in ("timer", "loop"):
                worst["pack"][key] = max(worst["pack"][key], figures[key])
            _, figures = bench.mod_install(run)
            for key in ("timer", "loop"):
                worst["mod"][key] = max(worst["mod"][key], figures[key])
        cancels = [bench.cancelled_pack_install(run) for run in range(RUNS)]
        bench.session.delete()
    for job, title in (("idle", "nothing running, 5 s"), ("pack", "pack install (create_configured_profile)"),
                       ("mod", "mod install (mods_install)")):
        for key, what in (("timer", "page timers"), ("loop", "window event loop")):
            value = worst[job][key]
            verdict = "ok" if value <= GOAL_MS else f"over the {GOAL_MS} ms goal"
            print(f"{title}: longest stall of the {what}: {value:.0f} ms ({verdict})")
    for outcome, listed in cancels:
        succeeded, answer = outcome["answer"]
        ended = "created anyway" if succeeded else answer
        print(f"pack install cancelled {outcome['cancel_at']:.0f} ms in: answered {outcome['after_cancel']:.0f} ms after "
              f"the cancel was sent ({ended}; profile listed: {listed})")


if __name__ == "__main__":
    main()
