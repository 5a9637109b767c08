// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { VersionInstaller } from "./VersionInstaller";
import { nativeAnswer } from "../bridge/test_native";

type Host = { webkit?: unknown };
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

function installer(run = vi.fn(async () => ({ state, news: null }))) {
  render(
    <VersionInstaller s={state} run={run} go={vi.fn()} mc="1.21.4" supported installed={[]} working={false} setWorking={vi.fn()} setJob={vi.fn()} readInstalled={async () => undefined} />,
    root,
  );
  return run;
}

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
});
