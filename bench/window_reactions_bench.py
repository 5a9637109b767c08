"""How fast the launcher's window answers a player, in the real window under Xvfb against the
offline mirror, driven through WebKit's WebDriver (run by scripts/bench).

Each reaction is timed inside the page, from the click to the first frame that shows its result:
the click is dispatched by a script, the page is watched on every display frame, and the reaction
counts as shown at the display frame after the one whose rendering first held the result (so the
frame that held it has been drawn). Beside that total the figures show where the time went: the
click handler itself, the moment the result reached the document (waiting for commands and
rendering), and the commands the page sent meanwhile with their own durations.

A round starts a fresh launcher on a fresh data folder and walks one road: the first visits of
Versions, Discover, a project page and Settings, a language change and back, Home with its server
rows, switches between pages already seen, and in the server browser a vote, a favourite and a copied
address. Rounds of the launchers given alternate, so that a comparison sees the same machine; one
warm-up round of each is left out. Figures are medians; the load average is printed with them."""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
from harness import WindowHarness, WindowManager  # noqa: E402
from texts import translate  # noqa: E402
from webdriver import WAIT_UNTIL  # noqa: E402

# Wraps the page's one road to the native side, so that every command and its duration is seen.
WATCH_COMMANDS = """
const handler = window.webkit.messageHandlers.zenvar;
if (!window.__benchCommands) {
  window.__benchCommands = [];
  const send = handler.postMessage.bind(handler);
  handler.postMessage = (message) => {
    const entry = {cmd: message.cmd, start: performance.now(), end: null};
    window.__benchCommands.push(entry);
    const answer = send(message);
    const settle = () => { entry.end = performance.now(); };
    answer.then(settle, settle);
    return answer;
  };
}
return window.webkit.messageHandlers.zenvar.postMessage === handler.postMessage;
"""

# Clicks the element that the first expression gives and times the conditions of the others (each
# a JavaScript expression that may read `before`, the page container before the click).
MEASURE = """
const done = arguments[arguments.length - 1];
const target = (%(target)s);
if (!target) { done({error: 'nothing to click'}); return; }
const before = document.getElementById('pg');
const conditions = [%(conditions)s];
const commands = window.__benchCommands || [];
const first = commands.length;
const reached = conditions.map(() => null);
const drawn = conditions.map(() => null);
const shown = conditions.map(() => null);
const look = (into) => {
  const now = performance.now();
  conditions.forEach((condition, index) => {
    if (into[index] === null) { try { if (condition()) into[index] = now; } catch (e) {} }
  });
};
const observer = new MutationObserver(() => look(reached));
observer.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
const start = performance.now();
target.click();
const handled = performance.now();
look(reached);
const finish = () => {
  observer.disconnect();
  const relative = (list) => list.map((at) => at === null ? null : at - start);
  done({handler: handled - start, reached: relative(reached), shown: relative(shown),
        commands: commands.slice(first).map((entry) => ({cmd: entry.cmd, start: entry.start - start,
                                                          took: entry.end === null ? null : entry.end - entry.start}))});
};
const frame = () => requestAnimationFrame(() => {
  const now = performance.now();
  // A result drawn in the previous frame is on the screen by the time this one starts.
  drawn.forEach((at, index) => { if (at !== null && shown[index] === null) shown[index] = now; });
  look(reached);
  look(drawn);
  if (shown.every((at) => at !== null) || now - start > 20000) finish(); else frame();
});
frame();
"""


def condition(expression):
    return f"() => ({expression})"


class Reaction:
    def __init__(self, name, target, **conditions):
        self.name = name
        self.target = target
        self.conditions = conditions  # {label: expression}


def nav(page, group="nav"):
    return f"document.querySelector('#{group} [data-p=\"{page}\"]')"


def switched(page, content="*"):
    """The page container was replaced by the page's own and holds its first content."""
    return (f"document.documentElement.getAttribute('data-page') === '{page}' && "
            f"document.getElementById('pg') !== before && document.querySelector('#pg {content}') !== null")


def road(language_heading_de, language_heading_en):
    first_row = "document.querySelector('.server-panel .server-row .server-main')"
    return [
        Reaction("first visit: Versions", nav("versions"),
                 first=switched("versions", ".v-grid > *"), cards=switched("versions", ".v-grid .v-card")),
        Reaction("first visit: Discover", nav("mods"),
                 first=switched("mods", ".mods-grid > *"), results=switched("mods", ".mods-grid .mod-card:not(.skeleton)")),
        Reaction("project page", "document.querySelector('.mods-grid .mod-card:not(.skeleton) .actions .btn')",
                 first="document.querySelector('.mod-detail') !== null",
                 loaded="document.querySelector('.mod-detail-main h2') !== null"),
        Reaction("first visit: Settings", nav("settings", "nav2"), first=switched("settings", ".setting-row")),
        Reaction("settings tab", "document.querySelector('.settings-tab[data-category=\"general\"]')",
                 first="document.querySelector('[data-setting=\"language\"]') !== null"),
        Reaction("language change", "document.querySelector('.language-grid [data-language=\"de\"]')",
                 first=f"document.documentElement.lang === 'de' && document.querySelector('.settings-content h2')?.textContent === {language_heading_de!r}"),
        Reaction("language change", "document.querySelector('.language-grid [data-language=\"en\"]')",
                 first=f"document.documentElement.lang === 'en' && document.querySelector('.settings-content h2')?.textContent === {language_heading_en!r}"),
        Reaction("switch: Home until server rows", nav("home"),
                 first=switched("home", ".hero"), rows=switched("home", ".server-panel .server-row")),
        Reaction("switch: Versions again", nav("versions"), first=switched("versions", ".v-grid .v-card")),
        Reaction("switch: Discover again", nav("mods"),
                 first=switched("mods", ".mods-grid > *"), results=switched("mods", ".mods-grid .mod-card:not(.skeleton)")),
        Reaction("switch: Profiles", nav("profiles"), first=switched("profiles")),
        Reaction("switch: Accounts", nav("account"), first=switched("account")),
        Reaction("switch: Game files", nav("folder"), first=switched("folder")),
        Reaction("switch: Activity", nav("activity", "nav2"), first=switched("activity")),
        Reaction("switch: Settings again", nav("settings", "nav2"), first=switched("settings", ".setting-row")),
        Reaction("switch: Home again", nav("home"), first=switched("home", ".server-panel .server-row")),
        Reaction("server browser", first_row, first="document.querySelector('.server-browser-detail') !== null"),
        Reaction("vote", "document.querySelector('.sbd-vote')", first="document.querySelector('.sbd-vote').disabled"),
        Reaction("favourite", "document.querySelector('.sbd-favourite')",
                 first="document.querySelector('.sbd-favourite').getAttribute('aria-pressed') === 'true'"),
        Reaction("favourite", "document.querySelector('.sbd-favourite')",
                 first="document.querySelector('.sbd-favourite').getAttribute('aria-pressed') === 'false'"),
        Reaction("copy address", "document.querySelector('.sbd-copy')",
                 first="document.querySelector('#toast.show .toast-text')?.textContent.includes("
                       "document.querySelector('.sbd-address code').textContent)"),
    ]


GOALS = {"first visit: Versions": 300, "first visit: Discover": 300, "first visit: Settings": 300,
         "vote": 100, "favourite": 100, "copy address": 100}
PAGE_SWITCH_GOAL = 100


def goal_of(name, label):
    if name in GOALS and label == "first":
        return GOALS[name]
    if name.startswith("switch:") and label == "first":
        return PAGE_SWITCH_GOAL
    return None


def load_average():
    with open("/proc/loadavg") as file:
        return " ".join(file.read().split()[:3])


def settle(session, seconds=20):
    """Waits until the document has settled: fonts loaded and no finite animation running."""
    session.execute_async("document.fonts.ready.then(() => arguments[0]())")
    session.execute_async(WAIT_UNTIL % "document.getAnimations().every(a => a.playState !== 'running' || "
                          "a.effect.getComputedTiming().endTime === Infinity)", seconds)


def wait(session, expression, seconds=30):
    if not session.execute_async(WAIT_UNTIL % expression, seconds):
        raise RuntimeError(f"never true: {expression}")


def one_round(launcher, options, home):
    """Walks the road once in a fresh launcher; gives {(reaction, condition): [measures]}."""
    headings = (translate("Genel ayarlar", "de"), translate("Genel ayarlar", "en"))
    results = {}
    with WindowHarness(launcher, options.mirror, window_manager=False, home=home) as harness:
        session = harness.session()
        wait(session, "document.getElementById('pg') !== null || document.querySelector('.language-choice') !== null")
        if session.execute("return document.querySelector('.language-choice') !== null"):
            session.execute("document.querySelector('[data-language=\"en\"]').click()")
            session.execute("document.querySelector('.language-continue').click()")
        wait(session, "document.querySelector('.language-choice') === null && "
                      "document.querySelectorAll('.server-panel .server-row').length > 0")
        if not session.execute(WATCH_COMMANDS):
            raise RuntimeError("the page's commands cannot be watched")
        for reaction in road(*headings):
            settle(session)
            conditions = ", ".join(condition(expression) for expression in reaction.conditions.values())
            measured = session.execute_async(MEASURE % {"target": reaction.target, "conditions": conditions})
            if measured is None or "error" in measured:
                raise RuntimeError(f"{reaction.name}: {measured}")
            for index, label in enumerate(reaction.conditions):
                if measured["shown"][index] is None:
                    raise RuntimeError(f"{reaction.name} ({label}) never showed")
                results.setdefault((reaction.name, label), []).append({
                    "shown": measured["shown"][index], "reached": measured["reached"][index],
                    "handler": measured["handler"], "commands": measured["commands"]})
        session.delete()
    return results


def command_summary(measures):
    """The commands a reaction waited for: each name with its median duration."""
    durations = {}
    for measure in measures:
        for command in measure["commands"]:
            if command["took"] is not None and command["start"] < measure["reached"]:
                durations.setdefault(command["cmd"], []).append(command["took"])
    return ", ".join(f"{name} {statistics.median(times):.0f}" for name, times in sorted(durations.items()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True, action="append",
                        help="a launcher to measure; given twice, the first is the one compared against")
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--runs", type=int, default=10)
    options = parser.parse_args()

    collected = [{} for _ in options.launcher]
    loads = [load_average()]
    with tempfile.TemporaryDirectory(prefix="zenvar-bench-home-", ignore_cleanup_errors=True) as home:
        window_manager = WindowManager(home)
        try:
            for run in range(options.runs + 1):
                for index, launcher in enumerate(options.launcher):
                    measured = one_round(launcher, options, home)
                    if run == 0:
                        continue  # the web view's caches warm up in the first round
                    for key, values in measured.items():
                        collected[index].setdefault(key, []).extend(values)
                loads.append(load_average())
        finally:
            window_manager.stop()

    names = [os.path.basename(os.path.dirname(os.path.dirname(os.path.dirname(path)))) or path for path in options.launcher]
    print(f"Runs: {options.runs} rounds of each launcher (after one warm-up), medians in ms from the click "
          f"to the first frame showing the result.")
    print(f"Load average (1, 5, 15 min) at the start: {loads[0]}; after each round: {'; '.join(loads[1:])}")
    print()
    print(f"{'reaction (what is shown)':<48}" + "".join(f"{name[:14]:>16}" for name in names) + f"{'goal':>8}   in the document, commands waited for (ms)")
    for key in collected[0]:
        name, label = key
        medians = [statistics.median(entry["shown"] for entry in table[key]) for table in collected]
        last = collected[-1][key]
        reached = statistics.median(entry["reached"] for entry in last)
        goal = goal_of(name, label)
        print(f"{name + ' (' + label + ')':<48}" + "".join(f"{value:>16.0f}" for value in medians)
              + f"{(str(goal) if goal else ''):>8}   {reached:.0f}; {command_summary(last)}")


if __name__ == "__main__":
    main()
