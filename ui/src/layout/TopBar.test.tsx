// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it, vi } from "vitest";

import type { Run } from "../shell/page_types";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { renderRootForEachTest, root } from "../test_root";
import { TopBar, type ClientBarParts } from "./TopBar";

renderRootForEachTest();

const idle: AppState = { ...FIRST_START_STATE, accounts: [{ id: "a", name: "Steve", uuid: "u", kind: "Local" }], selected_account: "a" };
const busy: AppState = { ...idle, busy: true, status: "Sürüm listesi indiriliyor…" };
const client: ClientBarParts = {
  brand: <b class="brand-part">ZCLIENT</b>,
  tools: (
    <button type="button" aria-label="Destek">
      ?
    </button>
  ),
  account: (
    <button type="button" aria-label="Hesap seç">
      Steve
    </button>
  ),
};

const toolButtons = () => [...root.querySelectorAll<HTMLButtonElement>(".top-actions > button")];
const LAUNCHER_TOOLS = ["Yenile", "Oyun klasörünü aç", "Görünüm", "Microsoft hesabını bağla", "Hesap seç"];
const CLIENT_TOOLS = ["Yenile", "ZClient oyun klasörünü aç", "Destek", "Görünüm", "Hesap seç"];

describe("the top bar", () => {
  // Each interface's bar: its tools in order, whether its refresh waits and spins, whether its
  // folder button waits, and the folder it opens.
  it.each([
    ["the launcher without a chosen profile", undefined, idle, LAUNCHER_TOOLS, false, false, null],
    ["the launcher with a chosen profile", undefined, { ...idle, selected_profile: "p" }, LAUNCHER_TOOLS, false, false, "profile"],
    ["the launcher while the core works", undefined, { ...busy, selected_profile: "p" }, LAUNCHER_TOOLS, true, true, null],
    ["the client while the core works", client, busy, CLIENT_TOOLS, true, true, "zclient"],
    ["the client before the core has answered", client, null, CLIENT_TOOLS, true, false, "zclient"],
  ] as const)("of %s", async (_, parts, state, tools, refreshWaits, spins, folder) => {
    const run = vi.fn<Run>(async () => null);
    await act(() => render(<TopBar page="home" state={state} run={run} go={() => undefined} client={parts} />, root));
    expect(toolButtons().map((button) => button.getAttribute("aria-label"))).toEqual(tools);
    const [refresh, folderButton] = toolButtons();
    expect([refresh.disabled, refresh.classList.contains("spin")]).toEqual([refreshWaits, spins]);
    expect(folderButton.disabled).toBe(folder === null);
    await act(async () => folderButton.click());
    expect(run.mock.calls).toEqual(folder === null ? [] : [["open_folder", { target: folder }]]);
    // The client's brand stands before the page's title.
    expect(root.querySelector("header > :first-child")?.classList.contains("brand-part")).toBe(parts !== undefined);
  });

  it("refreshes the versions in either interface, under the page's title", async () => {
    for (const parts of [undefined, client]) {
      const run = vi.fn<Run>(async () => null);
      await act(() => render(<TopBar page="settings" state={idle} run={run} go={() => undefined} client={parts} />, root));
      expect(root.querySelector(".top-title h1")?.textContent).toBe("Launcher ayarları");
      await act(async () => toolButtons()[0].click());
      expect(run.mock.calls).toEqual([["list_versions", { refresh: true }]]);
    }
  });
});
