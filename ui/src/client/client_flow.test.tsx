// @vitest-environment happy-dom
import { render, type ComponentChildren } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import * as bridge from "../bridge";
import type { Run } from "../shell/page_types";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import type { ZClientVersionStatus } from "./editions";
import { nativeAnswer, sentCommand, type PostedMessage } from "../bridge/test_native";

type Answer = [boolean, unknown];
type Handler = (args: Record<string, unknown>) => Answer;

// The native side as the page sees it: answers from a table, every message kept.
let sent: { cmd: string; args: Record<string, unknown> }[];
let answers: Record<string, Handler>;
let root: HTMLElement;
const host = globalThis as { webkit?: unknown };

const edition = (minecraft: string, extra: Partial<ZClientVersionStatus> = {}): ZClientVersionStatus => ({
  minecraft,
  ready: true,
  installed: false,
  selected: false,
  performance: null,
  ...extra,
});

const state: AppState = {
  ...FIRST_START_STATE,
  accounts: [{ id: "a", name: "Steve", uuid: "u", kind: "Local" }],
  selected_account: "a",
};

beforeEach(() => {
  sent = [];
  answers = {};
  root = document.createElement("div");
  document.body.appendChild(root);
  host.webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: (message: PostedMessage) => {
          const { cmd, args } = sentCommand(message);
          sent.push({ cmd, args });
          const answer = answers[cmd]?.(args) ?? [false, `Command ${cmd} not allowed by ACL`];
          return nativeAnswer(answer);
        },
      },
    },
  };
  // happy-dom's dialog has no modal mode of its own.
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete host.webkit;
  vi.useRealTimers();
});

// Renders with every effect run, as the page has them by the time a player can act.
const show = (content: ComponentChildren) => act(() => render(content, root));
const commands = () => sent.map((message) => message.cmd);
const button = (text: string) => [...root.querySelectorAll("button")].find((candidate) => candidate.textContent?.includes(text));
const click = async (text: string) => {
  const target = button(text);
  expect(target, `a button "${text}"`).toBeDefined();
  await act(async () => target!.click());
};

// Fresh modules: the performance question keeps page-wide state for the life of the page. The
// bridge stays the one loaded, as it registers the page's event receiver once.
async function client() {
  vi.resetModules();
  vi.doMock("../bridge", () => bridge);
  return {
    ...(await import("./PerformancePrompt")),
    ...(await import("./PlayButton")),
    ...(await import("./ClientEditions")),
    ...(await import("./LaunchOverlay")),
    ...(await import("./launch_event")),
    ...(await import("./ClientAccounts")),
    ...(await import("./SupportDialog")),
    ...(await import("./ClientServers")),
  };
}

// The first load transforms every module, which can outlast a test's time on a busy machine;
// the flows below take many steps, each waited for with room for a loaded machine.
beforeAll(() => client(), 60_000);
vi.setConfig({ testTimeout: 20_000 });
const until = <T,>(check: () => T) => vi.waitFor(check, { timeout: 5_000 });

describe("playing through the performance question", () => {
  it("asks for an undecided ready edition: closing starts nothing, skipping records the choice and starts the game", async () => {
    const { PerformancePrompt, PlayButton } = await client();
    let versions = [edition("26.3", { selected: true })];
    answers.zclient_versions = () => [true, versions];
    answers.zclient_performance_notice = () => [true, false];
    answers.zclient_performance = (args) => {
      versions = [edition("26.3", { selected: true, performance: args.install ? "installed" : "declined" })];
      return [true, versions];
    };
    const run = vi.fn<Run>(async () => undefined);
    const launches: string[] = [];
    window.addEventListener("zclient-launch", (event) => launches.push((event as CustomEvent<string>).detail));
    show(
      <>
        <PerformancePrompt />
        <PlayButton s={state} run={run} go={() => undefined} edition="26.3" progress={null} />
      </>,
    );
    await click("OYUNA GİR");
    await until(() => expect(root.querySelector(".zc-perf")).not.toBeNull());
    expect(root.querySelector(".zc-perf")!.textContent).toContain("ZClient 26.3");
    await act(async () => root.querySelector<HTMLButtonElement>(".modal-close")!.click());
    await until(() => expect(root.querySelector(".zc-perf")).toBeNull());
    expect(run).not.toHaveBeenCalled();

    await click("OYUNA GİR");
    await until(() => expect(button("Kurmadan devam et")).toBeDefined());
    await click("Kurmadan devam et");
    await until(() => expect(run).toHaveBeenCalledWith("zclient_play", {}));
    expect(sent.find((message) => message.cmd === "zclient_performance")?.args).toEqual({ version: "26.3", install: false });
    expect(launches).toEqual(["play"]);

    // Decided now: the next play asks nothing.
    await click("OYUNA GİR");
    await until(() => expect(run).toHaveBeenCalledTimes(2));
    expect(root.querySelector(".zc-perf")).toBeNull();
  });

  it("keeps the question open with the error when the choice cannot be recorded", async () => {
    const { PerformancePrompt, PlayButton } = await client();
    answers.zclient_versions = () => [true, [edition("26.3", { selected: true })]];
    answers.zclient_performance_notice = () => [true, false];
    answers.zclient_performance = () => [false, "ZClient bu Minecraft sürümü için hazır değil."];
    const run = vi.fn<Run>(async () => undefined);
    show(
      <>
        <PerformancePrompt />
        <PlayButton s={state} run={run} go={() => undefined} edition="26.3" progress={null} />
      </>,
    );
    await click("OYUNA GİR");
    await until(() => expect(button("Kur ve devam et")).toBeDefined());
    await click("Kur ve devam et");
    await until(() => expect(root.querySelector(".zc-perf [role=alert]")?.textContent).toBe("ZClient bu Minecraft sürümü için hazır değil."));
    expect(run).not.toHaveBeenCalled();
  });

  it("goes on without asking when the editions cannot be read, and leads to the account page without an account", async () => {
    const { PerformancePrompt, PlayButton } = await client();
    const run = vi.fn<Run>(async () => undefined);
    const go = vi.fn();
    show(
      <>
        <PerformancePrompt />
        <PlayButton s={state} run={run} go={go} edition="26.3" progress={null} />
      </>,
    );
    await click("OYUNA GİR");
    await until(() => expect(run).toHaveBeenCalledWith("zclient_play", {}));
    show(<PlayButton s={{ ...state, selected_account: null }} run={run} go={go} edition="26.3" progress={null} />);
    await click("HESAP EKLE");
    expect(go).toHaveBeenCalledWith("account");
  });
});

describe("the editions installed without performance mods", () => {
  it("are offered once per page; with “do not show again”, later hides the notice", async () => {
    const { PerformancePrompt } = await client();
    answers.zclient_versions = () => [true, [edition("26.3", { selected: true, performance: "declined" }), edition("26.4", { ready: false, performance: "declined" })]];
    answers.zclient_performance_notice = () => [true, false];
    answers.zclient_performance_hide = () => [true, null];
    show(<PerformancePrompt />);
    await until(() => expect(root.querySelector(".zc-perf-declined")).not.toBeNull());
    expect([...root.querySelectorAll(".zc-perf-versions li")].map((item) => item.textContent)).toEqual(["Minecraft 26.3"]);
    await act(async () => {
      const toggle = root.querySelector<HTMLInputElement>(".zc-perf-hide input")!;
      toggle.checked = true;
      toggle.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await click("Daha sonra");
    await until(() => expect(sent.find((message) => message.cmd === "zclient_performance_hide")?.args).toEqual({ hidden: true }));
    expect(root.querySelector(".zc-perf-declined")).toBeNull();

    // Mounted again in the same page life: not offered again.
    render(null, root);
    show(<PerformancePrompt />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(root.querySelector(".zc-perf-declined")).toBeNull();
  });

  it("are not offered while the notice is hidden", async () => {
    const { PerformancePrompt } = await client();
    answers.zclient_versions = () => [true, [edition("26.3", { selected: true, performance: "declined" })]];
    answers.zclient_performance_notice = () => [true, true];
    show(<PerformancePrompt />);
    await until(() => expect(commands()).toContain("zclient_performance_notice"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(root.querySelector(".zc-perf-declined")).toBeNull();
  });
});

describe("choosing and installing an edition", () => {
  it("selects an edition that is not selected, asks the performance question, then installs", async () => {
    const { PerformancePrompt, ClientEditions } = await client();
    let versions = [edition("26.3"), edition("26.2", { selected: true, installed: true, performance: "installed" }), edition("27.1", { ready: false })];
    answers.zclient_versions = () => [true, versions];
    answers.zclient_performance_notice = () => [true, false];
    answers.zclient_select_version = (args) => {
      versions = versions.map((entry) => ({ ...entry, selected: entry.minecraft === args.version }));
      return [true, versions];
    };
    answers.zclient_performance = (args) => {
      versions = versions.map((entry) => (entry.minecraft === args.version ? { ...entry, performance: args.install ? "installed" : "declined" } : entry));
      return [true, versions];
    };
    const run = vi.fn<Run>(async () => undefined);
    show(
      <>
        <PerformancePrompt />
        <ClientEditions s={state} run={run} />
      </>,
    );
    await until(() => expect(root.querySelectorAll(".zc-edition")).toHaveLength(3));
    expect(root.querySelector(".zc-edition.soon")?.textContent).toContain("Bu sürüm için ZClient hazırlanıyor.");
    expect(root.querySelector('[data-edition="26.2"]')?.textContent).toContain("Onar / güncelle");
    await act(async () => root.querySelector<HTMLButtonElement>('[data-edition="26.3"] .zc-edition-install')!.click());
    await until(() => expect(button("Kur ve devam et")).toBeDefined());
    expect(root.querySelector('[data-edition="26.3"]')?.classList.contains("on")).toBe(true);
    await click("Kur ve devam et");
    await until(() => expect(run).toHaveBeenCalledWith("zclient_install", {}));
    expect(commands().filter((name) => name.startsWith("zclient_") && name !== "zclient_versions" && name !== "zclient_performance_notice")).toEqual([
      "zclient_select_version",
      "zclient_performance",
    ]);
  });

  it("switches an edition's performance mods and shows a refusal on the page", async () => {
    const { ClientEditions } = await client();
    answers.zclient_versions = () => [true, [edition("26.3", { selected: true, performance: "installed" })]];
    answers.zclient_performance = () => [false, "Mod indirilemedi."];
    show(<ClientEditions s={state} run={vi.fn<Run>(async () => undefined)} />);
    await until(() => expect(button("Performans modlarını kaldır")).toBeDefined());
    await click("Performans modlarını kaldır");
    await until(() => expect(root.querySelector(".zc-editions [role=alert]")?.textContent).toBe("Mod indirilemedi."));
    expect(sent.find((message) => message.cmd === "zclient_performance")?.args).toEqual({ version: "26.3", install: false });
  });
});

describe("the launch overlay", () => {
  it("shows an install, stays 2.5 s after a quick failure, then closes when the core is idle", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    const { LaunchOverlay, dispatchClientLaunch } = await client();
    const run = vi.fn<Run>(async () => undefined);
    show(<LaunchOverlay s={{ ...state, busy: true, status: "ZClient kuruluyor…" }} run={run} />);
    act(() => dispatchClientLaunch("install"));
    expect(root.querySelector(".zc-launch-overlay h2")?.textContent).toBe("ZClient kuruluyor");
    await act(async () => root.querySelector<HTMLButtonElement>(".zc-launch-cancel")!.click());
    expect(run).toHaveBeenCalledWith("cancel_operation", {});
    show(<LaunchOverlay s={{ ...state, status: "İptal edildi." }} run={run} />);
    act(() => vi.advanceTimersByTime(2_000));
    expect(root.querySelector(".zc-launch-overlay")).not.toBeNull();
    expect(root.querySelector(".zc-launch-status")?.textContent).toBe("İptal edildi. · 2 sn");
    act(() => vi.advanceTimersByTime(600));
    expect(root.querySelector(".zc-launch-overlay")).toBeNull();
  });

  it("closes when the core is idle while the window rests, its clock still", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    const { LaunchOverlay, dispatchClientLaunch } = await client();
    const { isResting, watchRest } = await import("../appearance/rest");
    const stopWatching = watchRest();
    try {
      act(() => window.dispatchEvent(new Event("blur")));
      expect(isResting()).toBe(true);
      const run = vi.fn<Run>(async () => undefined);
      show(<LaunchOverlay s={{ ...state, busy: true }} run={run} />);
      act(() => dispatchClientLaunch("play"));
      // The game started and closed before the page heard it was ready.
      show(<LaunchOverlay s={{ ...state, running: true }} run={run} />);
      show(<LaunchOverlay s={{ ...state, status: "Oyun kapandı. Yeniden oynamaya hazır." }} run={run} />);
      expect(root.querySelector(".zc-launch-overlay")).not.toBeNull();
      act(() => vi.advanceTimersByTime(2_500));
      expect(root.querySelector(".zc-launch-overlay")).toBeNull();
    } finally {
      stopWatching();
    }
  });

  it("decides by the time that has passed, not by the clock it shows, which held still while the window rested", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    const { LaunchOverlay, dispatchClientLaunch } = await client();
    const { watchRest } = await import("../appearance/rest");
    const stopWatching = watchRest();
    try {
      act(() => window.dispatchEvent(new Event("blur")));
      const run = vi.fn<Run>(async () => undefined);
      show(<LaunchOverlay s={{ ...state, busy: true }} run={run} />);
      act(() => dispatchClientLaunch("play"));
      act(() => vi.advanceTimersByTime(5_000));
      expect(root.querySelector(".zc-launch-seconds")?.textContent).toBe("0 sn");
      // The core is idle again five seconds after the launch began, past the grace: the overlay
      // closes as the news comes, with no more time passing.
      show(<LaunchOverlay s={{ ...state, status: "İptal edildi." }} run={run} />);
      expect(root.querySelector(".zc-launch-overlay")).toBeNull();
    } finally {
      stopWatching();
    }
  });

  it("says the game is open once it is ready, and closes 1.6 s later; a game never ready closes after 90 s", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    const { LaunchOverlay, dispatchClientLaunch } = await client();
    const run = vi.fn<Run>(async () => undefined);
    show(<LaunchOverlay s={{ ...state, busy: true }} run={run} />);
    act(() => dispatchClientLaunch("play"));
    expect(root.querySelector(".zc-launch-overlay h2")?.textContent).toBe("Oyun başlatılıyor");
    show(<LaunchOverlay s={{ ...state, running: true, game_ready: true }} run={run} />);
    expect(root.querySelector(".zc-launch-card.done h2")?.textContent).toBe("Oyun açıldı. İyi oyunlar!");
    act(() => vi.advanceTimersByTime(1_600));
    expect(root.querySelector(".zc-launch-overlay")).toBeNull();

    show(<LaunchOverlay s={{ ...state, running: true }} run={run} />);
    act(() => dispatchClientLaunch("play"));
    expect(root.querySelector(".zc-launch-overlay h2")?.textContent).toBe("Oyun açılıyor");
    act(() => vi.advanceTimersByTime(90_000));
    expect(root.querySelector(".zc-launch-overlay")).not.toBeNull();
    act(() => vi.advanceTimersByTime(500));
    expect(root.querySelector(".zc-launch-overlay")).toBeNull();
  });
});

describe("the support dialog", () => {
  it("opens in its failure form when the game ends with an error code, once per such status", async () => {
    const { useGameFailureWatch } = await client();
    const opened = vi.fn();
    function Watch({ status }: { status: string }) {
      useGameFailureWatch(status, opened);
      return null;
    }
    const failed = "Minecraft hata koduyla kapandı: 1";
    for (const status of ["Minecraft çalışıyor · işlem 12", failed, failed, "Minecraft hata koduyla kapandı: 2", "Hazır", failed]) {
      show(<Watch status={status} />);
    }
    expect(opened).toHaveBeenCalledTimes(2);
  });
});

describe("the client's account page", () => {
  it("sends a local name without the blanks around it, and shows the rule for a two-letter one", async () => {
    const { ClientAccounts } = await client();
    const run = vi.fn<Run>(async () => ({ state, news: null }));
    show(<ClientAccounts s={{ ...state, accounts: [], selected_account: null }} run={run} />);
    const input = root.querySelector<HTMLInputElement>('input[name="zc-player-name"]')!;
    const type = async (text: string) =>
      act(async () => {
        input.value = text;
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
    await type("ab");
    await act(async () => root.querySelector<HTMLFormElement>(".zc-local-form")!.requestSubmit());
    expect(root.querySelector("#zc-account-error")?.textContent).toBe("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.");
    expect(run).not.toHaveBeenCalled();
    await type("  Alex_2  ");
    expect(root.querySelector("#zc-account-error")).toBeNull();
    await act(async () => root.querySelector<HTMLFormElement>(".zc-local-form")!.requestSubmit());
    expect(run).toHaveBeenCalledWith("add_local_account", { name: "Alex_2" }, expect.any(Function));
    await until(() => expect(input.value).toBe(""));

    // A name the core refuses is said on the field, and the field keeps it.
    run.mockImplementation((async (_command: string, _args: unknown, refused?: (text: string) => void) => {
      refused?.("Bu yerel hesap zaten var.");
      return undefined;
    }) as Run);
    await type("Alex_2");
    await act(async () => root.querySelector<HTMLFormElement>(".zc-local-form")!.requestSubmit());
    await until(() => expect(root.querySelector("#zc-account-error")?.textContent).toBe("Bu yerel hesap zaten var."));
    expect(input.value).toBe("Alex_2");
  });
});

describe("the client's servers page", () => {
  const listed = (id: string, country: string, tags: string[]) => ({
    id,
    name: `Server ${id}`,
    address: `${id}.example`,
    country,
    languages: ["en"],
    tags,
    description: { en: `About ${id}` },
    versions: "1.21",
    sponsored: false,
    featured: false,
  });

  it("starts on all regions when no server is Turkish, pings each once and joins through the client", async () => {
    const { ClientServers } = await client();
    answers.servers_list = () => [true, { servers: [listed("a", "us", ["pvp"]), listed("b", "de", ["pvp", "survival"])] }];
    answers.servers_votes = () => [true, { a: { votes: 2, favorite: true }, b: "broken" }];
    answers.server_ping = (args) =>
      args.id === "a" ? [true, { online: true, players: 7, max_players: 20, version: null, motd: null, favicon: null, latency_ms: 30 }] : [false, "zaman aşımı"];
    answers.zclient_versions = () => [true, [edition("26.3", { selected: true, performance: "installed" })]];
    const run = vi.fn<Run>(async () => ({ state, news: null }));
    const notice = vi.fn();
    show(<ClientServers s={state} run={run} notice={notice} />);
    await until(() => expect(root.querySelectorAll(".zc-sv-row")).toHaveLength(2));
    expect(root.querySelector('[data-scope="home"]')?.classList.contains("on")).toBe(true);
    expect(root.querySelector('[data-scope="all"]')?.classList.contains("on")).toBe(true);
    await until(() => expect(root.querySelector('.zc-sv-row[data-server="b"]')?.textContent).toContain("Çevrimdışı"));
    expect(root.querySelector(".zc-sv-total")?.textContent).toContain("7");
    expect(sent.filter((message) => message.cmd === "server_ping").map((message) => message.args.id).sort()).toEqual(["a", "b"]);
    // Favourites are offered, and filtering by them keeps the favourite only.
    await act(async () => root.querySelector<HTMLButtonElement>('[data-scope="fav"]')!.click());
    expect([...root.querySelectorAll(".zc-sv-row")].map((row) => row.getAttribute("data-server"))).toEqual(["a"]);
    expect(localStorage.getItem("zclient-server-scope")).toBe("fav");

    await act(async () => root.querySelector<HTMLElement>('.zc-sv-row[data-server="a"]')!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
    await until(() => expect(run).toHaveBeenCalledWith("join_server", { id: "a", zclient: true }));
    await until(() => expect(notice).toHaveBeenCalledWith("Server a sunucusuna bağlanılıyor…"));
  });

  it("shows a favourite at once while its command runs, and puts it back with the reason when it is refused", async () => {
    const { ClientServers } = await client();
    // Whatever region the test before chose.
    localStorage.clear();
    answers.servers_list = () => [true, { servers: [listed("a", "us", ["pvp"])] }];
    answers.servers_votes = () => [true, {}];
    answers.server_ping = () => [false, "zaman aşımı"];
    // The favourite's answer waits until the test gives it.
    const handler = (host.webkit as { messageHandlers: { zenvar: { postMessage: (message: PostedMessage) => Promise<never> } } }).messageHandlers.zenvar;
    const answering = handler.postMessage;
    let refuse = () => undefined as void;
    handler.postMessage = (message) =>
      message.cmd === "server_favorite" ? new Promise<never>((_, reject) => (refuse = () => reject(new Error(JSON.stringify([false, "Oy dosyası normal bir dosya değil."]))))) : answering(message);
    const notice = vi.fn();
    show(<ClientServers s={state} run={vi.fn<Run>()} notice={notice} />);
    const favourite = () => root.querySelector<HTMLButtonElement>(".zc-sv-fav")!;
    await until(() => expect(root.querySelector(".zc-sv-card")).not.toBeNull());
    await act(async () => favourite().click());
    expect(favourite().getAttribute("aria-pressed")).toBe("true");
    await act(async () => refuse());
    await until(() => expect(favourite().getAttribute("aria-pressed")).toBe("false"));
    expect(notice).toHaveBeenCalledWith("Oy dosyası normal bir dosya değil.");
  });
});
