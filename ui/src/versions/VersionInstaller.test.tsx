// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { VersionInstaller } from "./VersionInstaller";
import { nativeAnswer } from "../bridge/test_native";

type Host = { webkit?: unknown; __ZENVAR_EVENTS__?: (event: string, payload: unknown) => void };
const host = globalThis as Host;
let root: HTMLElement;
let sent: string[];

const plan = {
  plan_id: "5b0c2a7e-8f3f-4a51-9d7e-0c6f4f1b2a11",
  minecraft_version: "1.21.4",
  total_size: 3 * 1048576,
  mods: [{ title: "Sodium", version: "0.6.0", filename: "sodium.jar", size: 1048576 }],
};

beforeEach(() => {
  sent = [];
  root = document.createElement("div");
  document.body.appendChild(root);
  host.webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: ({ cmd }: { cmd: string }) => {
          sent.push(cmd);
          const answers: Record<string, [boolean, unknown]> = {
            list_loader_versions: [true, { versions: [{ version: "0.16.9", stable: true }], default_version: "0.16.9" }],
            preview_performance_pack: [true, plan],
            listen: [true, 1],
          };
          return nativeAnswer(answers[cmd] ?? [false, "?"]);
        },
      },
    },
  };
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete host.webkit;
});

const state: AppState = { ...FIRST_START_STATE, versions: [{ id: "1.21.4", url: "", sha1: "", type: "release" }] };
const click = (selector: string) => root.querySelector<HTMLElement>(selector)!.click();
const chips = () => [...root.querySelectorAll<HTMLInputElement>(".addon-chip input")];

function installer(run = vi.fn(async () => ({ state, news: null })), setJob = vi.fn()) {
  render(
    <VersionInstaller s={state} run={run} go={vi.fn()} mc="1.21.4" supported installed={[]} working={false} setWorking={vi.fn()} setJob={setJob} />,
    root,
  );
  return run;
}

const coreEvent = (sequence: number, event: unknown, progress?: { current: number; total: number }) =>
  host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", progress ? { sequence, event, progress } : { sequence, event });
const statusRegion = () => root.querySelector(".v-install-status");

describe("the version installer", () => {
  it("asks for approval of the add-ons' plan and installs nothing before it", async () => {
    const run = installer();
    click('[data-loader="Fabric"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(9));
    chips()[0].click();
    await vi.waitFor(() => expect(root.querySelector<HTMLButtonElement>("#version-install")!.disabled).toBe(false));
    click("#version-install");
    await vi.waitFor(() => expect(root.querySelector(".v-consent-list")).not.toBeNull());
    expect(run).not.toHaveBeenCalled();
    const confirm = [...root.querySelectorAll<HTMLButtonElement>("dialog button")].find((button) => button.textContent === "Onayla ve kur")!;
    confirm.click();
    await vi.waitFor(() =>
      expect(run).toHaveBeenCalledWith("install_version", { mc: "1.21.4", loader: "Fabric", loaderVersion: "0.16.9", planId: plan.plan_id, confirmed: true }),
    );
  });

  it("asks for Fabric's versions once across Vanilla and Fabric, and drops the add-ons for another loader", async () => {
    installer();
    await vi.waitFor(() => expect(sent.filter((cmd) => cmd === "list_loader_versions")).toHaveLength(1));
    click('[data-loader="Fabric"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(9));
    click('[data-loader="Vanilla"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(0));
    click('[data-loader="Fabric"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(9));
    chips()[1].click();
    await vi.waitFor(() => expect(root.querySelectorAll(".addon-chip.on")).toHaveLength(1));
    expect(sent.filter((cmd) => cmd === "list_loader_versions")).toHaveLength(1);
    click('[data-loader="Quilt"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(0));
    click('[data-loader="Fabric"]');
    await vi.waitFor(() => expect(chips()).toHaveLength(9));
    expect(root.querySelectorAll(".addon-chip.on")).toHaveLength(0);
  });

  // The core can send a job's end before the command's answer: a job that ends at once is
  // heard all the same, and nothing is left saying that it installs.
  it("hears the end of a job that ends before the command's answer", async () => {
    const setJob = vi.fn();
    const run = vi.fn(async () => {
      coreEvent(1, { kind: "status", result: "Kütüphaneler: 4 / 4" }, { current: 4, total: 4 });
      coreEvent(2, { kind: "finished", result: { Ok: null } });
      return { state: { ...state, busy: true }, news: null };
    });
    installer(run, setJob);
    click("#version-install");
    await vi.waitFor(() => expect(run).toHaveBeenCalledWith("install_version", expect.objectContaining({ mc: "1.21.4", loader: "Vanilla" })));
    await vi.waitFor(() => expect(statusRegion()).toBeNull());
    expect(setJob).toHaveBeenLastCalledWith(null);
    // Subscribed before the command went.
    expect(sent.indexOf("listen")).toBeGreaterThanOrEqual(0);
  });

  it("shows the share in the language's own way while files count, and none while a step only prepares", async () => {
    let answer: (value: unknown) => void = () => undefined;
    installer(vi.fn(() => new Promise((resolve) => (answer = resolve))));
    click('[data-loader="NeoForge"]');
    await vi.waitFor(() => expect(root.querySelector("#fabric-loader-version")).not.toBeNull());
    click("#version-install");
    await vi.waitFor(() => expect(statusRegion()).not.toBeNull());
    const percent = () => root.querySelector(".v-install-percent")?.textContent ?? null;
    const bar = () => root.querySelector<HTMLProgressElement>(".v-install-status progress")!;
    // The bar is as full as its number says: both counted down to the same whole percent, which
    // stops at 99 while the job runs.
    const counts: [number, number, string][] = [
      [17, 100, "%17"],
      [29, 100, "%29"],
      [999, 1000, "%99"],
      [1000, 1000, "%99"],
      [0, 7, "%0"],
    ];
    for (const [index, [current, total, text]] of counts.entries()) {
      coreEvent(index + 1, { kind: "status", result: `Kütüphaneler: ${current} / ${total}` }, { current, total });
      await vi.waitFor(() => expect(percent()).toBe(text));
      expect(Number(bar().getAttribute("value")) / Number(bar().getAttribute("max"))).toBeCloseTo(Number(text.slice(1)) / 100, 10);
    }
    coreEvent(counts.length + 1, { kind: "status", result: "NeoForge hazırlanıyor: adım 1 / 2" });
    await vi.waitFor(() => expect(percent()).toBeNull());
    expect(bar().hasAttribute("value")).toBe(false);
    expect(statusRegion()!.textContent).toContain("NeoForge hazırlanıyor: adım 1 / 2");
    answer({ state, news: null });
  });
});
