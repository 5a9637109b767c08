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

function installer(run = vi.fn(async () => ({ state, news: null })), setJob = vi.fn(), s: AppState = state, progress: number | null = null) {
  render(
    <VersionInstaller s={s} run={run} go={vi.fn()} progress={progress} mc="1.21.4" supported installed={[]} working={false} setWorking={vi.fn()} setJob={setJob} />,
    root,
  );
  return run;
}

const coreEvent = (sequence: number, event: unknown, progress?: { current: number; total: number }, job: number | null = null) =>
  host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", progress ? { sequence, event, progress, job } : { sequence, event, job });
const jobEnded = (job: number, outcome: string, text: string) =>
  coreEvent(job * 10, { kind: "job_ended", result: { outcome, text } }, undefined, job);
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
      coreEvent(1, { kind: "status", result: "Kütüphaneler: 4 / 4" }, { current: 4, total: 4 }, 1);
      coreEvent(2, { kind: "finished", result: { Ok: null } });
      jobEnded(1, "done", "Sürüm ortak depoya kuruldu.");
      return { state: { ...state, busy: true }, news: null, job: 1 };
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

  // Another job's end (and a result of no job) leaves the install running; its own end, by the
  // number its answer gave, says how it went.
  it("ends on its own job's end only", async () => {
    installer(vi.fn(async () => ({ state: { ...state, busy: true }, news: null, job: 6 })));
    click("#version-install");
    await vi.waitFor(() => expect(statusRegion()).not.toBeNull());
    coreEvent(1, { kind: "finished", result: { Err: "Sürüm listesi indirilemedi" } });
    jobEnded(5, "failed", "Sürüm listesi indirilemedi");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(statusRegion()).not.toBeNull();
    expect(root.textContent).not.toContain("Sürüm listesi indirilemedi");
    jobEnded(6, "failed", "Kütüphane indirilemedi");
    await vi.waitFor(() => expect(statusRegion()).toBeNull());
    expect(root.textContent).toContain("Kütüphane indirilemedi");
  });

  // Drawn anew (the player went to Home and came back) while the core installs this version: the
  // installer shows that install from the state, with its status, its progress and its cancel, as
  // the strip does, and ends it on its own job's end, not another's.
  it("takes up the core's running install of its version when drawn anew", async () => {
    const running: AppState = { ...state, busy: true, status: "Kütüphaneler: 42 / 100", job: { number: 9, installing: "1.21.4" } };
    const run = vi.fn(async () => ({ state, news: null }));
    const setJob = vi.fn();
    installer(run, setJob, running, 42);
    await vi.waitFor(() => expect(statusRegion()).not.toBeNull());
    expect(statusRegion()!.textContent).toContain("Kütüphaneler: 42 / 100");
    expect(root.querySelector(".v-install-percent")?.textContent).toBe("%42");
    expect(setJob).toHaveBeenLastCalledWith({ mc: "1.21.4", percent: 42 });
    const cancel = [...statusRegion()!.querySelectorAll("button")].find((button) => button.textContent === "Kurulumu iptal et")!;
    cancel.click();
    expect(run).toHaveBeenCalledWith("cancel_operation", {});
    await vi.waitFor(() => expect(sent).toContain("listen"));
    coreEvent(1, { kind: "status", result: "Varlıklar: 3 / 4" }, { current: 3, total: 4 }, 9);
    await vi.waitFor(() => expect(root.querySelector(".v-install-percent")?.textContent).toBe("%75"));
    jobEnded(8, "done", "Başka bir iş bitti.");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(statusRegion()).not.toBeNull();
    jobEnded(9, "cancelled", "Kurulum: İşlem iptal edildi.");
    await vi.waitFor(() => expect(statusRegion()).toBeNull());
    expect(root.querySelector(".v-install-cancelled")?.textContent).toContain("İşlem iptal edildi");
  });

  // The shell hears what went by before the taken-up install's own subscription: the installer
  // agrees with the strip until it hears its job itself.
  it("keeps a taken-up install's progress with the shell's until it hears the job", async () => {
    const running: AppState = { ...state, busy: true, status: "Kütüphaneler: 3 / 5", job: { number: 9, installing: "1.21.4" } };
    installer(vi.fn(async () => ({ state, news: null })), vi.fn(), running, 60);
    await vi.waitFor(() => expect(root.querySelector(".v-install-percent")?.textContent).toBe("%60"));
    installer(vi.fn(async () => ({ state, news: null })), vi.fn(), { ...running, status: "Kütüphaneler: 4 / 5" }, 80);
    await vi.waitFor(() => expect(root.querySelector(".v-install-percent")?.textContent).toBe("%80"));
    expect(statusRegion()!.textContent).toContain("Kütüphaneler: 4 / 5");
  });

  it("leaves another version's install to that version's installer", async () => {
    installer(vi.fn(), vi.fn(), { ...state, busy: true, job: { number: 3, installing: "1.20.1" } }, 10);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(statusRegion()).toBeNull();
  });
});
