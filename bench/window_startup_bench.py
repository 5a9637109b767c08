"""Start-up time and memory of the launcher's window beside an empty WebKitGTK window, in the
same run and on the same display (run under Xvfb by scripts/bench).

Time: from the request that starts the program to the first state event reaching the page (the
page marks it as "zenvar:first-state-event"), against the empty window's first page script.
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

WAIT_FOR_MARK = """
const [name, done] = arguments;
const until = performance.now() + 20000;
const poll = () => {
  const mark = performance.getEntriesByName(name)[0];
  if (mark) done(performance.timeOrigin + mark.startTime);
  else if (performance.now() > until) done(null);
  else setTimeout(poll, 5);
};
poll();
"""

IDLE_SECONDS = 3.0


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


def measure(harness, program, mark):
    started = time.time() * 1000
    session = harness.driver.session(program, ["--automation"])
    reached = session.execute_async(WAIT_FOR_MARK, mark)
    if reached is None:
        raise RuntimeError(f"{program} never marked {mark}")
    time.sleep(IDLE_SECONDS)  # the program settles before its memory is read
    pid = harness.driver.browser_pid()
    own = private_megabytes(pid)
    web = {f"{name} {child}": private_megabytes(child) for child, name in children(pid)}
    session.delete()
    return (reached - started) / 1000, own, web


def plain_empty_window(program, home):
    """The empty window without automation: it prints its own start-to-first-script time."""
    environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_DATA_HOME=os.path.join(home, "data"))
    return float(subprocess.run([program], env=environment, capture_output=True, text=True, timeout=60,
                                check=True).stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--empty-window", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()

    results = {"launcher": [], "empty": []}
    plain = []
    # The web view's caches (shaders, fonts) are shared and warmed by one start of each first, as
    # on a player's machine; the launcher's data folder is new for every start, so that each one
    # asks for the version list and the core answers with its first state event.
    with tempfile.TemporaryDirectory(prefix="zenvar-bench-home-", ignore_cleanup_errors=True) as home:
        window_manager = WindowManager(home)
        for run in range(options.runs + 1):
            for key, program, mark in [("empty", options.empty_window, "first-page-script"),
                                       ("launcher", options.launcher, "zenvar:first-state-event")]:
                with WindowHarness(options.launcher, options.mirror, window_manager=False, home=home) as harness:
                    measured = measure(harness, program, mark)
                if run > 0:
                    results[key].append(measured)
            if run > 0:
                plain.append(plain_empty_window(options.empty_window, home))
        window_manager.stop()

    def summary(key):
        times = [run[0] for run in results[key]]
        own = [run[1] for run in results[key]]
        web = [sum(run[2].values()) for run in results[key]]
        return statistics.median(times), statistics.median(own), statistics.median(web), results[key][-1][2]

    empty_time, empty_own, empty_web, empty_children = summary("empty")
    launcher_time, launcher_own, launcher_web, launcher_children = summary("launcher")
    print(f"Runs: {options.runs} of each, medians.")
    print(f"Start to first page script, empty WebKitGTK window: {empty_time:.3f} s")
    print(f"Start to first state event in the page, launcher:   {launcher_time:.3f} s "
          f"({launcher_time / empty_time:.2f}x the empty window; goal at most 2x)")
    print(f"(Both started by WebKitWebDriver with automation; the empty window started directly, without "
          f"automation, reaches its first page script in {statistics.median(plain):.3f} s.)")
    print(f"Private memory of the idle process, empty window: {empty_own:.1f} MB")
    print(f"Private memory of the idle process, launcher:     {launcher_own:.1f} MB "
          f"({launcher_own - empty_own:+.1f} MB; goal at most +25 MB)")
    print(f"Web view processes, empty window: {empty_web:.1f} MB "
          + ", ".join(f"{name}: {size:.1f}" for name, size in empty_children.items()))
    print(f"Web view processes, launcher:     {launcher_web:.1f} MB "
          + ", ".join(f"{name}: {size:.1f}" for name, size in launcher_children.items()))


if __name__ == "__main__":
    main()
