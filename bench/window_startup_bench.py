"""Start-up time and memory of the launcher's window beside an empty WebKitGTK window, in the
same run and on the same display (run under Xvfb by scripts/bench).

Time, from the request that starts the program: for the launcher, to the first frame of Home drawn
with the player's records (the page marks it as "zenvar:first-home-frame", at the frame after the
one that held them) and to the first state event reaching the page ("zenvar:first-state-event");
for the empty window, to its first page script. Beside these two figures the bench lays out where
the launcher's start goes: the program's start (from /proc), the moments the program marks on its
way (foundation/startup_marks.h, handed out by the test executable's test_startup_marks), the page's
load from its navigation timing, and the moments the page marks ("zenvar:<name>").
Memory: private memory (Private_Clean + Private_Dirty of /proc/<pid>/smaps_rollup) of the idle
program, and apart from it the web view's own processes (its children)."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness, WindowManager  # noqa: E402
from webdriver import CALL  # noqa: E402

# Waits until every mark named is on the page's timeline (or 20 s have passed) and answers the
# page's timeline: every mark, the navigation's steps and the scripts and styles it loaded, each as
# milliseconds since the Unix epoch.
WAIT_FOR_MARKS = """
const [names, done] = arguments;
const until = performance.now() + 20000;
const epoch = (at) => performance.timeOrigin + at;
const timeline = () => {
  const points = {};
  for (const mark of performance.getEntriesByType('mark')) points[mark.name] = epoch(mark.startTime);
  const navigation = performance.getEntriesByType('navigation')[0];
  if (navigation) {
    points['navigation-start'] = epoch(0);
    for (const step of ['responseEnd', 'domInteractive', 'domContentLoadedEventEnd', 'loadEventEnd']) {
      if (navigation[step] > 0) points[`navigation ${step}`] = epoch(navigation[step]);
    }
  }
  for (const resource of performance.getEntriesByType('resource')) {
    const name = resource.name.split('/').pop();
    if (/\\.(js|css)$/.test(name)) points[`loaded ${name.replace(/-[\\w-]{8}\\./, '.')}`] = epoch(resource.responseEnd);
  }
  return points;
};
const poll = () => {
  const reached = names.every((name) => performance.getEntriesByName(name).length > 0);
  if (reached) done(timeline());
  else if (performance.now() > until) done(null);
  else setTimeout(poll, 5);
};
poll();
"""

IDLE_SECONDS = 3.0

# What each moment of the launcher's start is, in the words of its phase.
LAUNCHER_MOMENTS = {
    "exec": "program started (exec, 10 ms steps)",
    "main": "main: libraries loaded and set up",
    "interface-context-built": "interface's context built",
    "window-module-loaded": "window module opened (GTK, WebKitGTK)",
    "display-connected": "display connected (gtk_init)",
    "event-loop-running": "event loop's first turn",
    "core-started": "core's thread started, stores made",
    "dispatcher-made": "command dispatcher made",
    "window-opened": "web view made, page requested, window shown",
    "records-read": "core: load_app done (records read)",
    "navigation-start": "page: navigation starts (web process up)",
    "page-committed": "page committed",
    "navigation responseEnd": "page: index.html received",
    "loaded index.js": "page: script bundle received",
    "loaded index.css": "page: style sheet received",
    "navigation domInteractive": "page: document parsed",
    "zenvar:page-script": "page: bundle's script runs",
    "navigation domContentLoadedEventEnd": "page: DOMContentLoaded done",
    "zenvar:texts-ready": "page: first language's texts ready",
    "zenvar:first-render": "page: shell rendered",
    "first-page-call": "first call of the page reaches the program",
    "navigation loadEventEnd": "page: load event done",
    "zenvar:subscribed": "page: subscribed to the core's events",
    "zenvar:state-answered": "page: get_state answered",
    "zenvar:first-home-frame": "page: first frame of Home with the player's records",
    "first-state-event-sent": "first state event sent to the page",
    "zenvar:first-state-event": "page: first state event",
}
EMPTY_MOMENTS = {
    "exec": "program started (exec, 10 ms steps)",
    "navigation-start": "page: navigation starts (web process up)",
    "navigation responseEnd": "page: document received",
    "first-page-script": "page: first page script",
}


def private_megabytes(pid):
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total / 1024


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                name, rest = stat.read().rsplit(")", 1)
            if int(rest.split()[1]) == pid:
                found.append((int(entry), name.split("(", 1)[1]))
        except OSError:
            continue
    return found


def process_start_milliseconds(pid):
    """When the process started, in milliseconds since the Unix epoch (the kernel counts it in
    clock ticks since the boot, so in steps of 10 ms)."""
    with open(f"/proc/{pid}/stat") as stat:
        ticks = int(stat.read().rsplit(")", 1)[1].split()[19])
    since_boot = ticks / os.sysconf("SC_CLK_TCK")
    return (time.time() - (time.clock_gettime(time.CLOCK_BOOTTIME) - since_boot)) * 1000


def measure(harness, program, marks, native_marks):
    """Seconds of each moment from the request that starts the program, and its memory at rest."""
    started = time.time() * 1000
    session = harness.driver.session(program, ["--automation"])
    pid = harness.driver.browser_pid()
    points = session.execute_async(WAIT_FOR_MARKS, marks)
    if points is None:
        raise RuntimeError(f"{program} never marked {', '.join(marks)}")
    points["exec"] = process_start_milliseconds(pid)
    if native_marks:
        succeeded, marked = session.execute_async(CALL, "test_startup_marks", {})
        if succeeded is not True:
            raise RuntimeError(f"test_startup_marks failed: {marked}")
        points.update({mark["name"]: mark["at_microseconds"] / 1000 for mark in marked})
    moments = {name: (at - started) / 1000 for name, at in points.items()}
    time.sleep(IDLE_SECONDS)  # the program settles before its memory is read
    own = private_megabytes(pid)
    web = {f"{name} {child}": private_megabytes(child) for child, name in children(pid)}
    session.delete()
    return moments, own, web


def plain_empty_window(program, home):
    """The empty window without automation: it prints its own start-to-first-script time."""
    environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_DATA_HOME=os.path.join(home, "data"))
    return float(subprocess.run([program], env=environment, capture_output=True, text=True, timeout=60,
                                check=True).stdout)


def load_average():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def print_timeline(title, runs, labels):
    """Each moment's median over the runs, in the order they came, with the time since the one
    before it; moments the runs do not all have are left out."""
    names = [name for name in labels if all(name in moments for moments, _, _ in runs)]
    medians = sorted(((statistics.median(moments[name] for moments, _, _ in runs), name) for name in names))
    print(title)
    before = 0.0
    for at, name in medians:
        print(f"  {at * 1000:7.0f} ms  {(at - before) * 1000:+6.0f}  {labels[name]}")
        before = at


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--empty-window", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()

    results = {"launcher": [], "empty": []}
    plain = []
    load_at_start = load_average()
    # The web view's caches (shaders, fonts) are shared and warmed by one start of each first, as
    # on a player's machine; the launcher's data folder is new for every start, so that each one
    # asks for the version list and the core answers with its first state event.
    with tempfile.TemporaryDirectory(prefix="zenvar-bench-home-", ignore_cleanup_errors=True) as home:
        window_manager = WindowManager(home)
        for run in range(options.runs + 1):
            for key, program, marks, native in [
                    ("empty", options.empty_window, ["first-page-script"], False),
                    ("launcher", options.launcher, ["zenvar:first-home-frame", "zenvar:first-state-event"], True)]:
                with WindowHarness(options.launcher, options.mirror, window_manager=False, home=home) as harness:
                    measured = measure(harness, program, marks, native)
                if run > 0:
                    results[key].append(measured)
            if run > 0:
                plain.append(plain_empty_window(options.empty_window, home))
        window_manager.stop()

    def median_of(key, moment):
        return statistics.median(run[0][moment] for run in results[key])

    def memory(key):
        own = [run[1] for run in results[key]]
        web = [sum(run[2].values()) for run in results[key]]
        return statistics.median(own), statistics.median(web), results[key][-1][2]

    empty_time = median_of("empty", "first-page-script")
    home_frame = median_of("launcher", "zenvar:first-home-frame")
    state_event = median_of("launcher", "zenvar:first-state-event")
    empty_own, empty_web, empty_children = memory("empty")
    launcher_own, launcher_web, launcher_children = memory("launcher")
    print(f"Runs: {options.runs} of each, medians; load average {load_at_start} at the start, "
          f"{load_average()} at the end.")
    print(f"Start to first page script, empty WebKitGTK window:       {empty_time:.3f} s")
    print(f"Start to first frame of Home with the player's records:   {home_frame:.3f} s "
          f"({home_frame / empty_time:.2f}x the empty window; goal at most 1.5x)")
    print(f"Start to first state event in the page, launcher:         {state_event:.3f} s "
          f"({state_event / empty_time:.2f}x the empty window; goal at most 1.5x)")
    print(f"(Both started by WebKitWebDriver with automation; the empty window started directly, without "
          f"automation, reaches its first page script in {statistics.median(plain):.3f} s.)")
    print_timeline("Timeline of the empty window (ms from the request, medians; + since the moment before):",
                   results["empty"], EMPTY_MOMENTS)
    print_timeline("Timeline of the launcher (ms from the request, medians; + since the moment before):",
                   results["launcher"], LAUNCHER_MOMENTS)
    print(f"Private memory of the idle process, empty window: {empty_own:.1f} MB")
    print(f"Private memory of the idle process, launcher:     {launcher_own:.1f} MB "
          f"({launcher_own - empty_own:+.1f} MB; goal at most +25 MB)")
    print(f"Web view processes, empty window: {empty_web:.1f} MB "
          + ", ".join(f"{name}: {size:.1f}" for name, size in empty_children.items()))
    print(f"Web view processes, launcher:     {launcher_web:.1f} MB "
          + ", ".join(f"{name}: {size:.1f}" for name, size in launcher_children.items()))


if __name__ == "__main__":
    main()
