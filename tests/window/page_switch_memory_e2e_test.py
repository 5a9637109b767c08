"""Switching pages over and over leaves the window's web process near where it started, in the real
window: every switch builds and styles a page anew, and WebKit keeps what that leaves behind until
it releases memory under pressure, which the window makes it do at levels fitted to this interface
(by default it waited until about a gigabyte). A few hundred switches between Home and Versions,
then a rest longer than WebKit's memory check's interval, and the process's proportional memory (PSS) is compared
with where it was before the first switch."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import OPTIONS, descendants, window_test_main  # noqa: E402
from walk import Walk  # noqa: E402

SWITCHES = 800
# Each script the driver runs must end within its time limit: the switches go in rounds.
SWITCHES_A_ROUND = 10
# WebKit checks the web process's memory every 30 s: the rest holds at least one check.
REST_SECONDS = 45
# Left at WebKit's own levels these switches leave 400 MB and more behind (0.5 to 1.4 MB a
# switch, more the faster they come); with the window's levels the process levels off below its
# strict release, which in PSS lies up to about 210 MB above a start near 100 MB: the bound lies
# between, away from both.
GROWTH_BOUND_MB = 300

# Clicks the sidebar's button of each page in turn, waiting each time until the page is shown and
# two frames have been drawn; settles with 'ok' or with the page it got stuck at.
SWITCH = """
const [pages, count, done] = arguments;
const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
(async () => {
  for (let i = 0; i < count; i++) {
    const page = pages[i % pages.length];
    document.querySelector(`#nav [data-p="${page}"]`).click();
    const until = performance.now() + 15000;
    while (!(document.documentElement.getAttribute('data-page') === page && document.querySelector('#pg > *'))) {
      if (performance.now() > until) { done(page); return; }
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    await frames();
  }
  done('ok');
})();
"""


def proportional_megabytes(pid):
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024
    raise AssertionError(f"no Pss line in /proc/{pid}/smaps_rollup")


class PageSwitchMemory(Walk):
    def web_process(self):
        found = [pid for pid, name in descendants(self.harness.driver.browser_pid()) if name.startswith("WebKitWebProc")]
        self.assertEqual(len(found), 1, found)
        return found[0]

    def test_the_web_process_levels_off_over_hundreds_of_page_switches(self):
        self.wait_for("document.querySelector('.language-choice') !== null")
        self.click('[data-language="en"]')
        self.click(".language-continue")
        self.wait_for("document.querySelector('.language-choice') === null && document.documentElement.getAttribute('data-page') === 'home'"
                      " && document.querySelector('#pg > *') !== null")
        web = self.web_process()
        time.sleep(3)  # the first page's own loading settles
        samples = [("start", proportional_megabytes(web))]
        for done in range(0, SWITCHES, SWITCHES_A_ROUND):
            outcome = self.session.execute_async(SWITCH, ["versions", "home"], SWITCHES_A_ROUND)
            self.assertEqual(outcome, "ok", f"switch {done}: the page never showed {outcome}")
            if (done + SWITCHES_A_ROUND) % 100 == 0:
                samples.append((f"{done + SWITCHES_A_ROUND} switches", proportional_megabytes(web)))
        time.sleep(REST_SECONDS)
        self.assertEqual(self.web_process(), web, "the web process was replaced")
        samples.append(("rest", proportional_megabytes(web)))
        shown = ", ".join(f"{label} {megabytes:.0f} MB" for label, megabytes in samples)
        print(f"web process PSS: {shown}", file=sys.stderr)
        self.assertLessEqual(samples[-1][1] - samples[0][1], GROWTH_BOUND_MB, shown)
        # The page still answers and draws after it.
        self.click('#nav [data-p="versions"]')
        self.wait_for("document.documentElement.getAttribute('data-page') === 'versions' && document.querySelector('#pg > *') !== null")
        self.save_picture(os.path.join(OPTIONS.artifacts, "page-switch-memory-versions.png"))


if __name__ == "__main__":
    window_test_main()
