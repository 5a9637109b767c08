// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_PREFERENCES } from "../preferences/preferences";
import { PreferencesProvider } from "../preferences/PreferencesProvider";
import { EVERY_CATALOG } from "../texts/every_catalog";
import { failureHeadline } from "../texts/native_texts";
import { setCurrentLanguage } from "../texts/translate";
import { AppShell } from "./AppShell";
import { shellEvents } from "./shell_events";
import { FIRST_START_STATE } from "./test_state";
import type { AppState } from "./types";
import { nativeAnswer, sentCommand, type PostedMessage } from "../bridge/test_native";

type Message = { cmd: string; args: Record<string, unknown> };
type Answer = [boolean, unknown];

const baseState: AppState = {
  ...FIRST_START_STATE,
  accounts: [{ id: "a1", name: "Alex", uuid: "u", kind: "Local" }],
  selected_account: "a1",
  versions: [{ id: "1.21.4", url: "u", sha1: "s", type: "release" }],
  selected_version: "1.21.4",
  status: "Hazır",
};

// The native side as the page sees it, answering each command from a table.
class FakeNative {
  messages: Message[] = [];
  listeners = 1;
  // Subscriptions answered only once the promise of their event has settled.
  heldListens: Record<string, Promise<void>> = {};
  constructor(public answers: Record<string, (args: Record<string, unknown>) => Answer | Promise<Answer>>) {}
  postMessage(posted: PostedMessage): Promise<never> {
    const message = sentCommand(posted);
    this.messages.push(message);
    if (message.cmd === "listen") {
      const id = this.listeners++;
      const held = this.heldListens[message.args.event as string];
      return held ? held.then(() => nativeAnswer([true, id])) : nativeAnswer([true, id]);
    }
    const answer = this.answers[message.cmd]?.(message.args) ?? [false, `Command ${message.cmd} not allowed by ACL`];
    return answer instanceof Promise ? answer.then(nativeAnswer) : nativeAnswer(answer);
  }
  commands(): string[] {
    return this.messages.map((message) => message.cmd).filter((name) => name !== "listen");
  }
}

type Host = { webkit?: unknown; __ZENVAR_EVENTS__?: (event: string, payload: unknown) => void };
const host = globalThis as Host;
let native: FakeNative;
let root: HTMLElement;

function start(answers: Record<string, (args: Record<string, unknown>) => Answer | Promise<Answer>>, heldListens: Record<string, Promise<void>> = {}) {
  native = new FakeNative({
    read_appearance: () => [true, DEFAULT_PREFERENCES],
    save_appearance: () => [true, null],
    get_state: () => [true, { state: baseState, news: null }],
    get_news: () => [true, { state: baseState, news: [] }],
    check_java: () => [true, { state: baseState, news: null }],
    ...answers,
  });
  native.heldListens = heldListens;
  host.webkit = { messageHandlers: { zenvar: native } };
  render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, root);
}

const english = (source: string) => EVERY_CATALOG.en[source];
const russian = (source: string) => EVERY_CATALOG.ru[source];

beforeEach(() => {
  localStorage.clear();
  root = document.createElement("div");
  root.id = "root";
  document.body.appendChild(root);
  Object.defineProperty(navigator, "languages", { value: ["en-US"], configurable: true });
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete host.webkit;
});

// The commands the shell sent, without those of the server panel and the music player.
const OWN_REQUESTS_OF_PANELS = ["servers_list", "servers_votes", "server_ping", "spotify_status", "spotify_now_playing"];
const shellCommands = () => native.commands().filter((name) => !OWN_REQUESTS_OF_PANELS.includes(name));

describe("the shell's start", () => {
  it("asks for the state, then the catalog, the versions and the news, and checks Java once", async () => {
    start({});
    await vi.waitFor(() => expect(native.commands()).toContain("check_java"));
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    // The core events first, so that no job's end goes by while the page subscribes; Home's own
    // subscription follows the shell's.
    expect(native.messages.filter((message) => message.cmd === "listen").map((message) => message.args.event).slice(0, 3)).toEqual([
      "zenvarlauncher://core-event",
      "zenvarlauncher://state",
      "zenvarlauncher://catalog",
    ]);
    // The home page's and the music player's own requests are left out: only the shell's.
    const order = shellCommands().filter((name) => !["read_appearance", "check_java", "list_installed_versions"].includes(name));
    expect(order).toEqual(["get_state", "list_version_catalog", "list_versions", "get_news"]);
    expect(native.commands().filter((name) => name === "check_java")).toHaveLength(1);
  });

  it("asks for nothing more after a load failure", async () => {
    const failed = { ...baseState, load_failed: true, status: "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın." };
    start({ get_state: () => [true, { state: failed, news: null }] });
    await vi.waitFor(() => expect(root.querySelector("#pg")).not.toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(shellCommands()).toEqual(["read_appearance", "get_state"]);
  });
});

describe("the subscriptions of the page's first script", () => {
  // main.tsx subscribes before anything is drawn; what the core sends meanwhile reaches the shell
  // in its order, and the shell's first frame already holds the player's state.
  it("hand the shell what came before it, whose first frame shows the player's state", async () => {
    const chosen = { ...DEFAULT_PREFERENCES, language: "en" as const };
    localStorage.setItem("zenvar-appearance", JSON.stringify(chosen));
    native = new FakeNative({
      read_appearance: () => [true, chosen],
      get_state: () => [true, { state: baseState, news: null }],
      get_news: () => [true, { state: baseState, news: [] }],
      check_java: () => [true, { state: baseState, news: null }],
    });
    host.webkit = { messageHandlers: { zenvar: native } };
    const events = shellEvents();
    await events.subscribed;
    const failure = "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)";
    const coreEvent = (sequence: number, kind: string, result: unknown) =>
      host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence, event: { kind, result }, progress: null, job: 1 });
    coreEvent(1, "status", "Sürüm listesi yenileniyor…");
    host.__ZENVAR_EVENTS__!("zenvarlauncher://state", baseState);
    coreEvent(2, "job_ended", { outcome: "failed", text: failure });
    await events.firstState(1000);

    render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, root);
    expect(root.querySelector(".hero-welcome")?.textContent).toContain("Alex");
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    // The shell took the page's subscriptions and made none of its own.
    const listened = native.messages.filter((message) => message.cmd === "listen").map((message) => message.args.event);
    expect(listened.slice(0, 3)).toEqual(["zenvarlauncher://core-event", "zenvarlauncher://state", "zenvarlauncher://catalog"]);
    expect(listened.filter((event) => event !== "zenvarlauncher://core-event")).toHaveLength(2);
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    const lines = await vi.waitFor(() => {
      const found = [...root.querySelectorAll(".activity-entry")].map((entry) => [entry.querySelector(".activity-text")!.textContent, entry.querySelector(".activity-outcome")?.textContent ?? null]);
      expect(found.length).toBeGreaterThan(0);
      return found;
    });
    expect(lines[0]).toEqual([english("Sürüm listesi yenileniyor…"), english("Başarısız")]);
  });
});

describe("a launcher refused the data folder", () => {
  const INTERFACE_PARTS = ["#pg", "#main", "aside.side", ".title-bar-music", ".compact-status", ".startup-skeleton", ".language-choice"];

  // Another window's launcher holds the folder: every action would fail, so the page shows only
  // the refusal, in the player's language, and the way to close this window.
  it("shows the refusal alone, asks for nothing more and closes its window", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "de" }));
    const refused = { ...baseState, load_failed: true, lock_refusal: "other_window" as const, status: "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın." };
    start({ read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "de" }], get_state: () => [true, { state: refused, news: null }], close: () => [true, null] });
    const refusal = await vi.waitFor(() => {
      const found = root.querySelector<HTMLElement>(".lock-refusal");
      expect(found).not.toBeNull();
      return found!;
    });
    await vi.waitFor(() => expect(refusal.querySelector("h1")!.textContent).toBe(EVERY_CATALOG.de["ZenvarLauncher zaten açık"]));
    expect(refusal.querySelector("p")!.textContent).toBe(EVERY_CATALOG.de["ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın."]);
    for (const part of INTERFACE_PARTS) {
      expect(root.querySelector(part), part).toBeNull();
    }
    refusal.querySelector<HTMLButtonElement>("button")!.click();
    await vi.waitFor(() => expect(native.commands()).toContain("close"));
    expect(shellCommands().filter((name) => name !== "close")).toEqual(["read_appearance", "get_state"]);
  });

  // The folder's file system makes no file locks: no other launcher is open, so nothing asks for
  // one to be closed; the page says which folder, why and what to do, in the player's language.
  it("tells a folder without file locks as such, not as another window", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "de" }));
    const source =
      "Veri klasörü kilitlenemiyor: {path} ({error}). Veri klasörü dosya kilitlerini destekleyen bir dosya sisteminde olmalı ya da ZENVARLAUNCHER_DATA_DIR ile böyle bir yerde seçilmeli.";
    const values = { path: "/nfs/ev/.local/share/#ZenvarLauncher", error: "No locks available" };
    const status = source.replace("{path}", values.path).replace("{error}", values.error);
    const refused = { ...baseState, load_failed: true, lock_refusal: "no_file_locks" as const, status };
    start({ read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "de" }], get_state: () => [true, { state: refused, news: null }] });
    const refusal = await vi.waitFor(() => {
      const found = root.querySelector<HTMLElement>(".lock-refusal");
      expect(found).not.toBeNull();
      return found!;
    });
    await vi.waitFor(() => expect(refusal.querySelector("h1")!.textContent).toBe(EVERY_CATALOG.de["Veri klasörü kullanılamıyor"]));
    expect(refusal.querySelector("p")!.textContent).toBe(
      EVERY_CATALOG.de[source].replace("{path}", values.path).replace("{error}", values.error),
    );
    expect(refusal.querySelector("button")).toBeNull();
    for (const part of INTERFACE_PARTS) {
      expect(root.querySelector(part), part).toBeNull();
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(shellCommands()).toEqual(["read_appearance", "get_state"]);
  });
});

describe("the first start", () => {
  it("asks for a language, follows every pick at once and saves the choice with the whole record", async () => {
    start({});
    const dialog = await vi.waitFor(() => {
      const found = root.querySelector<HTMLElement>(".language-choice");
      expect(found).not.toBeNull();
      return found!;
    });
    expect(dialog.getAttribute("aria-label")).toBe(english("Dilini seç"));
    root.querySelector<HTMLButtonElement>('[data-language="ru"]')!.click();
    await vi.waitFor(() => expect(document.documentElement.lang).toBe("ru"));
    await vi.waitFor(() => expect(root.querySelector(".language-choice h1")!.textContent).toBe(russian("ZenvarLauncher’a hoş geldin")));
    expect(root.querySelector(".hero-welcome")!.textContent).toBe(russian("Tekrar hoş geldin, {name}.").replace("{name}", "Alex"));
    root.querySelector<HTMLButtonElement>(".language-continue")!.click();
    await vi.waitFor(() => expect(native.commands()).toContain("save_appearance"));
    const saved = native.messages.find((message) => message.cmd === "save_appearance")!.args.preferences;
    expect(saved).toEqual({ ...DEFAULT_PREFERENCES, language: "ru" });
    await vi.waitFor(() => expect(root.querySelector(".language-choice")).toBeNull());
  });

  it("keeps a language of the local copy that the file lacks, and writes it into the file", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "de" }));
    start({});
    await vi.waitFor(() => expect(native.commands()).toContain("save_appearance"));
    expect(native.messages.find((message) => message.cmd === "save_appearance")!.args.preferences).toEqual({ ...DEFAULT_PREFERENCES, language: "de" });
    expect(root.querySelector(".language-choice")).toBeNull();
    await vi.waitFor(() => expect(document.documentElement.lang).toBe("de"));
  });

  it("ignores a local copy with one invalid field", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "de", skin: "mor", custom_theme: { ...DEFAULT_PREFERENCES.custom_theme, particle_speed: 20 } }));
    start({ read_appearance: () => [false, "Görünüm ayarları okunamadı."] });
    await vi.waitFor(() => expect(root.querySelector(".language-choice")).not.toBeNull());
    expect(document.documentElement.getAttribute("data-skin")).toBe("zenvar");
  });
});

describe("reports", () => {
  it("turn a status event into a log entry and a failed command into the log and the generic toast", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "en" }));
    start({ read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "en" }] });
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 1, event: { kind: "status", result: "Kütüphaneler: 12 / 340" }, progress: { current: 12, total: 340 } });
    await vi.waitFor(() => expect(root.querySelector("#toast")!.textContent).toContain(english("İşlem tamamlanamadı. Ayrıntıları görüntüleyebilirsin.")));
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    await vi.waitFor(() => expect(root.querySelectorAll(".activity-entry").length).toBe(2));
    // Each line with the time it began and, for the refused command, how it ended.
    const entries = [...root.querySelectorAll(".activity-entry")].map((entry) => [
      entry.querySelector(".activity-text")!.textContent,
      entry.querySelector(".activity-outcome")?.textContent ?? null,
      /\d\d:\d\d:\d\d/.test(entry.querySelector("time")!.textContent!),
    ]);
    expect(entries).toEqual([
      ["Command list_versions not allowed by ACL", english("Başarısız"), true],
      ["Libraries: 12 / 340", null, true],
    ]);
  });

  it("show a failed automatic Java check as a notice, without the alert of a failed command", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "en" }));
    start({
      read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "en" }],
      list_versions: () => [true, { state: baseState, news: null }],
      check_java: () => [false, "Java bulunamadı."],
    });
    await vi.waitFor(() => expect(root.querySelector("#toast")!.textContent).toContain("Java bulunamadı."));
    expect(root.querySelector(".compact-status-error")).toBeNull();
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    await vi.waitFor(() => expect([...root.querySelectorAll(".activity-entry .activity-text")].map((entry) => entry.textContent)).toContain("Java bulunamadı."));
  });
});

describe("the switch between the two interfaces", () => {
  // The overlays (the splash, the portal) stand after the layout: a switch that changes the
  // layout must not draw them anew, or the splash of the start plays again on every switch.
  it("plays the start's splash once and keeps the portal's layer through the switch", async () => {
    localStorage.setItem("zenvar-appearance", JSON.stringify({ ...DEFAULT_PREFERENCES, language: "en", startup_ui: "last" }));
    start({ read_appearance: () => [true, { ...DEFAULT_PREFERENCES, language: "en", splash: false, startup_ui: "last" }] });
    await vi.waitFor(() => expect(root.querySelector(".splash")).not.toBeNull());
    await vi.waitFor(() => expect(root.querySelector(".splash")).toBeNull(), { timeout: 3000 });
    const go = async (button: string, mode: string, shown: string) => {
      root.querySelector<HTMLButtonElement>(button)!.click();
      const layer = await vi.waitFor(() => {
        const found = root.querySelector(".ui-portal");
        expect(found).not.toBeNull();
        return found!;
      });
      await vi.waitFor(() => {
        expect(root.querySelector(shown)).not.toBeNull();
        expect(document.documentElement.dataset.ui).toBe(mode);
      }, { timeout: 3000 });
      expect(root.querySelector(".ui-portal")).toBe(layer);
      expect(root.querySelector(".splash")).toBeNull();
      await vi.waitFor(() => expect(root.querySelector(".ui-portal")).toBeNull(), { timeout: 3000 });
      expect(root.querySelector(".splash")).toBeNull();
    };
    await go(".zc-portal-btn", "zclient", ".zc-shell");
    await go(".zc-exit", "launcher", "#nav");
  });
});

describe("a job that the page started", () => {
  const english = { ...DEFAULT_PREFERENCES, language: "en" as const };
  const fabricQuick = { id: "q1", name: "Minecraft 1.21.4", kind: "Quick" as const, version: "1.21.4", loader: "Fabric" as const, appearance: { description: "" } };
  const chosen = { ...baseState, quick_profile: fabricQuick, selected_profile: "q1" };
  const installButton = () => root.querySelector<HTMLButtonElement>(".home-ready button");

  // Home's first install of the newest release, with the core answering as the table says.
  async function installFromHome(answers: Record<string, (args: Record<string, unknown>) => Answer>) {
    localStorage.setItem("zenvar-appearance", JSON.stringify(english));
    start({ read_appearance: () => [true, english], list_installed_versions: () => [true, []], ...answers });
    await vi.waitFor(() => expect(installButton()?.disabled).toBe(false));
    installButton()!.click();
  }

  // The job's end and the idle state that follows it reach the page before the command's answer,
  // whose state was taken when the job began: the state is read again, and nothing stays busy.
  it("is seen to end when its end comes before the command's answer", async () => {
    let installed = false;
    await installFromHome({
      get_state: () => [true, { state: installed ? { ...chosen, status: "Sürüm ortak depoya kuruldu." } : baseState, news: null }],
      install_version: () => {
        installed = true;
        host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 1, job: 1, event: { kind: "status", result: "Sürüm ortak depoya kuruldu." } });
        host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 2, job: null, event: { kind: "finished", result: { Ok: null } } });
        host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 3, job: 1, event: { kind: "job_ended", result: { outcome: "done", text: "Sürüm ortak depoya kuruldu." } } });
        host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...chosen, status: "Sürüm ortak depoya kuruldu." });
        return [true, { state: { ...baseState, busy: true, status: "Sürüm ortak depoya indiriliyor…" }, news: null, job: 1 }];
      },
    });
    await vi.waitFor(() => expect(native.commands()).toContain("install_version"));
    const asked = native.commands().filter((name) => name === "get_state").length;
    await vi.waitFor(() => expect(native.commands().filter((name) => name === "get_state").length).toBe(asked + 1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(root.querySelector(".compact-status-install")).toBeNull();
    expect(root.querySelector<HTMLButtonElement>(".play")?.classList.contains("busy")).toBe(false);
  });

  it("keeps a busy answer that no job end has outdated, and names the game the job installs", async () => {
    await installFromHome({
      get_state: () => [true, { state: chosen, news: null }],
      get_news: () => [true, { state: chosen, news: [] }],
      check_java: () => [true, { state: chosen, news: null }],
      install_version: () => [true, { state: { ...chosen, busy: true, status: "Sürüm ortak depoya indiriliyor…" }, news: null, job: 1 }],
    });
    const strip = await vi.waitFor(() => {
      const found = root.querySelector(".compact-status-text");
      expect(found).not.toBeNull();
      return found!;
    });
    // The chosen game is Fabric's; the job installs the newest release bare.
    expect(strip.textContent).toBe(`Vanilla 1.21.4 · ${EVERY_CATALOG.en["Hazırlanıyor / kuruluyor"]}`);
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 1, event: { kind: "status", result: "Kütüphaneler: 1 / 4" }, progress: { current: 1, total: 4 } });
    await vi.waitFor(() => expect(strip.textContent).toBe(`Vanilla 1.21.4 · ${EVERY_CATALOG.en["Hazırlanıyor / kuruluyor"]} 25%`));
    expect(native.commands().filter((name) => name === "get_state")).toHaveLength(1);
    // The job goes on until its own end: the core turning idle for a moment, or another job's end,
    // is not that end.
    // The installed versions are read again after a job's end, any job's, and not before.
    const reads = () => native.commands().filter((name) => name === "list_installed_versions").length;
    const readsBefore = reads();
    host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...chosen, status: "Hazır" });
    await vi.waitFor(() => expect(root.querySelector(".compact-status-install")).toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(reads()).toBe(readsBefore);
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 2, job: 2, event: { kind: "job_ended", result: { outcome: "done", text: "Hazır" } } });
    host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...chosen, busy: true, status: "Kütüphaneler: 2 / 4" });
    await vi.waitFor(() => expect(reads()).toBe(readsBefore + 1));
    expect(root.querySelector(".compact-status-text")!.textContent).toBe(`Vanilla 1.21.4 · ${EVERY_CATALOG.en["Hazırlanıyor / kuruluyor"]}`);
    // Once it has ended, a job of the chosen game is named by the chosen game again.
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 3, job: null, event: { kind: "finished", result: { Ok: null } } });
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence: 4, job: 1, event: { kind: "job_ended", result: { outcome: "done", text: "Sürüm ortak depoya kuruldu." } } });
    host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...chosen, busy: true, status: "Minecraft başlatılıyor…" });
    await vi.waitFor(() => expect(root.querySelector(".compact-status-text")!.textContent).toBe(`Fabric 1.21.4 · ${EVERY_CATALOG.en["Hazırlanıyor / kuruluyor"]}`));
  });
});


describe("a job that ends in failure after its command was answered", () => {
  // The core numbers a job's texts and its end; these tests follow one job, numbered 1.
  const event = (sequence: number, kind: string, result: unknown, job: number | null = kind === "status" || kind === "job_ended" ? 1 : null) =>
    host.__ZENVAR_EVENTS__!("zenvarlauncher://core-event", { sequence, event: { kind, result }, progress: null, job });
  const alert = () => root.querySelector(".compact-status-error");
  const inLanguage = (language: "en" | "ru") => {
    const chosen = { ...DEFAULT_PREFERENCES, language };
    localStorage.setItem("zenvar-appearance", JSON.stringify(chosen));
    return { read_appearance: (): Answer => [true, chosen], list_versions: (): Answer => [true, { state: baseState, news: null }] };
  };

  // The Java panel of Settings: a download the Java service refused is told as the alert with
  // its details and beside the Java the version still has, with that Java's path.
  it("tells a refused Java download in the alert and the Java panel, in the player's language", async () => {
    const java = "/usr/lib/jvm/java-17-openjdk-amd64/bin/java";
    const ready = { ...baseState, java_status: { kind: "ready" as const, major: 17, path: java } };
    const refused = "Java indirme bağlantısı yok";
    for (const language of ["en", "ru"] as const) {
      const said = (source: string) => EVERY_CATALOG[language][source];
      start({
        ...inLanguage(language),
        get_state: () => [true, { state: ready, news: null }],
        get_news: () => [true, { state: ready, news: [] }],
        check_java: () => [true, { state: ready, news: null }],
        install_java: () => [true, { state: { ...ready, busy: true, status: "Java 17, Eclipse Temurin resmî kaynağından indiriliyor…" }, news: null }],
      });
      await vi.waitFor(() => expect(native.commands()).toContain("check_java"));
      root.querySelector<HTMLButtonElement>('[data-p="settings"]')!.click();
      const download = await vi.waitFor(() => {
        const found = [...root.querySelectorAll<HTMLButtonElement>(".java-embedded button")].find((button) => button.textContent === said("ZenvarLauncher ile Java indir"));
        expect(found?.disabled).toBe(false);
        return found!;
      });
      expect(root.querySelector(".java-state")!.textContent).toBe(said("Java {major} hazır").replace("{major}", "17"));
      expect(root.querySelector(".java-path")!.textContent).toBe(java);
      download.click();
      await vi.waitFor(() => expect(native.commands()).toContain("install_java"));
      await vi.waitFor(() => expect(root.querySelector(".compact-status-install")).not.toBeNull());
      event(1, "java_installed", { Err: refused });
      event(2, "status", refused);
      event(3, "job_ended", { outcome: "failed", text: refused });
      host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...ready, status: refused });
      // The alert says what failed, in the player's words.
      await vi.waitFor(() => expect(alert()?.textContent).toContain(said(refused)));
      expect(root.querySelector("#toast")!.textContent).toContain(said("İşlem tamamlanamadı. Ayrıntıları görüntüleyebilirsin."));
      expect(root.querySelector(".java-failure")!.textContent).toBe(said("Java indirilemedi: {error}").replace("{error}", said(refused)));
      // The Java it has stays, with its path.
      expect(root.querySelector(".java-state")!.textContent).toBe(said("Java {major} hazır").replace("{major}", "17"));
      expect(root.querySelector(".java-path")!.textContent).toBe(java);
      root.querySelector<HTMLButtonElement>(".compact-status-details")!.click();
      await vi.waitFor(() => expect(root.querySelector(".technical-details")?.textContent).toBe(said(refused)));
      render(null, root);
    }
  });

  // Each kind of job end, as the core ends every job: the line of its log closed as it says, a
  // failure told as the alert whichever page is shown, a cancellation as a notice, a launch
  // stopped for want of Java on the strip with the way to Home's Java panel, and a job done
  // quietly. The event of the job's result closes nothing by itself.
  it("closes the job's line by its end alone and tells each kind of end where the player looks", async () => {
    const java = "Seçilen Java çalıştırılamıyor. Java yolunu kontrol edin veya ZenvarLauncher ile kurun.";
    const cases: [string, string, [string, unknown][], { outcome: string; text: string }, "alert" | "notice" | "java" | "quiet"][] = [
      ["a launch", "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.", [["finished", { Err: "Minecraft hata koduyla kapandı: exit code: 1. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin." }]], { outcome: "failed", text: "Minecraft hata koduyla kapandı: exit code: 1. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin." }, "alert"],
      ["a sign-in", "Microsoft giriş sayfası açılıyor…", [["account", { Err: "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı." }]], { outcome: "failed", text: "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı." }, "alert"],
      ["a Java check the player asked for", "Java uyumluluğu kontrol ediliyor…", [["java_checked", { Err: "Java sürümü belirlenemedi" }]], { outcome: "failed", text: "Java sürümü belirlenemedi" }, "alert"],
      ["a version list", "Sürüm listesi yenileniyor…", [["versions", { Err: "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)" }]], { outcome: "failed", text: "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)" }, "alert"],
      ["a cancelled sign-in", "Microsoft giriş sayfası açılıyor…", [["account", { Err: "Giriş iptal edildi." }]], { outcome: "cancelled", text: "Giriş iptal edildi." }, "notice"],
      ["a launch without a Java that runs", "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.", [["java_checked", { Ok: { kind: "missing", major: 21, reason: java } }], ["status", `${java} Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.`]], { outcome: "needs_java", text: java }, "java"],
      ["a version list refreshed", "Sürüm listesi yenileniyor…", [["versions", { Ok: [] }], ["status", "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu."]], { outcome: "done", text: "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu." }, "quiet"],
    ];
    const outcomes: Record<string, string> = { failed: "Başarısız", cancelled: "İptal edildi", needs_java: "Java gerekli", done: "Tamamlandı" };
    for (const [name, begun, results, end, told] of cases) {
      const missing = { ...baseState, java_status: { kind: "missing" as const, major: 21, reason: java } };
      start({ ...inLanguage("ru"), get_state: () => [true, { state: told === "java" ? missing : baseState, news: null }] });
      await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
      root.querySelector<HTMLButtonElement>('[data-p="profiles"]')!.click();
      event(1, "status", begun);
      host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...baseState, busy: true, status: begun });
      results.forEach(([kind, result], index) => event(2 + index, kind, result));
      // The idle state may come before the end: it closes nothing.
      host.__ZENVAR_EVENTS__!("zenvarlauncher://state", told === "java" ? missing : baseState);
      await new Promise((resolve) => setTimeout(resolve, 0));
      event(9, "job_ended", end);
      if (told === "alert") {
        // The failure itself, in the player's language, not a word that something failed.
        setCurrentLanguage("ru");
        const headline = failureHeadline(end.text);
        expect([name, headline]).not.toEqual([name, ""]);
        await vi.waitFor(() => expect([name, alert()?.textContent ?? ""]).toEqual([name, expect.stringContaining(headline)]));
      } else if (told === "notice") {
        await vi.waitFor(() => expect([name, root.querySelector("#toast")!.textContent]).toEqual([name, expect.stringContaining(russian(end.text))]));
        expect([name, alert()]).toEqual([name, null]);
      } else if (told === "java") {
        await vi.waitFor(() => expect([name, alert()?.textContent ?? ""]).toEqual([name, expect.stringContaining(russian("Oyun başlatılmadı: çalışan bir Java gerekiyor."))]));
        root.querySelector<HTMLButtonElement>(".compact-status-java")!.click();
        await vi.waitFor(() => expect(root.querySelector("#java-panel .java-state")?.textContent).toBe(russian(java)));
      } else {
        await new Promise((resolve) => setTimeout(resolve, 20));
        expect([name, alert()]).toEqual([name, null]);
      }
      root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
      const line = await vi.waitFor(() => {
        const found = [...root.querySelectorAll(".activity-entry")].find((entry) => entry.querySelector(".activity-text")!.textContent === russian(begun));
        expect(found).toBeDefined();
        return found!;
      });
      expect([name, line.querySelector(".activity-outcome")!.textContent]).toEqual([name, russian(outcomes[end.outcome])]);
      // Said once: no line of its own repeats the end.
      expect([name, root.querySelectorAll(".activity-entry").length]).toEqual([name, 1]);
      render(null, root);
    }
  });

  // While the game runs, the client mod hands the launcher an account: a sign-in job beside the
  // launch. Its end closes its own line; the launch's line keeps running until the game ends.
  it("closes the line of the job that ended when two jobs overlap", async () => {
    const running = { ...baseState, busy: true, running: true, status: "Minecraft çalışıyor" };
    const answer = (): Answer => [true, { state: running, news: null }];
    start({ ...inLanguage("en"), get_state: answer, list_versions: answer, get_news: () => [true, { state: running, news: [] }] });
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    // The game's start has taken the page home; the log is opened after that.
    await vi.waitFor(() => expect(document.documentElement.getAttribute("data-running")).toBe("true"));
    const preparing = "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.";
    event(1, "status", preparing, 7);
    event(2, "status", "Minecraft çalışıyor", 7);
    event(3, "account", { Ok: { id: "6fa459ea-ee8a-3ca4-894e-db77e160355e", name: "Steve", uuid: "b".repeat(32), kind: "Microsoft" } }, 8);
    event(4, "status", "Microsoft hesabı eklendi.", 8);
    event(5, "job_ended", { outcome: "done", text: "Microsoft hesabı eklendi." }, 8);
    host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...running, status: "Microsoft hesabı eklendi." });
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    const lines = () =>
      [...root.querySelectorAll(".activity-entry")].map((entry) => [entry.querySelector(".activity-text")!.textContent, entry.querySelector(".activity-outcome")?.textContent ?? null]);
    const launching = [english(preparing), english("Sürüyor")];
    await vi.waitFor(() => expect(lines()).toEqual([launching, [english("Microsoft hesabı eklendi."), english("Tamamlandı")]]));
    expect(alert()).toBeNull();

    // The game ends badly: the launch's own line is closed, the sign-in's stays done.
    const crashed = "Minecraft hata koduyla kapandı: exit code: 1. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin.";
    event(6, "finished", { Err: crashed });
    event(7, "job_ended", { outcome: "failed", text: crashed }, 7);
    await vi.waitFor(() => expect(lines()).toEqual([[english(preparing), english("Başarısız")], [english("Microsoft hesabı eklendi."), english("Tamamlandı")]]));
  });

  // A job that ends while the page is still subscribing (the state's subscription not yet
  // answered) has its end heard, and its line closed as it ended.
  it("hears the end of a job that ends during its start-up", async () => {
    let answer = () => undefined as void;
    const stateHeld = new Promise<void>((resolve) => (answer = resolve));
    start(inLanguage("en"), { "zenvarlauncher://state": stateHeld });
    await vi.waitFor(() => expect(native.messages.some((message) => message.cmd === "listen" && message.args.event === "zenvarlauncher://state")).toBe(true));
    const failure = "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)";
    event(1, "status", "Sürüm listesi yenileniyor…");
    event(2, "versions", { Err: failure });
    event(3, "status", failure);
    event(4, "job_ended", { outcome: "failed", text: failure });
    answer();
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    const lines = await vi.waitFor(() => {
      const found = [...root.querySelectorAll(".activity-entry")].map((entry) => [entry.querySelector(".activity-text")!.textContent, entry.querySelector(".activity-outcome")?.textContent ?? null]);
      expect(found.length).toBeGreaterThan(0);
      return found;
    });
    expect(lines[0]).toEqual([english("Sürüm listesi yenileniyor…"), english("Başarısız")]);
  });

  // The check's job is known by the number its answer gives: its failure is a notice, another
  // job's failure meanwhile the alert of a failed command.
  it("leaves the failure of the shell's own Java check to a notice", async () => {
    start({ ...inLanguage("en"), check_java: () => [true, { state: { ...baseState, busy: true, status: "Java uyumluluğu kontrol ediliyor…" }, news: null, job: 1 }] });
    await vi.waitFor(() => expect(native.commands()).toContain("check_java"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    event(1, "job_ended", { outcome: "failed", text: "Sürüm listesi indirilemedi" }, 2);
    await vi.waitFor(() => expect(alert()).not.toBeNull());
    root.querySelector<HTMLButtonElement>(".compact-status-close")!.click();
    await vi.waitFor(() => expect(alert()).toBeNull());
    event(2, "java_checked", { Err: "Java sürümü belirlenemedi" });
    event(3, "job_ended", { outcome: "failed", text: "Java sürümü belirlenemedi" });
    await vi.waitFor(() => expect(root.querySelector("#toast")!.textContent).toContain(english("Java sürümü belirlenemedi")));
    expect(alert()).toBeNull();
  });

  // The news asked for next is answered by a core that has applied the list's end, and that
  // answer comes before the end's events: the idle state it holds must not call the job done.
  it("ends the line as failed when an answer's idle state overtakes the job's end", async () => {
    const failure = "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)";
    const failed = { ...baseState, status: failure };
    start({
      ...inLanguage("en"),
      list_versions: () => {
        event(1, "status", "Sürüm listesi yenileniyor…");
        host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...baseState, busy: true, status: "Sürüm listesi yenileniyor…" });
        return [true, { state: { ...baseState, busy: true, status: "Sürüm listesi yenileniyor…" }, news: null }];
      },
      get_news: () => {
        setTimeout(() => {
          event(2, "versions", { Err: failure });
          event(3, "status", failure);
          event(4, "job_ended", { outcome: "failed", text: failure });
          host.__ZENVAR_EVENTS__!("zenvarlauncher://state", failed);
        }, 0);
        return [true, { state: failed, news: [] }];
      },
    });
    await vi.waitFor(() => expect(alert()).not.toBeNull());
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    await vi.waitFor(() => expect(root.querySelectorAll(".activity-entry").length).toBeGreaterThan(0));
    const lines = [...root.querySelectorAll(".activity-entry")].map((entry) => [
      entry.querySelector(".activity-text")!.textContent,
      entry.querySelector(".activity-outcome")?.textContent ?? null,
    ]);
    expect(lines).toEqual([[english("Sürüm listesi yenileniyor…"), english("Başarısız")]]);
  });

  it("ends the line of a version list that could not be had as failed, also at the start", async () => {
    const failure = "Sürüm listesi indirilemedi, önbellek yok: Sunucu bağlantıyı reddetti (piston-meta.mojang.com)";
    start({
      ...inLanguage("en"),
      list_versions: () => {
        event(1, "status", "Sürüm listesi yenileniyor…");
        host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...baseState, busy: true, status: "Sürüm listesi yenileniyor…" });
        event(2, "versions", { Err: failure });
        event(3, "status", failure);
        event(4, "job_ended", { outcome: "failed", text: failure });
        host.__ZENVAR_EVENTS__!("zenvarlauncher://state", { ...baseState, status: failure });
        return [true, { state: { ...baseState, busy: true, status: "Sürüm listesi yenileniyor…" }, news: null }];
      },
    });
    // The news asked for after the list leaves the list's failure in the alert.
    await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
    await vi.waitFor(() => expect(alert()).not.toBeNull());
    root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
    const line = await vi.waitFor(() => {
      const found = [...root.querySelectorAll(".activity-entry")].find((entry) => entry.querySelector(".activity-text")!.textContent === english("Sürüm listesi yenileniyor…"));
      expect(found).toBeDefined();
      return found!;
    });
    expect(line.querySelector(".activity-outcome")!.textContent).toBe(english("Başarısız"));
  });
});

// A long request of a view that the player left before it ended (here the check of a CurseForge
// key): the shell tells its end, a failure as failed with the alert, a cancellation as cancelled.
describe("a request that ends after its view closed", () => {
  it("is logged as it ended and told by the shell", async () => {
    const cases: [string, string, "alert" | "notice"][] = [
      ["CurseForge anahtarı geçersiz.", "Başarısız", "alert"],
      ["İşlem iptal edildi.", "İptal edildi", "notice"],
    ];
    for (const [text, outcome, told] of cases) {
      let release = (_answer: Answer) => undefined as void;
      const chosen = { ...DEFAULT_PREFERENCES, language: "en" as const };
      localStorage.setItem("zenvar-appearance", JSON.stringify(chosen));
      start({
        read_appearance: () => [true, chosen],
        list_versions: () => [true, { state: baseState, news: null }],
        curseforge_key_status: () => [true, "missing"],
        curseforge_set_key: () => new Promise<Answer>((resolve) => (release = resolve)),
      });
      await vi.waitFor(() => expect(native.commands()).toContain("get_news"));
      root.querySelector<HTMLButtonElement>('[data-p="settings"]')!.click();
      const advanced = await vi.waitFor(() => {
        const found = [...root.querySelectorAll<HTMLButtonElement>(".settings-tab")].find((tab) => tab.textContent?.includes(english("Gelişmiş")));
        expect(found).toBeDefined();
        return found!;
      });
      advanced.click();
      const field = await vi.waitFor(() => {
        const found = root.querySelector<HTMLInputElement>(".curseforge-key input[type=password]");
        expect(found).not.toBeNull();
        return found!;
      });
      field.value = "a-key-of-twenty-characters";
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await vi.waitFor(() => expect(root.querySelector<HTMLButtonElement>(".curseforge-key button[type=submit]")!.disabled).toBe(false));
      root.querySelector(".curseforge-key")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
      await vi.waitFor(() => expect(native.commands()).toContain("curseforge_set_key"));
      root.querySelector<HTMLButtonElement>('[data-p="activity"]')!.click();
      await vi.waitFor(() => expect(root.querySelector(".curseforge-key")).toBeNull());
      release([false, text]);
      const line = await vi.waitFor(() => {
        const found = [...root.querySelectorAll(".activity-entry")].find((entry) => entry.querySelector(".activity-text")!.textContent === (english(text) ?? text));
        expect(found).toBeDefined();
        return found!;
      });
      expect([text, line.querySelector(".activity-outcome")!.textContent]).toEqual([text, english(outcome)]);
      if (told === "alert") expect([text, root.querySelector(".compact-status-error")?.textContent]).toEqual([text, expect.stringContaining(english("İşlem tamamlanamadı."))]);
      else expect([text, root.querySelector(".compact-status-error")]).toEqual([text, null]);
      render(null, root);
    }
  });
});
