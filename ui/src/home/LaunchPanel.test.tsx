// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ShellPage } from "../shell/page_types";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { LaunchPanel } from "./LaunchPanel";
import { nativeAnswer } from "../bridge/test_native";

type Host = { webkit?: unknown };
const host = globalThis as Host;
let root: HTMLElement;

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  host.webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: ({ cmd }: { cmd: string }) =>
          nativeAnswer(
            cmd === "list_installed_versions" ? [true, [{ mc: "1.21.4", loader: "Vanilla", loader_version: null, quick_id: null }]] : [false, "?"],
          ),
      },
    },
  };
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete host.webkit;
});

const state: AppState = {
  ...FIRST_START_STATE,
  accounts: [{ id: "a", name: "Steve", uuid: "u", kind: "Local" }],
  selected_account: "a",
};

function shell(s: AppState, run: ShellPage["run"]): ShellPage {
  const nothing = () => undefined;
  return { s, run, go: nothing, notice: nothing, log: [], news: [], progress: null, homeMode: "quick", setHomeMode: nothing, onWorking: nothing, onState: nothing, goSettings: nothing, create: nothing };
}

describe("the launch panel's automatic choice", () => {
  it("installs the only combination once and, when that fails, does not try again until the player acts", async () => {
    const run = vi.fn(async () => undefined);
    render(<LaunchPanel shell={shell(state, run)} />, root);
    await vi.waitFor(() => expect(run).toHaveBeenCalledWith("install_version", { mc: "1.21.4", loader: "Vanilla", loaderVersion: null }));
    // The installed list is read again whenever the core stops being busy; no new attempt follows.
    render(<LaunchPanel shell={shell({ ...state, busy: true }, run)} />, root);
    render(<LaunchPanel shell={shell({ ...state, status: "Minecraft 1.21.4 kurulamadı." }, run)} />, root);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(run.mock.calls.filter(([command]) => command === "install_version")).toHaveLength(1);
    root.querySelector<HTMLButtonElement>('[data-mode="quick"]')!.click();
    await vi.waitFor(() => expect(run.mock.calls.filter(([command]) => command === "install_version")).toHaveLength(2));
  });
});
