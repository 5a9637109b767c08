// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ShellPage } from "../shell/page_types";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { LaunchPanel } from "./LaunchPanel";
import { answerNatively, nativeAnswer } from "../bridge/test_native";

type Host = { webkit?: unknown; __ZENVAR_EVENTS__?: (event: string, payload: unknown) => void };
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
    // The core's state changes meanwhile; no new attempt follows.
    render(<LaunchPanel shell={shell({ ...state, busy: true }, run)} />, root);
    render(<LaunchPanel shell={shell({ ...state, status: "Minecraft 1.21.4 kurulamadı." }, run)} />, root);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(run.mock.calls.filter(([command]) => command === "install_version")).toHaveLength(1);
    root.querySelector<HTMLButtonElement>('[data-mode="quick"]')!.click();
    await vi.waitFor(() => expect(run.mock.calls.filter(([command]) => command === "install_version")).toHaveLength(2));
  });
});

describe("the launch panel's own install", () => {
  // The combination it asked to install is chosen when the install's own job has ended: not when
  // the core stops being busy, nor when another job ends.
  it("chooses the installed combination on its own job's end only", async () => {
    const entry = { mc: "1.21.4", loader: "Vanilla", loader_version: null };
    let installed: unknown[] = [{ ...entry, quick_id: null }];
    let subscriptions = 0;
    const sent = answerNatively({
      list_installed_versions: () => [true, installed],
      listen: () => [true, ++subscriptions],
      unlisten: () => [true, null],
    });
    const run = vi.fn(async (command: string) =>
      command === "install_version" ? { state: { ...state, busy: true }, news: null, job: 5 } : undefined,
    ) as unknown as ShellPage["run"];
    render(<LaunchPanel shell={shell(state, run)} />, root);
    await vi.waitFor(() => expect(run).toHaveBeenCalledWith("install_version", { mc: "1.21.4", loader: "Vanilla", loaderVersion: null }));
    const reads = () => sent.filter(({ cmd }) => cmd === "list_installed_versions").length;
    const readsBefore = reads();
    installed = [{ ...entry, quick_id: "quick-1" }];

    render(<LaunchPanel shell={shell({ ...state, busy: true }, run)} />, root);
    render(<LaunchPanel shell={shell(state, run)} />, root);
    const jobEnded = (job: number) =>
      host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: job, job, event: { kind: "job_ended", result: { outcome: "done", text: "" } } });
    jobEnded(4);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(reads()).toBe(readsBefore);
    expect(run).not.toHaveBeenCalledWith("select_quick", expect.anything());

    jobEnded(5);
    await vi.waitFor(() => expect(run).toHaveBeenCalledWith("select_quick", { id: "quick-1" }));
    expect(reads()).toBe(readsBefore + 1);
  });
});
