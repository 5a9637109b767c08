// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installStatusText } from "../activity/StatusStrip";
import { nativeAnswer } from "../bridge/test_native";
import type { ShellPage } from "../shell/page_types";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { LaunchPanel } from "./LaunchPanel";

type Host = { webkit?: unknown };
const host = globalThis as Host;
let root: HTMLElement;

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  host.webkit = { messageHandlers: { zenvar: { postMessage: () => nativeAnswer([true, []]) } } };
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete host.webkit;
});

const busy: AppState = { ...FIRST_START_STATE, busy: true };

function shell(progress: number): ShellPage {
  const nothing = () => undefined;
  return {
    s: busy,
    run: vi.fn(async () => undefined),
    go: nothing,
    notice: nothing,
    log: [],
    news: [],
    progress,
    homeMode: "quick",
    setHomeMode: nothing,
    onWorking: nothing,
    onState: nothing,
    goSettings: nothing,
    create: nothing,
  };
}

describe("the launch button's bar", () => {
  it("is as full as the status strip's number says, which stops at 99 while the job runs", () => {
    for (const progress of [17.5, 29, 99.9, 100]) {
      render(<LaunchPanel shell={shell(progress)} />, root);
      const told = Number(installStatusText(busy, progress).match(/\d+/g)!.at(-1));
      expect(root.querySelector<HTMLElement>("#pb")!.style.width).toBe(`${told}%`);
    }
  });
});
