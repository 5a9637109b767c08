"""Nothing dragged onto the window from another program is taken: a file's address and a plain
text, dragged by a GTK window of the test display (drag_source.py, through the X test extension)
and let go over the launcher's page, are refused to their source, and the page sees no drag."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import WindowCase, window_test_main  # noqa: E402
from webdriver import WAIT_UNTIL, ChecksPageErrors  # noqa: E402

DRAG_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drag_source.py")

# Keeps every drag event that reaches the page's document.
WATCH_DRAGS = """
window.__drags = [];
for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
  document.addEventListener(type, event => window.__drags.push(type), true);
}
"""


class DropsOnTheWindow(WindowCase, ChecksPageErrors):
    def drag_onto_the_page(self, kind):
        """Drags from another window to the middle of the launcher's page: how its source saw it end."""
        rect = self.session.window_rect()
        middle = (rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2)
        ended = subprocess.run([sys.executable, DRAG_SOURCE, kind, str(middle[0]), str(middle[1])],
                               env=self.harness.environment, capture_output=True, text=True, timeout=60)
        self.assertEqual(ended.returncode, 0, ended.stderr)
        return ended.stdout.strip()

    def test_files_and_text_are_refused_and_the_page_sees_no_drag(self):
        self.assertTrue(self.session.execute_async(WAIT_UNTIL % "document.getElementById('pg') !== null", 20))
        self.session.execute(WATCH_DRAGS)
        for kind in ("files", "text"):
            with self.subTest(kind):
                # 1: GTK_DRAG_RESULT_NO_TARGET, no drop site under the pointer.
                self.assertEqual(self.drag_onto_the_page(kind), "refused 1")
        self.assertEqual(self.session.execute("return window.__drags"), [])
        self.assertEqual(self.session.url(), "zenvar://localhost/index.html")


if __name__ == "__main__":
    window_test_main()
