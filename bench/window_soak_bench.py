"""The memory of every process of the launcher's window over a long use (run under Xvfb by
scripts/bench, against the offline mirror, driven through WebKit's WebDriver).

Three processes are measured: the launcher itself, its web process (WebKitWebProcess) and its
network process (WebKitNetworkProcess), found as the launcher's descendants. Each level is the
proportional set size (PSS, from /proc/<pid>/smaps_rollup: shared pages split between the
processes that map them, so the levels add up), with the resident set size (RSS) beside it.

Phase 1, the soak (--minutes, 30 by default): every screen of the launcher in turn, as a player
goes through them, with a pause after each step: Home and its server browser, the appearance
drawer, Versions, Discover with a search, a project page and the other kinds of content, Profiles
and its wizard, Accounts, Game files, Activity, every Settings category and the client mode's
pages; the road starts again until the time is up. The pauses take their turns from a list (0.2,
0.5, 1 and 2 s by default): a player passes through some screens at once and looks at others.
How much the web process keeps depends on that pace: it keeps far more of quick switches. The
memory is sampled every few seconds. For each process: the level at the start, after the first 5
minutes, at the end, and its growth in MB an hour after the first 5 minutes (the least-squares
slope of the samples taken after them). Goal: under 100 MB an hour for each process.

Phase 2, per screen: a fresh launcher for each screen switches between Home and that screen as
fast as the page shows them (--switches, 300 by default), then rests a minute. A switch is one
change of screen: Home to Versions and back are two. For each screen and process: the growth per
100 switches (the least-squares slope of the samples against the switches made, after ten first
switches that load what a first visit loads) and the level after the rest, from the start. Last,
1,000 switches between Home and Versions and a minute of rest: goal, the web process at most
250 MB above its level at the start.

The page's error collector runs from the start of every session; an error of the page, or a page
loaded again (its web process ended), fails the bench. The exit code is non-zero when a goal is
missed."""

import argparse
import base64
import itertools
import json
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from game_servers import BUILTIN_LIST, GameServers, block_picture  # noqa: E402
from harness import WindowHarness, WindowManager, descendants  # noqa: E402
from webdriver import WebDriverError  # noqa: E402

PROCESSES = ("launcher", "web process", "network process")
SOAK_GOAL_MB_AN_HOUR = 100
SETTLED_MINUTES = 5
SWITCH_CHECK_GOAL_MB = 250
FIRST_SWITCHES = 10  # first visits load the screen's data; the growth is measured after them
STEP_LIMIT_SECONDS = 30
MB = 1024  # kB in an MB, as /proc gives kB

STATUS = {
    "version": {"name": "Loopback 1.21.4", "protocol": 767},
    "players": {"max": 40, "online": 12},
    "description": {"text": "A server of the soak bench"},
    "favicon": "data:image/png;base64," + base64.b64encode(block_picture()).decode(),
}


# ---------------------------------------------------------------------------------------------
# Memory


def memory_kb(pid):
    """(PSS, RSS) of the process in kB, or None when it has ended."""
    found = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                key, _, rest = line.partition(":")
                if key in ("Pss", "Rss"):
                    found[key] = int(rest.split()[0])
    except (FileNotFoundError, ProcessLookupError):
        return None
    return found["Pss"], found["Rss"]


def kind_of(name):
    if name.startswith("WebKitWebProces"):
        return "web process"
    if name.startswith("WebKitNetworkPr"):
        return "network process"
    return None


class Sample:
    def __init__(self, seconds, progress, levels, pids):
        self.seconds = seconds  # since the measure began
        self.progress = progress  # switches made so far (phase 2)
        self.levels = levels  # {process: (PSS MB, RSS MB)}
        self.pids = pids  # {process: [pid…]}


class Memory:
    """Samples the launcher and its web view processes. A kind of process with several processes
    (a web process started again, say) counts them together: PSS adds up."""

    def __init__(self, launcher):
        self.launcher = launcher
        self.began = time.monotonic()
        self.samples = []
        self.pids_seen = {name: set() for name in PROCESSES}

    def sample(self, progress=0):
        pids = {name: [] for name in PROCESSES}
        pids["launcher"].append(self.launcher)
        for pid, name in descendants(self.launcher):
            kind = kind_of(name)
            if kind:
                pids[kind].append(pid)
        levels = {}
        for name, listed in pids.items():
            pss = rss = 0
            for pid in listed:
                measured = memory_kb(pid)
                if measured:
                    pss, rss = pss + measured[0], rss + measured[1]
            levels[name] = (pss / MB, rss / MB)
            self.pids_seen[name].update(listed)
        missing = [name for name in PROCESSES if not pids[name]]
        if missing:
            raise RuntimeError(f"no {', '.join(missing)} found below the launcher ({self.launcher})")
        sample = Sample(time.monotonic() - self.began, progress, levels, pids)
        self.samples.append(sample)
        return sample


class Sampler:
    """Samples in a thread of its own every interval until stopped."""

    def __init__(self, memory, interval, progress=0):
        self.memory, self.interval, self.progress = memory, interval, progress
        self.stopping = threading.Event()
        self.failure = None
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            try:
                self.memory.sample(self.progress)
            except Exception as error:  # the launcher ended: the driving side says why
                self.failure = error
                return
            if self.stopping.wait(self.interval):
                return

    def stop(self):
        self.stopping.set()
        self.thread.join()
        if self.failure:
            raise RuntimeError(f"sampling the memory failed: {self.failure}")


def slope(points):
    """The least-squares slope of [(x, y)…], or None with fewer than two distinct x."""
    if len(points) < 2:
        return None
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    if spread == 0:
        return None
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / spread


def nearest(samples, seconds):
    return min(samples, key=lambda sample: abs(sample.seconds - seconds))


# ---------------------------------------------------------------------------------------------
# The page


# Runs steps in the page, one after the other: each waits for its target, clicks it (or types its
# text into it), waits until its result is shown and for two display frames, so that the result
# has been drawn. Answers null, or what went wrong.
RUN_STEPS = """
const runSteps = async (steps, limit) => {
  const frame = () => new Promise(resolve => requestAnimationFrame(() => resolve()));
  const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
  const attempt = check => { try { return check(); } catch (error) { return null; } };
  for (const step of steps) {
    const until = performance.now() + limit * 1000;
    let target;
    while (!(target = attempt(step.target)) || target.disabled) {
      if (performance.now() > until) return `${step.name}: nothing to act on`;
      await pause(10);
    }
    if (step.text === null) {
      target.click();
    } else {
      target.value = step.text;
      target.dispatchEvent(new Event('input', {bubbles: true}));
    }
    while (!attempt(step.ready)) {
      if (performance.now() > until) return `${step.name}: its result never showed`;
      await pause(10);
    }
    await frame();
    await frame();
  }
  return null;
};
"""


class Step:
    """A player's action: what it acts on (a JavaScript expression giving the element), the text
    it types (None for a click), and when its result shows (an expression)."""

    def __init__(self, name, target, ready, text=None):
        self.name, self.target, self.ready, self.text = name, target, ready, text

    def script(self):
        return (f"{{name: {json.dumps(self.name)}, target: () => ({self.target}), text: {json.dumps(self.text)}, "
                f"ready: () => ({self.ready})}}")


def steps_script(steps):
    return "[" + ", ".join(step.script() for step in steps) + "]"


def element(selector):
    return f"document.querySelector({json.dumps(selector)})"


PAGE_CONTENT = {
    "home": ".hero",
    "versions": ".v-grid .v-card",
    "mods": ".mods-grid .mod-card:not(.skeleton)",
    "profiles": ".profiles-page",
    "account": ".accounts-page",
    "folder": "*",
    "activity": ".activity-log",
    "settings": ".setting-row",
}


def open_page(name, page):
    """The sidebar's entry of the page; shown once the page is the shown one (the shell marks it
    after drawing the page's container) and its container holds its content."""
    content = PAGE_CONTENT[page]
    return Step(name, element(f'#nav [data-p="{page}"], #nav2 [data-p="{page}"]'),
                f"document.documentElement.dataset.page === '{page}' && "
                f"document.querySelector({json.dumps('#pg ' + content)}) !== null")


def settings_category(category):
    tab = f'.settings-tab[data-category="{category}"]'
    return Step(f"Settings: {category}", element(tab), f"{element(tab)}?.classList.contains('on')")


RESULTS = "document.querySelector('.mods-grid .mod-card[data-project]') !== null && document.querySelector('.mods-grid .skeleton') === null"
NO_DIALOG = "document.querySelector('dialog[open]') === null"
NO_PORTAL = "document.querySelector('.ui-portal') === null"  # the passage between the two interfaces has ended


def discover_kind(kind):
    tab = f'.mod-view-tabs [data-kind="{kind}"]'
    return Step(f"Discover: {kind}", element(tab),
                f"{element(tab)}?.getAttribute('aria-selected') === 'true' && document.querySelector('.mods-grid .skeleton') === null")


def soak_road():
    """Every screen of the launcher, in the order a player might go through them."""
    return [
        open_page("Home", "home"),
        Step("Home: server browser", element(".server-panel .server-row .server-main"),
             "document.querySelector('.server-browser-detail') !== null"),
        Step("Home: server browser closed", element(".server-browser .sb-close"),
             "document.querySelector('.server-browser') === null"),
        Step("appearance drawer", element(".appearance-open"), "document.querySelector('dialog[open]') !== null"),
        Step("appearance drawer closed", element("dialog[open] .modal-close"), NO_DIALOG),
        open_page("Versions", "versions"),
        open_page("Discover", "mods"),
        Step("Discover: search", element('#pg .v-toolbar input[type="search"]'),
             "document.querySelector('.active-mod-filters .chip:not(.clear)') !== null && " + RESULTS, text="lantern"),
        Step("Discover: project page", element(".mods-grid .mod-card[data-project] .actions .btn"),
             "document.querySelector('.mod-detail-main h2') !== null"),
        Step("Discover: back to the list", element(".mod-detail .mod-back"), RESULTS),
        Step("Discover: search cleared", element(".active-mod-filters .chip.clear"),
             "document.querySelector('.active-mod-filters .chip:not(.clear)') === null && " + RESULTS),
        discover_kind("resourcepack"),
        discover_kind("shader"),
        discover_kind("modpack"),
        discover_kind("mod"),
        open_page("Profiles", "profiles"),
        Step("Profiles: wizard", element(".profiles-toolbar .v-add"), "document.querySelector('dialog[open]') !== null"),
        Step("Profiles: wizard closed", element("dialog[open] .modal-close"), NO_DIALOG),
        open_page("Accounts", "account"),
        open_page("Game files", "folder"),
        open_page("Activity", "activity"),
        open_page("Settings", "settings"),
        *[settings_category(category) for category in ("general", "discord", "advanced", "about", "game")],
        open_page("Home", "home"),
        Step("client mode", element(".zc-portal-btn"),
             "document.documentElement.dataset.ui === 'zclient' && document.querySelector('.zc-shell #pg') !== null && " + NO_PORTAL),
        *[Step(f"client mode: {page}", element(f'.zc-rail [data-p="{page}"]'),
               f"document.documentElement.dataset.page === '{page}' && document.querySelector('.zc-shell #pg') !== null")
          for page in ("servers", "editions", "modules", "account", "home")],
        Step("launcher mode", element(".zc-exit"),
             "document.documentElement.dataset.ui === 'launcher' && document.querySelector('#nav') !== null && " + NO_PORTAL),
    ]


# The screens of phase 2: what a visit does, from Home.
SCREENS = {
    "Versions": [open_page("Versions", "versions")],
    "Discover": [open_page("Discover", "mods")],
    "Discover project page": [open_page("Discover", "mods"),
                              Step("project page", element(".mods-grid .mod-card[data-project] .actions .btn"),
                                   "document.querySelector('.mod-detail-main h2') !== null")],
    "Profiles": [open_page("Profiles", "profiles")],
    "Accounts": [open_page("Accounts", "account")],
    "Game files": [open_page("Game files", "folder")],
    "Activity": [open_page("Activity", "activity")],
    "Settings (game)": [open_page("Settings", "settings")],
    **{f"Settings {category}": [open_page("Settings", "settings"), settings_category(category)]
       for category in ("general", "discord", "advanced", "about")},
}
HOME = [open_page("Home", "home")]

# Marks the page, so that a page loaded again (its web process ended and was started anew) shows.
MARK = "window.__zenvarSoakMark = true"
MARKED = "return window.__zenvarSoakMark === true"


class Window:
    """A launcher's window in a WebDriver session, with its page's first screen shown."""

    def __init__(self, harness, language):
        self.harness = harness
        self.session = harness.session()
        # Long batches of switches outlast the driver's default script time limit.
        self.session.set_script_timeout(3600)
        self.wait("document.documentElement.lang === arguments[0] && document.querySelector('#pg .hero') !== null", language)
        self.session.execute_async("document.fonts.ready.then(() => arguments[0]())")
        self.session.execute(MARK)
        self.launcher = harness.driver.browser_pid()

    def wait(self, expression, *arguments, seconds=60):
        script = ("const args = arguments; const done = args[args.length - 1]; const until = performance.now() + %d;"
                  "const poll = () => { let value = false; try { value = (%s); } catch (e) {}"
                  " if (value || performance.now() > until) done(Boolean(value)); else setTimeout(poll, 20); }; poll();"
                  % (seconds * 1000, expression))
        if not self.session.execute_async(script, *arguments):
            raise RuntimeError(f"never true: {expression}")

    def run(self, steps, timeout):
        script = RUN_STEPS + f"const [limit, done] = arguments; runSteps({steps_script(steps)}, limit).then(done, error => done(String(error)));"
        failed = self.session.driver.request("POST", self.session.path + "/execute/async",
                                             {"script": script, "args": [STEP_LIMIT_SECONDS]}, timeout=timeout)
        if failed is not None:
            raise RuntimeError(f"the page did not follow: {failed}")

    def check(self):
        """Fails when the page reported an error or was loaded again."""
        if not self.session.execute(MARKED):
            raise RuntimeError("the page was loaded again: its web process ended")
        errors = self.session.page_errors()
        if errors:
            raise RuntimeError("the page reported errors:\n  " + "\n  ".join(errors))

    def picture(self, folder, name):
        if folder:
            with open(os.path.join(folder, f"soak-{name}.png"), "wb") as file:
                file.write(self.session.screenshot())

    def close(self):
        self.session.delete()


class Launcher:
    """A fresh data folder (a Fabric profile chosen, the language and the interface to start with
    set, no opening animation), the mirror, game servers that answer every built-in server's ping, and a window on them."""

    def __init__(self, options, home):
        self.options, self.home = options, home

    def __enter__(self):
        with open(BUILTIN_LIST, encoding="utf-8") as file:
            ids = [server["id"] for server in json.load(file)["servers"]]
        self.servers = GameServers(STATUS)
        self.harness = self.window = None
        try:
            self.harness = WindowHarness(self.options.launcher, self.options.mirror, window_manager=False, home=self.home,
                                         server_ports={server: self.servers.live.port for server in ids}).__enter__()
            data = self.harness.environment["ZENVARLAUNCHER_DATA_DIR"]
            with open(os.path.join(data, "appearance.json"), "w", encoding="utf-8") as file:
                json.dump({"language": self.options.language, "splash": False, "ui_mode": "launcher", "startup_ui": "last"}, file)
            with open(os.path.join(data, "settings.json"), "w", encoding="utf-8") as file:
                profile = "5e1f0d3c-2b4a-4c6d-8e9f-0a1b2c3d4e5f"
                json.dump({"profiles": [{"appearance": {"description": ""}, "kind": "Custom", "id": profile,
                                         "name": "Soak", "version": "1.20.1", "loader": "Fabric"}],
                           "selected_profile": profile}, file)
            self.window = Window(self.harness, self.options.language)
        except BaseException:
            self.__exit__()
            raise
        return self.window

    def __exit__(self, *exc):
        try:
            if self.window:
                self.window.close()
        except (WebDriverError, OSError):
            pass  # the window already ended; the harness ends its launcher by its process id
        finally:
            try:
                if self.harness:
                    self.harness.__exit__(None, None, None)
            finally:
                self.servers.stop()


# ---------------------------------------------------------------------------------------------
# Phase 1


def soak(options, home):
    """Drives the road until the time is up; gives the samples."""
    road = soak_road()
    with Launcher(options, home) as window:
        memory = Memory(window.launcher)
        time.sleep(options.interval)  # the first screen's own work settles
        sampler = Sampler(memory, options.interval)
        ends = time.monotonic() + options.minutes * 60
        rounds = 0
        pauses = itertools.cycle(options.pause)
        try:
            while time.monotonic() < ends:
                for index, step in enumerate(road):
                    window.run([step], timeout=STEP_LIMIT_SECONDS * 2)
                    if rounds == 0:
                        window.picture(options.pictures, f"{options.language}-{index:02d}-"
                                       + step.name.replace(" ", "-").replace(":", ""))
                    time.sleep(next(pauses))
                    if time.monotonic() >= ends:
                        break
                else:
                    rounds += 1
                window.check()
        finally:
            sampler.stop()
        memory.sample()
        window.check()
    return memory, rounds


def soak_report(options, memory, rounds):
    samples = memory.samples
    settled = min(SETTLED_MINUTES, options.minutes / 2) * 60
    later = [sample for sample in samples if sample.seconds >= settled]
    print(f"Phase 1, the soak: {options.minutes:g} minutes driving every screen in turn ({rounds} whole rounds of the road, "
          f"pauses of {', '.join(f'{pause:g}' for pause in options.pause)} s in turn after its steps), "
          f"{len(samples)} samples every {options.interval:g} s.")
    print(f"Memory: PSS from /proc/<pid>/smaps_rollup in MB (RSS beside it); growth: least-squares slope of the samples "
          f"after minute {settled / 60:g}, in MB an hour (goal under {SOAK_GOAL_MB_AN_HOUR}).")
    print(f"{'process':<17}{'start':>16}{f'minute {settled / 60:g}':>18}{'end':>18}{'MB an hour (RSS)':>20}")
    missed = []
    for name in PROCESSES:
        def level(sample):
            pss, rss = sample.levels[name]
            return f"{pss:7.1f} ({rss:6.1f})"
        growth = slope([(sample.seconds / 3600, sample.levels[name][0]) for sample in later])
        growth_rss = slope([(sample.seconds / 3600, sample.levels[name][1]) for sample in later])
        ok = growth is not None and growth < SOAK_GOAL_MB_AN_HOUR
        if not ok:
            missed.append(name)
        print(f"{name:<17}{level(samples[0]):>16}{level(nearest(samples, settled)):>18}{level(samples[-1]):>18}"
              + (f"{growth:>11.1f} ({growth_rss:6.1f})" if growth is not None else f"{'-':>20}")
              + ("   ok" if ok else "   MISSED"))
    restarted = [name for name in PROCESSES if len(memory.pids_seen[name]) > 1]
    if restarted:
        print(f"  started more than once: {', '.join(restarted)}")
    return missed


# ---------------------------------------------------------------------------------------------
# Phase 2


def switch_pass(options, home, visit, switches):
    """A fresh launcher switches between Home and the screen, then rests. Gives the samples (the
    first at the start, then one after every batch of switches) and the level after the rest."""
    batch = 20
    with Launcher(options, home) as window:
        memory = Memory(window.launcher)
        time.sleep(3)  # the first screen's own work settles
        memory.sample(0)
        made = 0
        while made < switches:
            # Every batch leaves the window on Home, as it found it.
            count = min(batch, switches - made)
            steps = []
            for index in range(count):
                steps += visit if index % 2 == 0 else HOME
            if count % 2:
                steps += HOME
                count += 1
            window.run(steps, timeout=STEP_LIMIT_SECONDS * len(steps) + 60)
            made += count
            memory.sample(made)
        window.check()
        switching = list(memory.samples)
        time.sleep(options.rest)
        window.check()
        rested = memory.sample(made)
    return switching, rested


def screen_figures(switching, rested):
    """{process: (MB per 100 switches, MB above the start after the rest, start, after the rest)}."""
    start = switching[0]
    measured = [sample for sample in switching if sample.progress >= FIRST_SWITCHES]
    figures = {}
    for name in PROCESSES:
        per_switch = slope([(sample.progress, sample.levels[name][0]) for sample in measured])
        figures[name] = (None if per_switch is None else per_switch * 100, rested.levels[name][0] - start.levels[name][0],
                         start.levels[name][0], rested.levels[name][0])
    return figures


def screens(options, home):
    chosen = options.screens or list(SCREENS)
    print(f"Phase 2, per screen: a fresh launcher each, {options.switches} switches between Home and the screen "
          f"(a switch is one change of screen), then {options.rest:g} s of rest. PSS in MB; growth per 100 switches: "
          f"least-squares slope after the first {FIRST_SWITCHES} switches.")
    print(f"{'screen':<24}" + "".join(f"{name + ' /100':>22}{'rest':>9}" for name in PROCESSES))
    for screen in chosen:
        figures = screen_figures(*switch_pass(options, home, SCREENS[screen], options.switches))
        row = f"{screen:<24}"
        for name in PROCESSES:
            per_hundred, after_rest, _, _ = figures[name]
            row += (f"{per_hundred:>+22.1f}" if per_hundred is not None else f"{'-':>22}") + f"{after_rest:>+9.1f}"
        print(row, flush=True)
    print("(rest: the level after the rest minus the level at the start, MB)")


def switch_check(options, home):
    figures = screen_figures(*switch_pass(options, home, SCREENS["Versions"], options.check_switches))
    _, _, start, after = figures["web process"]
    ok = after - start <= SWITCH_CHECK_GOAL_MB
    print(f"{options.check_switches} switches between Home and Versions, then {options.rest:g} s of rest: the web process "
          f"from {start:.1f} to {after:.1f} MB PSS ({after - start:+.1f} MB; goal at most +{SWITCH_CHECK_GOAL_MB}) "
          f"{'ok' if ok else 'MISSED'}; " + ", ".join(
              f"{name} {figures[name][2]:.1f} → {figures[name][3]:.1f}" for name in PROCESSES if name != "web process"))
    return [] if ok else ["web process after the Home and Versions switches"]


# ---------------------------------------------------------------------------------------------


def load_average():
    with open("/proc/loadavg") as file:
        return " ".join(file.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--phase", choices=("all", "soak", "screens"), default="all",
                        help="the soak, the per-screen switches (with the Home and Versions check), or both")
    parser.add_argument("--minutes", type=float, default=30.0, help="length of the soak")
    parser.add_argument("--interval", type=float, default=5.0, help="seconds between the soak's samples")
    parser.add_argument("--pause", type=lambda text: [float(seconds) for seconds in text.split(",")], default=[0.2, 0.5, 1.0, 2.0],
                        help="seconds after each step of the soak, taken in turn from the list, as a player looks")
    parser.add_argument("--switches", type=int, default=300, help="switches per screen in phase 2")
    parser.add_argument("--check-switches", type=int, default=1000, help="switches between Home and Versions for the check")
    parser.add_argument("--rest", type=float, default=60.0, help="seconds of rest after the switches")
    parser.add_argument("--screens", type=lambda text: text.split(","), help=f"some of: {','.join(SCREENS)}")
    parser.add_argument("--language", default="en")
    parser.add_argument("--pictures", help="a folder for a picture of each step of the soak's first round")
    options = parser.parse_args()
    unknown = [screen for screen in options.screens or [] if screen not in SCREENS]
    if unknown:
        parser.error(f"unknown screens: {', '.join(unknown)}")
    if options.pictures:
        os.makedirs(options.pictures, exist_ok=True)

    print(f"Load average (1, 5, 15 min) at the start: {load_average()}", flush=True)
    missed = []
    with tempfile.TemporaryDirectory(prefix="zenvar-bench-soak-", ignore_cleanup_errors=True) as home:
        window_manager = WindowManager(home)
        try:
            if options.phase in ("all", "soak"):
                memory, rounds = soak(options, home)
                missed += soak_report(options, memory, rounds)
                print(flush=True)
            if options.phase in ("all", "screens"):
                screens(options, home)
                missed += switch_check(options, home)
        finally:
            window_manager.stop()
    print(f"Load average at the end: {load_average()}")
    if missed:
        print("Goals missed: " + "; ".join(missed))
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
