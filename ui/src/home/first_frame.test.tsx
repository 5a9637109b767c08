// @vitest-environment happy-dom
import { render } from "preact";
import { expect, it, vi } from "vitest";

import { answerNatively, stopAnsweringNatively } from "../bridge/test_native";
import { DEFAULT_PREFERENCES } from "../preferences/preferences";
import { PreferencesProvider } from "../preferences/PreferencesProvider";
import { AppShell } from "../shell/AppShell";
import { commandAnswers } from "../shell/command_query";
import { FIRST_START_STATE } from "../shell/test_state";
import { renderRootForEachTest, root } from "../test_root";

renderRootForEachTest(() => {
  stopAnsweringNatively();
  commandAnswers.clear();
});

// The window's first frame of Home leaves the news and the servers for the frame after it; the
// servers' column is held meanwhile, so that the main column never spans the whole layout (its
// hero would be laid out at one width and then at another).
it("draws Home first without its news and servers, with their column held, and brings them after", async () => {
  const reply = { state: FIRST_START_STATE, news: null };
  answerNatively({
    read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "tr" }],
    get_state: () => [true, reply],
    get_news: () => [true, { ...reply, news: [] }],
    check_java: () => [true, reply],
    listen: () => [true, 1],
    list_installed_versions: () => [true, []],
  });
  let firstDrawn: { columns: number; mainAlone: boolean; secondary: number } | null = null;
  // Called before any frame can be drawn after the mutation that made Home.
  const watcher = new MutationObserver(() => {
    const layout = root.querySelector(".home-layout");
    if (!layout || firstDrawn) return;
    firstDrawn = {
      columns: layout.children.length,
      mainAlone: layout.querySelector(".home-main:only-child") !== null,
      secondary: layout.querySelectorAll(".news, .server-panel").length,
    };
  });
  watcher.observe(root, { childList: true, subtree: true });
  render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, root);
  await vi.waitFor(() => expect(root.querySelectorAll(".home-layout .news, .home-layout .server-panel")).toHaveLength(2));
  watcher.disconnect();
  expect(firstDrawn).toEqual({ columns: 2, mainAlone: false, secondary: 0 });
});
