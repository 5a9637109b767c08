"""The CPU of a window nobody touches: the launcher beside an empty WebKitGTK window loading a
blank page, in the same run, on the same display (run under Xvfb by scripts/bench, with a window
manager, so that each window has the focus as on a desktop).

Each program is started, left alone once its page has marked its first event (the launcher's first
state event, the empty window's first script) and measured over a span that starts a while after
that mark: the CPU time of the program's own process and of its web view processes (its
children), from /proc/<pid>/stat, as a percentage of one core. The processes' own CPU time is
what a loaded machine inflates least. Beside it: the threads of the program and the context
switches per second of each process, which show what still wakes."""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness, WindowManager  # noqa: E402
from window_startup_bench import WAIT_FOR_MARK, children  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime and stime


def thread_switches(pid):
    """{thread id: (name, context switches so far)} of the process's threads."""
    found = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            found[task] = (fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]) +
                           int(fields["nonvoluntary_ctxt_switches"]))
        except (OSError, KeyError):
            continue  # a thread that ended while being read
    return found


def sample(pids):
    return {pid: (cpu_seconds(pid), thread_switches(pid)) for pid in pids}


def switches_per_thread(before, after, span):
    """Context switches per second of each thread that lived through the whole span, by name."""
    rates = {}
    for task, (name, count) in after.items():
        if task in before:
            rates[name] = rates.get(name, 0.0) + (count - before[task][1]) / span
    return rates


def measure(harness, program, mark, wait, span):
    session = harness.driver.session(program, ["--automation"])
    if session.execute_async(WAIT_FOR_MARK, mark) is None:
        raise RuntimeError(f"{program} never marked {mark}")
    time.sleep(wait)
    pid = harness.driver.browser_pid()
    processes = {pid: "program", **{child: name for child, name in children(pid)}}
    threads = len(os.listdir(f"/proc/{pid}/task"))
    before = sample(processes)
    time.sleep(span)
    after = sample(processes)
    resting = session.execute("return document.documentElement.dataset.resting ?? null")
    session.delete()
    figures = {}
    for pid, name in processes.items():
        rates = switches_per_thread(before[pid][1], after[pid][1], span)
        figures[name] = ((after[pid][0] - before[pid][0]) / span * 100, sum(rates.values()), rates)
    return figures, threads, resting


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--empty-window", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--wait", type=float, default=30.0, help="seconds from the first event to the span")
    parser.add_argument("--span", type=float, default=30.0, help="seconds measured")
    options = parser.parse_args()

    with open("/proc/loadavg") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    results = {}
    with tempfile.TemporaryDirectory(prefix="zenvar-bench-idle-", ignore_cleanup_errors=True) as home:
        window_manager = WindowManager(home)
        for key, program, mark in [("empty window", options.empty_window, "first-page-script"),
                                   ("launcher", options.launcher, "zenvar:first-state-event")]:
            with WindowHarness(options.launcher, options.mirror, window_manager=False, home=home) as harness:
                results[key] = measure(harness, program, mark, options.wait, options.span)
        window_manager.stop()

    print(f"Idle window, {options.span:.0f} s measured from {options.wait:.0f} s after the first event, "
          f"window shown with the focus and not touched (load average at the start: {load}):")
    for key, (figures, threads, resting) in results.items():
        parts = [f"{name} {cpu:.2f} % of a core, {switches:.1f} switches/s" for name, (cpu, switches, _) in figures.items()]
        print(f"  {key} ({threads} threads" + (f", page resting: {resting}" if resting is not None else "") + "): "
              + "; ".join(parts))
        busiest = sorted(figures["program"][2].items(), key=lambda item: -item[1])[:4]
        print("    its busiest threads: " + ", ".join(f"{name} {rate:.1f}/s" for name, rate in busiest))
    launcher, empty = results["launcher"][0], results["empty window"][0]
    web = lambda figures: sum(cpu for name, (cpu, _, _) in figures.items() if name != "program")  # noqa: E731
    print(f"  launcher process {launcher['program'][0]:.2f} % (goal at most 1 %; empty window "
          f"{empty['program'][0]:.2f} %), web view processes {web(launcher):.2f} % (goal at most 3 %; "
          f"empty window {web(empty):.2f} %)")


if __name__ == "__main__":
    main()
