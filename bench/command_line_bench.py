"""The command-line modes' start and memory: how long the program takes to reach main (a run that
ends at once in main, on a refused option), and the program's own peak resident size (VmHWM, read
from /proc while it runs) for that run and for --smoke-launch of a vanilla version against the
offline mirror, on a new data folder and again on the installed one. Beside them, /bin/true as the
floor of starting any process on this machine, and the libraries each run maps: none of the
window's (GTK, WebKitGTK) may be among them. Last, how soon --smoke-launch ends once asked to
(SIGTERM) while the version list's service has taken the connection and never answers: the
mode stops that request, which no cancel flag of its own reaches, instead of waiting out the
request's limits (10 s to connect, 30 s in all)."""

import argparse
import os
import resource
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import Mirror  # noqa: E402

WINDOW_LIBRARIES = ("libgtk-3", "libgdk-3", "libwebkit2gtk", "libjavascriptcoregtk")


def peak_resident(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def mapped_libraries(pid):
    try:
        with open(f"/proc/{pid}/maps") as maps:
            return {line.split()[-1] for line in maps if ".so" in line}
    except OSError:
        return set()


def run(command, environment):
    """Runs the command to its end: wall seconds, peak resident MB, mapped libraries, exit code and
    what it wrote on standard error."""
    with tempfile.TemporaryFile() as errors:
        started = time.monotonic()
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=errors)
        peak, libraries = 0.0, set()
        while process.poll() is None:
            peak = max(peak, peak_resident(process.pid) or 0.0)
            libraries |= mapped_libraries(process.pid)
            time.sleep(0.005)
        wall = time.monotonic() - started
        errors.seek(0)
        return wall, peak, libraries, process.returncode, errors.read().decode(errors="replace")


def time_to_main(program, runs, environment):
    """Median wall and CPU seconds of a run that main ends at once, measured by the kernel's own
    accounting of the child (RUSAGE_CHILDREN before and after)."""
    walls, cpus = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        subprocess.run([program, "--bench-ends-in-main"], env=environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        walls.append(time.monotonic() - started)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return statistics.median(walls), statistics.median(cpus)


class SilentService:
    """Takes every connection on a loopback port and never answers on it."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.taken = threading.Event()
        self.held = []
        threading.Thread(target=self.take, daemon=True).start()

    def take(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)
            self.taken.set()

    def stop(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


def end_while_waiting(command, environment):
    """Runs the command with the version list's service silent and, once the service has taken
    its connection, sends SIGTERM: seconds from the signal to the end, the exit code and what it
    wrote on standard error; None when the command never asked."""
    silent = SilentService()
    environment = dict(environment)
    environment["ZENVARLAUNCHER_TEST_CONNECT_TO"] = f"piston-meta.mojang.com:443:127.0.0.1:{silent.port}"
    try:
        with tempfile.TemporaryFile() as errors:
            process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=errors)
            if not silent.taken.wait(60):
                process.kill()
                process.wait()
                return None
            asked = time.monotonic()
            process.send_signal(signal.SIGTERM)
            code = process.wait()
            ended = time.monotonic() - asked
            errors.seek(0)
            return ended, code, errors.read().decode(errors="replace").strip()
    finally:
        silent.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True, help="zenvarlauncher")
    parser.add_argument("--test-hooks-launcher", required=True, help="zenvarlauncher-test-hooks")
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--version", default="1.21.4")
    parser.add_argument("--runs", type=int, default=20)
    options = parser.parse_args()

    with open("/proc/loadavg") as loadavg:
        load = " ".join(loadavg.read().split()[:3])
    print(f"Command-line modes (load average at the start: {load}):")
    environment = dict(os.environ)
    floor_wall, floor_cpu = time_to_main("/bin/true", options.runs, environment)
    print(f"  /bin/true: {floor_wall * 1000:.1f} ms wall, {floor_cpu * 1000:.1f} ms CPU (the floor of any start)")
    for name, program in [("zenvarlauncher", options.launcher), ("zenvarlauncher-test-hooks", options.test_hooks_launcher)]:
        wall, cpu = time_to_main(program, options.runs, environment)
        print(f"  {name}, time to main: {wall * 1000:.1f} ms wall, {cpu * 1000:.1f} ms CPU "
              f"(median of {options.runs}; goal at most 50 ms)")

    with tempfile.TemporaryDirectory(prefix="zenvar-bench-cli-", ignore_cleanup_errors=True) as folder:
        mirror = Mirror(options.mirror, os.path.join(folder, "mirror"))
        try:
            environment.update(mirror.environment)
            environment["ZENVARLAUNCHER_DATA_DIR"] = os.path.join(folder, "data")
            environment["HOME"] = os.path.join(folder, "home")
            runs = [("refused option, ends in main", [options.test_hooks_launcher, "--bench-ends-in-main"]),
                    (f"--smoke-launch {options.version}, new data folder", [options.test_hooks_launcher, "--smoke-launch", options.version]),
                    (f"--smoke-launch {options.version}, installed", [options.test_hooks_launcher, "--smoke-launch", options.version])]
            for name, command in runs:
                wall, peak, libraries, code, stderr = run(command, environment)
                window = sorted(os.path.basename(path) for path in libraries if os.path.basename(path).startswith(WINDOW_LIBRARIES))
                print(f"  {name}: own peak resident {peak:.1f} MB (goal at most 24 MB), {wall:.2f} s, exit {code}, "
                      f"{len(libraries)} libraries mapped, of the window's: {', '.join(window) or 'none'}")
                if code != 0 and "--smoke-launch" in command:
                    print("    " + stderr.strip().replace("\n", "\n    "))
            environment["ZENVARLAUNCHER_DATA_DIR"] = os.path.join(folder, "data-silent")
            ended = end_while_waiting([options.test_hooks_launcher, "--smoke-launch", options.version], environment)
            if ended is None:
                print("  --smoke-launch asked to end while the version list is unanswered: it never asked for the list")
            else:
                seconds, code, stderr = ended
                print(f"  --smoke-launch asked to end while the version list is unanswered: ended {seconds:.2f} s after "
                      f"SIGTERM (goal: within 2 s), exit {code}, {stderr!r}")
        finally:
            mirror.stop()


if __name__ == "__main__":
    main()
