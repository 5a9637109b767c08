// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DetailsOpener } from "../activity/failure_teller";
import { recordKeyRefusal } from "../settings/curseforge_key_problem";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState, Profile } from "../shell/types";
import { loadLanguage, setCurrentLanguage } from "../texts/translate";
import { categoryText } from "./categories";
import { ContentInstallDialog } from "./ContentInstallDialog";
import { CurseForgeBrowser } from "./CurseForgeBrowser";
import { CurseForgeInstallDialog } from "./CurseForgeInstallDialog";
import { curseForgePager, curseForgeTotal, pager, searchLoader } from "./discover_rules";
import { DiscoverScreen } from "./DiscoverScreen";

// The bridge as these tests drive it: answers by command, every call recorded, and events
// delivered to whoever listens.
const bridge = vi.hoisted(() => ({
  answers: {} as Record<string, (args: Record<string, unknown>) => unknown>,
  calls: [] as { command: string; args: Record<string, unknown> }[],
  handlers: new Map<string, ((event: { payload: unknown }) => void)[]>(),
}));

vi.mock("../bridge", () => ({
  errorText: (error: unknown) => String(error),
  invoke: async (command: string, args: Record<string, unknown> = {}) => {
    bridge.calls.push({ command, args });
    const answer = bridge.answers[command];
    if (!answer) throw `no answer for ${command}`;
    return answer(args);
  },
  listen: async (event: string, handler: (event: { payload: unknown }) => void) => {
    bridge.handlers.set(event, [...(bridge.handlers.get(event) ?? []), handler]);
    return () => bridge.handlers.set(event, (bridge.handlers.get(event) ?? []).filter((entry) => entry !== handler));
  },
}));

function emit(event: string, payload: unknown) {
  for (const handler of bridge.handlers.get(event) ?? []) handler({ payload });
}

// The numbers of the jobs the commands in these tests start, and one no dialog here started.
const INSTALL_JOB = 7;
const REMOVE_JOB = 8;
const OTHER_JOB = 3;

// The end of a job as the core tells it.
function jobEnded(job: number, outcome: string, text: string) {
  emit("zenvarlauncher://core-event", { sequence: job * 10, job, event: { kind: "job_ended", result: { outcome, text } } });
}

const sentArgs = (command: string) => bridge.calls.filter((call) => call.command === command).map((call) => call.args);

const profile = (id: string, loader: Profile["loader"], version = "1.21.4", name = id): Profile => ({
  id,
  name,
  kind: "Custom",
  version,
  loader,
  appearance: { description: "" },
});

const fabric = profile("fabric-1", "Fabric", "1.21.4", "Yaz");
const vanilla = profile("vanilla-1", "Vanilla", "1.21.4", "Düz");
const quilt = profile("quilt-1", "Quilt", "1.20.1", "Yorgan");

const state: AppState = {
  ...FIRST_START_STATE,
  profiles: [fabric, vanilla, quilt],
  selected_profile: fabric.id,
  versions: [
    { id: "1.21.4", url: "", sha1: "", type: "release" },
    { id: "1.20.1", url: "", sha1: "", type: "release" },
  ],
};

const hit = (id: string, title = id) => ({
  project_id: id,
  title,
  description: `${title} açıklaması`,
  author: "yazar",
  downloads: 1200,
  date_modified: "2026-01-02T03:04:05Z",
  categories: ["fabric", "utility"],
  versions: ["1.21.4"],
});

const plan = {
  id: "plan-1",
  profile: fabric.id,
  mc: "1.21.4",
  loader_version: null,
  promote: [],
  entries: [
    { project_id: "lith", version_id: "v1", filename: "lithium.jar", user_selected: true, enabled: true },
    { project_id: "api", version_id: "v2", filename: "fabric-api.jar", user_selected: false, enabled: true },
  ],
  installed: [{ project_id: "old", version_id: "v0", filename: "old.jar", user_selected: false, enabled: true }],
  warnings: [],
  total_bytes: 3 * 1048576,
};

let root: HTMLElement;
let notices: string[];

beforeEach(() => {
  vi.useFakeTimers();
  bridge.calls = [];
  bridge.handlers.clear();
  bridge.answers = {
    mods_search: () => ({ hits: [hit("lith", "Lithium")], total_hits: 30 }),
    mods_list: () => ({ managed: [], external: [] }),
    mods_project: () => ({ project: { title: "Lithium", description: "", game_versions: ["1.21.4"] }, versions: [], creators: [] }),
    mods_versions: () => ({ recommended: "v1", compatible: [{ id: "v1", version_number: "0.14.0", version_type: "release", game_versions: ["1.21.4"], loaders: ["fabric"] }], incompatible: [] }),
    mods_plan: () => plan,
    mods_install: () => ({ state: { ...state, busy: true }, news: null, job: INSTALL_JOB }),
    mods_removal_plan: () => [{ project_id: "lith", filename: "lithium.jar" }],
    mods_remove: () => ({ state: { ...state, busy: true }, news: null, job: REMOVE_JOB }),
    cancel_operation: () => ({ state: { ...state, busy: true }, news: null, job: null }),
  };
  notices = [];
  root = document.createElement("div");
  document.body.appendChild(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  vi.useRealTimers();
});

// Lets the debounced requests go out and their answers arrive.
const settle = () => vi.advanceTimersByTimeAsync(500);

function buttonByText(text: string, within: ParentNode = root): HTMLButtonElement {
  const found = [...within.querySelectorAll<HTMLButtonElement>("button")].find((button) => button.textContent?.trim() === text);
  if (!found) throw new Error(`no button "${text}" in ${root.textContent}`);
  return found;
}

// The details the shell was asked to open over a dialog.
let detailsOpened: string[] = [];

function discover(shown: AppState = state) {
  const onState = vi.fn();
  detailsOpened = [];
  render(
    <DetailsOpener.Provider value={(error) => detailsOpened.push(error)}>
      <DiscoverScreen s={shown} onState={onState} notice={(text, toast) => notices.push(toast === undefined ? text : `${text} | toast: ${toast}`)} goSettings={vi.fn()} />
    </DetailsOpener.Provider>,
    root,
  );
  return onState;
}

describe("the pagers", () => {
  it.each([
    [0, 30, { page: 1, previous: null, next: 12 }],
    [12, 30, { page: 2, previous: 0, next: 24 }],
    [24, 30, { page: 3, previous: 12, next: null }],
    [5, 30, { page: 1, previous: 0, next: 17 }],
    [0, 0, { page: 1, previous: null, next: null }],
  ])("Modrinth at %i of %i", (offset, total, expected) => expect(pager(offset, total, 12)).toEqual(expected));

  it("caps CurseForge's total and never offers a page past its window", () => {
    expect(curseForgeTotal(20_000)).toBe(10_000);
    expect(curseForgeTotal("many")).toBe(0);
    let index = 0;
    let last = 0;
    for (let next = curseForgePager(index, 20_000).next; next !== null; next = curseForgePager(index, 20_000).next) {
      index = next;
      last = index;
    }
    expect(last).toBe(9945);
    expect(last + 15).toBeLessThanOrEqual(10_000);
    expect(curseForgePager(9945, 20_000)).toEqual({ page: 664, previous: 9930, next: null });
    expect(curseForgePager(0, 16)).toEqual({ page: 1, previous: null, next: 15 });
  });

  it("asks for the target's loader, else Fabric's, only for mods with the switch on", () => {
    expect(searchLoader({ kind: "mod", loaderFilter: true, target: quilt })).toBe("quilt");
    expect(searchLoader({ kind: "mod", loaderFilter: true, target: vanilla })).toBe("fabric");
    expect(searchLoader({ kind: "mod", loaderFilter: false, target: quilt })).toBeNull();
    expect(searchLoader({ kind: "shader", loaderFilter: true, target: quilt })).toBeNull();
  });
});

describe("the Modrinth view", () => {
  it("searches once per pause with the page's filters and pages by twelve", async () => {
    discover();
    await settle();
    const searches = sentArgs("mods_search").map((args) => args.search as Record<string, unknown>);
    const main = searches.filter((search) => search.limit === 12);
    expect(main).toEqual([
      {
        query: "",
        loader: "fabric",
        game_version: "1.21.4",
        environment: "client",
        project_type: "mod",
        sort: "downloads",
        category: null,
        categories: [],
        offset: 0,
        limit: 12,
      },
    ]);
    // One count per category of the kind.
    expect(searches.filter((search) => search.limit === 1)).toHaveLength(8);
    expect(root.querySelector(".mod-pagination")?.textContent).toContain("1 · 30");
    buttonByText("Sonraki").click();
    await settle();
    expect((sentArgs("mods_search").at(-1)!.search as { offset: number }).offset).toBe(12);
    expect(buttonByText("Önceki").disabled).toBe(false);
  });

  it("clears the categories and the loader switch with Temizle", async () => {
    discover();
    await settle();
    buttonByText("Temizle").click();
    await settle();
    const last = sentArgs("mods_search").filter((args) => (args.search as { limit: number }).limit === 12).at(-1)!.search;
    expect(last).toMatchObject({ loader: null, game_version: null, environment: null, categories: [] });
  });

  it("shows an installed mod as installed, with its removal behind the menu", async () => {
    bridge.answers.mods_list = () => ({ managed: [{ project_id: "lith", version_id: "v1", filename: "lithium.jar", user_selected: true, enabled: true }], external: [] });
    discover();
    await settle();
    expect(buttonByText("Kurulu ✓").disabled).toBe(true);
    buttonByText("Kaldır").click();
    await settle();
    const dialog = root.querySelector(".mod-removal")!;
    expect(dialog.textContent).toContain("lithium.jar kaldırılacak.");
    // Only the mod itself: no dependency list and no choice.
    expect(dialog.querySelector("input[type=checkbox]")).toBeNull();
    buttonByText("Kaldırmayı onayla", dialog).click();
    await settle();
    expect(sentArgs("mods_remove")).toEqual([{ id: fabric.id, project: "lith", removeDependencies: false, confirmed: true }]);
    expect(root.querySelector(".mod-job-panel")?.textContent).toContain("Mod işlemi sürüyor…");
    jobEnded(REMOVE_JOB, "done", "Mod kaldırıldı.");
    await settle();
    expect(notices).toEqual(["Mod kaldırıldı."]);
    expect(root.querySelector(".mod-job-panel")).toBeNull();
  });
});

describe("the mod install wizard", () => {
  async function throughToConsent() {
    const onState = discover();
    await settle();
    buttonByText("Kur").click();
    await settle();
    return onState;
  }

  it("goes from target to version, plan and consent, and installs only what was confirmed", async () => {
    const onState = await throughToConsent();
    const wizard = () => root.querySelector(".mod-wizard")!;
    expect(wizard().querySelector("h2")?.textContent).toBe("Mod kurulumu · Lithium");
    const targets = [...wizard().querySelectorAll<HTMLButtonElement>(".mod-target")];
    // The Fabric profile fits; the Vanilla one and the Quilt one on another version do not.
    expect(targets.map((button) => [button.textContent, button.disabled])).toEqual([
      ["Yaz · 1.21.4 · Fabric", false],
      ["Düz · 1.21.4 · Mod desteklemiyor / sürüm uyumsuz", true],
      ["Yorgan · 1.20.1 · Mod desteklemiyor / sürüm uyumsuz", true],
    ]);
    buttonByText("Sürüm seç →", wizard()).click();
    await settle();
    expect(sentArgs("mods_versions")).toEqual([{ id: fabric.id, project: "lith", includeIncompatible: false }]);
    buttonByText("Bağımlılıkları incele →", wizard()).click();
    await settle();
    expect(sentArgs("mods_plan")).toEqual([{ id: fabric.id, projects: ["lith"], versionId: "v1" }]);
    const step = wizard().querySelector('[data-step="2"]')!;
    expect([...step.querySelectorAll("li")].map((line) => line.textContent)).toEqual([
      "lithium.jar · Seçtiğin mod",
      "fabric-api.jar · Zorunlu bağımlılık",
      "old.jar · Kurulu (yeniden indirilmez)",
    ]);
    expect(step.querySelector(".mod-plan-size")?.textContent).toBe("3,00 MB indirilecek");
    buttonByText("Onaya geç →", wizard()).click();
    await settle();
    const confirm = buttonByText("Onayla ve kur", wizard());
    expect(confirm.disabled).toBe(true);
    wizard().querySelector<HTMLInputElement>('[data-step="3"] input[type=checkbox]')!.click();
    await settle();
    expect(sentArgs("mods_install")).toEqual([]);
    buttonByText("Onayla ve kur", wizard()).click();
    await settle();
    expect(sentArgs("mods_install")).toEqual([{ id: fabric.id, planId: "plan-1", confirmed: true }]);
    expect(onState).toHaveBeenCalledWith({ ...state, busy: true }, expect.any(Number));
    expect(wizard().querySelector("h3")?.textContent).toBe("Mod kuruluyor…");

    // Progress of another profile is not ours; our own moves the bar.
    emit("zenvarlauncher://mods-progress", { profile_id: "other", filename: "x.jar", completed_bytes: 99, total_bytes: 100 });
    emit("zenvarlauncher://mods-progress", { profile_id: fabric.id, filename: "lithium.jar", completed_bytes: 1048576, total_bytes: 3 * 1048576 });
    await settle();
    expect(wizard().querySelector("progress")?.getAttribute("value")).toBe("1048576");
    expect(wizard().querySelector(".mod-progress-file")?.textContent).toBe("lithium.jar");

    const listsBefore = sentArgs("mods_list").length;
    // The job's result closes nothing: its end does.
    emit("zenvarlauncher://core-event", { sequence: 2, event: { kind: "finished", result: { Ok: null } } });
    await settle();
    expect(root.querySelector(".mod-wizard")).not.toBeNull();
    // Another job's end, whatever it says, is not the wizard's.
    jobEnded(OTHER_JOB, "done", "Sürüm listesi ve profil klasörleri hazır.");
    jobEnded(OTHER_JOB, "failed", "Sürüm listesi indirilemedi");
    await settle();
    expect(wizard().querySelector("h3")?.textContent).toBe("Mod kuruluyor…");
    expect(notices).toEqual([]);
    jobEnded(INSTALL_JOB, "done", "Modlar kuruldu.");
    await settle();
    expect(root.querySelector(".mod-wizard")).toBeNull();
    expect(notices).toEqual(["Mod kurulumu tamamlandı."]);
    expect(sentArgs("mods_list").length).toBe(listsBefore + 1);
  });

  async function throughToRunningJob() {
    await throughToConsent();
    const wizard = () => root.querySelector(".mod-wizard")!;
    buttonByText("Sürüm seç →", wizard()).click();
    await settle();
    buttonByText("Bağımlılıkları incele →", wizard()).click();
    await settle();
    buttonByText("Onaya geç →", wizard()).click();
    await settle();
    wizard().querySelector<HTMLInputElement>('[data-step="3"] input[type=checkbox]')!.click();
    await settle();
    buttonByText("Onayla ve kur", wizard()).click();
    await settle();
  }

  // The shell logs and tells the job's end: the wizard says how it ended, once, without the step
  // it was preparing, and opens the details over itself.
  it.each([
    ["a failure", "Mod dosyası doğrulanamadı.", "failed", "Kurulum tamamlanamadı", ".mod-warning"],
    ["a cancel, as cancelled and not as a failure", "Mod kurulumu iptal edildi.", "cancelled", "Kurulum iptal edildi", ".mod-cancelled"],
  ])("says how the job ended on its last step: %s", async (_, ending, outcome, heading, line) => {
    await throughToRunningJob();
    const wizard = () => root.querySelector(".mod-wizard")!;
    expect(wizard().querySelector(".mod-progress-file")?.textContent).toBe("Hazırlanıyor…");
    buttonByText("İptal").click();
    jobEnded(INSTALL_JOB, outcome, ending);
    await settle();
    expect(sentArgs("cancel_operation")).toHaveLength(1);
    expect(wizard().querySelector("h3")?.textContent).toBe(heading);
    expect(wizard().querySelector(line)?.textContent).toContain(ending);
    expect(wizard().querySelectorAll(".mod-warning, .mod-cancelled")).toHaveLength(1);
    expect(wizard().querySelector(".mod-progress-file")).toBeNull();
    expect(notices).toEqual([]);
    if (outcome === "failed") {
      buttonByText("Ayrıntılar", wizard()).click();
      expect(detailsOpened).toEqual([ending]);
    }
  });

  it("closes whenever asked: a running job goes on in the panel, and a late answer reopens nothing", async () => {
    await throughToRunningJob();
    const close = root.querySelector<HTMLButtonElement>(".mod-wizard .modal-close")!;
    expect(close.disabled).toBe(false);
    close.click();
    await settle();
    expect(root.querySelector(".mod-wizard")).toBeNull();
    expect(root.querySelector(".mod-job-panel")).not.toBeNull();
    jobEnded(OTHER_JOB, "done", "Sürüm listesi ve profil klasörleri hazır.");
    await settle();
    expect(root.querySelector(".mod-job-panel")).not.toBeNull();
    jobEnded(INSTALL_JOB, "done", "Modlar kuruldu.");
    await settle();
    expect(root.querySelector(".mod-job-panel")).toBeNull();

    // A profile still being made when the wizard is closed by Escape.
    let created: (plan: unknown) => void = () => undefined;
    bridge.answers.mods_create_fabric_profile = () => new Promise((resolve) => (created = resolve));
    bridge.answers.get_state = () => ({ state, news: null });
    buttonByText("Kur").click();
    await settle();
    const wizard = () => root.querySelector(".mod-wizard");
    buttonByText("Yeni profil oluştur", wizard()!).click();
    await settle();
    const name = wizard()!.querySelector<HTMLInputElement>(".mod-new-profile input[type=text]")!;
    name.value = "Yeni";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    await settle();
    buttonByText("Fabric profili oluştur", wizard()!).click();
    await settle();
    wizard()!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await settle();
    expect(wizard()).toBeNull();
    created({ ...plan, profile: fabric.id });
    await settle();
    expect(wizard()).toBeNull();
    expect(sentArgs("mods_versions")).toHaveLength(1);
  });

  it.each([
    ["made with its plan", null],
    ["made while its plan failed, the failure said on the version step", "Fabric profili oluşturuldu (Yeni), ancak mod planı hazırlanamadı: Uyumlu mod sürümü bulunamadı. Hiçbir mod indirilmedi; aynı profil için tekrar plan oluşturabilirsiniz."],
  ])("makes a Fabric profile for the mod and goes on with it as the target: %s", async (_, failure) => {
    const made = profile("made-1", "Fabric", "1.20.1", "Yeni");
    bridge.answers.mods_project = () => ({ project: { title: "Lithium" }, versions: [{ id: "v1", version_number: "1", version_type: "release", game_versions: ["1.21.4"], loaders: ["fabric"] }], creators: [] });
    bridge.answers.mods_create_fabric_profile = () => {
      if (failure) throw failure;
      return { ...plan, profile: made.id, mc: "1.20.1" };
    };
    bridge.answers.get_state = () => ({ state: { ...state, profiles: [...state.profiles, made] }, news: null });
    const onState = await throughToConsent();
    const wizard = () => root.querySelector(".mod-wizard")!;
    buttonByText("Yeni profil oluştur", wizard()).click();
    await settle();
    expect(buttonByText("Fabric profili oluştur", wizard()).disabled).toBe(true);
    const name = wizard().querySelector<HTMLInputElement>(".mod-new-profile input[type=text]")!;
    name.value = "Yeni";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    await settle();
    buttonByText("Fabric profili oluştur", wizard()).click();
    await settle();
    expect(sentArgs("mods_create_fabric_profile")).toEqual([{ name: "Yeni", versionId: "1.21.4", projects: ["lith"] }]);
    expect(onState).toHaveBeenCalledWith({ ...state, profiles: [...state.profiles, made] }, expect.any(Number));
    expect(wizard().querySelector('[data-step="1"]')).not.toBeNull();
    expect(sentArgs("mods_versions").at(-1)).toEqual({ id: made.id, project: "lith", includeIncompatible: false });
    expect(wizard().querySelector('[role="alert"]')?.textContent ?? null).toEqual(failure && expect.stringContaining(failure));
    expect([...wizard().querySelectorAll("button")].filter((button) => button.disabled).map((button) => button.textContent)).toEqual([]);
    // The toast says which of the two happened; the whole text goes to the log.
    expect(notices).toEqual(failure ? [`${failure} | toast: Fabric profili oluşturuldu, ancak mod planı hazırlanamadı.`] : []);
  });

  it("makes no profile for a mod that has no version for its game version and Fabric", async () => {
    bridge.answers.mods_project = () => ({
      project: { title: "Lithium" },
      versions: [
        { id: "v1", version_number: "1", version_type: "release", game_versions: ["1.21.4"], loaders: ["forge"] },
        { id: "v2", version_number: "2", version_type: "release", game_versions: ["1.20.1"], loaders: ["fabric"] },
      ],
      creators: [],
    });
    await throughToConsent();
    const wizard = () => root.querySelector(".mod-wizard")!;
    buttonByText("Yeni profil oluştur", wizard()).click();
    await settle();
    const name = wizard().querySelector<HTMLInputElement>(".mod-new-profile input[type=text]")!;
    name.value = "Yeni";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    await settle();
    buttonByText("Fabric profili oluştur", wizard()).click();
    await settle();
    expect(sentArgs("mods_create_fabric_profile")).toEqual([]);
    const said = "Lithium modunun Minecraft 1.21.4 ve Fabric için sürümü yok; profil oluşturulmadı.";
    expect(wizard().querySelector('[role="alert"]')?.textContent).toContain(said);
    expect(notices).toEqual([`${said} | toast: Profil oluşturulmadı: mod bu sürüm için yok.`]);
  });

  it("shows a refused plan in place and keeps the step", async () => {
    bridge.answers.mods_plan = () => {
      throw "Mod planı bulunamadı veya kullanılmış.";
    };
    await throughToConsent();
    const wizard = () => root.querySelector(".mod-wizard")!;
    buttonByText("Sürüm seç →", wizard()).click();
    await settle();
    buttonByText("Bağımlılıkları incele →", wizard()).click();
    await settle();
    expect(wizard().querySelector('[data-step="1"]')).not.toBeNull();
    expect(wizard().querySelector(".mod-warning")?.textContent).toContain("Mod planı bulunamadı veya kullanılmış.");
    expect(notices).toEqual(["Mod planı bulunamadı veya kullanılmış."]);
  });
});

describe("the CurseForge install dialog", () => {
  it("offers nothing to install when every file of the plan is installed", async () => {
    bridge.answers.curseforge_plan = () => ({ ...plan, entries: [], total_bytes: 0 });
    const row = { id: 42, name: "Jade", summary: "", downloadCount: 1, dateModified: "" };
    render(
      <CurseForgeInstallDialog s={state} row={row} target={fabric.id} setTarget={vi.fn()} profiles={[fabric]} onState={vi.fn()} close={vi.fn()} notice={vi.fn()} />,
      root,
    );
    await settle();
    expect(sentArgs("curseforge_plan")).toEqual([{ id: fabric.id, project: 42, file: null }]);
    expect(root.querySelector(".cf-plan")?.textContent).toContain("old.jar · Kurulu (yeniden indirilmez)");
    const button = buttonByText("Kurulu ✓");
    expect(button.disabled).toBe(true);
  });

  // The dialog finishes on its own job's end, whether that end comes before the command's answer
  // (a job that ends at once) or after it, and on no other job's end.
  it.each([["after"], ["before"]])("finishes on its own job's end only, heard %s the command's answer", async (when) => {
    let answer: (reply: unknown) => void = () => undefined;
    bridge.answers.curseforge_plan = () => plan;
    bridge.answers.curseforge_install = () => new Promise((resolve) => (answer = resolve));
    const row = { id: 42, name: "Jade", summary: "", downloadCount: 1, dateModified: "" };
    const close = vi.fn();
    const notice = vi.fn();
    render(
      <CurseForgeInstallDialog s={state} row={row} target={fabric.id} setTarget={vi.fn()} profiles={[fabric]} onState={vi.fn()} close={close} notice={notice} />,
      root,
    );
    await settle();
    buttonByText("Onayla ve kur").click();
    await settle();
    expect(sentArgs("curseforge_install")).toEqual([{ id: fabric.id, planId: "plan-1", confirmed: true }]);
    const answered = async () => {
      answer({ state: { ...state, busy: true }, news: null, job: INSTALL_JOB });
      await settle();
    };
    if (when === "after") await answered();
    jobEnded(OTHER_JOB, "done", "Sürüm listesi ve profil klasörleri hazır.");
    jobEnded(OTHER_JOB, "failed", "Mod dosyası doğrulanamadı.");
    await settle();
    expect(buttonByText("Kuruluyor…").disabled).toBe(true);
    expect(root.querySelector('.cf-install-dialog [role="alert"]')).toBeNull();
    jobEnded(INSTALL_JOB, "done", "Modlar kuruldu.");
    await settle();
    if (when === "before") {
      expect(close).not.toHaveBeenCalled();
      await answered();
    }
    expect(notice).toHaveBeenCalledWith("Jade kuruldu.");
    expect(close).toHaveBeenCalledTimes(1);
  });
});

describe("the content install dialog", () => {
  it("keeps a data pack from a profile without worlds", async () => {
    bridge.answers.content_versions = () => [{ id: "v1", version_number: "1.0", version_type: "release" }];
    bridge.answers.content_worlds = () => [];
    render(<ContentInstallDialog s={state} kind="datapack" hit={{ project_id: "pack", title: "Paket" }} close={vi.fn()} notice={vi.fn()} />, root);
    await settle();
    expect(root.textContent).toContain("Bu profilde henüz dünya yok.");
    expect(buttonByText("Kur").disabled).toBe(true);
  });

  it("lists CurseForge files with their kind and installs the chosen one", async () => {
    bridge.answers.curseforge_files = () => [
      { id: 7, displayName: "Paket 2", releaseType: 3, fileDate: "", fileLength: 1 },
      { id: 6, displayName: "Paket 1", releaseType: 1, fileDate: "", fileLength: 1 },
    ];
    bridge.answers.curseforge_content_install = () => "paket-2.zip";
    const close = vi.fn();
    const notice = vi.fn();
    render(<ContentInstallDialog s={state} kind="resourcepack" hit={{ project_id: "77", title: "Paket" }} source="curseforge" close={close} notice={notice} />, root);
    await settle();
    expect(sentArgs("curseforge_files")).toEqual([{ profile: fabric.id, project: 77, kind: "resourcepack" }]);
    expect(root.querySelectorAll(".ui-select")[1]?.textContent).toContain("Paket 2 · Önerilen · alpha");
    buttonByText("Kur").click();
    await settle();
    expect(sentArgs("curseforge_content_install")).toEqual([{ profile: fabric.id, kind: "resourcepack", project: 77, file: 7, world: null }]);
    expect(notice).toHaveBeenCalledWith("Paket kuruldu: paket-2.zip");
    expect(close).toHaveBeenCalled();
  });
});

describe("what Discover says", () => {
  afterEach(() => setCurrentLanguage("tr"));

  it("names categories and sides in the display language, unknown ones readably as they came", async () => {
    await loadLanguage("es");
    setCurrentLanguage("es");
    const cases: [string, string][] = [
      ["worldgen", "Generación de mundos"],
      ["World Gen", "Generación de mundos"],
      ["Utility & QoL", "Utilidades"],
      ["game-mechanics", "Mecánicas de juego"],
      ["brand-new-slug", "Brand new slug"],
      ["Applied Energistics 2", "Applied Energistics 2"],
    ];
    for (const [category, text] of cases) expect([category, categoryText(category)]).toEqual([category, text]);
    bridge.answers.mods_search = () => ({ hits: [{ ...hit("lith", "Lithium"), categories: ["fabric", "optimization", "brand-new-slug"] }], total_hits: 1 });
    discover();
    await settle();
    const labels = (selector: string) => [...root.querySelectorAll(selector)].map((element) => element.textContent);
    expect(labels(".mod-category-checks .mod-check span:first-of-type")).toContain("Optimización");
    expect(labels('input[name="mod-environment"] + span')).toEqual(["Todos", "Cliente", "Servidor"]);
    expect(labels(".mod-card .mod-tag")).toEqual(["Optimización", "Brand new slug"]);
  });

  it("shows a pack installed from its page in the pack's own words", async () => {
    bridge.answers.mods_search = () => ({ hits: [hit("pack-1", "Parlak Doku")], total_hits: 1 });
    bridge.answers.content_versions = () => [{ id: "v1", version_number: "1.0", version_type: "release" }];
    bridge.answers.content_install = () => "parlak-doku.zip";
    discover();
    await settle();
    buttonByText("Kaynak paketleri").click();
    await settle();
    buttonByText("Kur", root.querySelector(".mod-card")!).click();
    await settle();
    buttonByText("Kur", root.querySelector(".content-install-dialog")!).click();
    await settle();
    expect(root.querySelector(".content-install-dialog")).toBeNull();
    const page = root.querySelector(".mod-detail")!;
    expect(page.querySelector(".mod-back")?.textContent).toBe("← Kaynak paketlerine dön");
    expect(page.querySelector(".mod-install-folder")?.textContent).toBe("Kaynak paketleri şuraya kurulacak: Yaz");
    expect(page.textContent).not.toContain("Mod");
    expect(buttonByText("Kurulu ✓", page).disabled).toBe(true);
    expect(notices).toEqual(["Parlak Doku kuruldu: parlak-doku.zip"]);
  });
});

describe("the CurseForge view", () => {
  afterEach(() => recordKeyRefusal(null));

  it("shows a key CurseForge refused as a key problem to fix in Settings", async () => {
    const goSettings = vi.fn();
    const refusal = "CurseForge API anahtarı geçersiz veya yetkisiz.";
    const cases: [string, () => void][] = [
      ["a key refused when it was entered", () => {
        bridge.answers.curseforge_key_status = () => "missing";
        recordKeyRefusal(`Anahtar CurseForge tarafından doğrulanamadı: ${refusal}`);
      }],
      ["a stored key refused by a search", () => {
        bridge.answers.curseforge_key_status = () => "user";
        bridge.answers.curseforge_categories = () => ({ data: [] });
        bridge.answers.curseforge_search = () => {
          throw refusal;
        };
      }],
    ];
    for (const [name, arrange] of cases) {
      arrange();
      render(<CurseForgeBrowser s={state} onState={vi.fn()} notice={vi.fn()} goSettings={goSettings} />, root);
      await settle();
      const view = root.querySelector(".cf-key-refused");
      expect([name, view?.querySelector("h3")?.textContent, view?.querySelector("[role=alert]")?.textContent]).toEqual([
        name,
        "CurseForge anahtarı kabul edilmedi",
        expect.stringContaining(refusal),
      ]);
      expect(root.textContent).not.toContain("CurseForge bu sürümde kullanılamıyor");
      buttonByText("Anahtarı Ayarlar'da gir").click();
      render(null, root);
    }
    expect(goSettings.mock.calls).toEqual([["curseforge"], ["curseforge"]]);
  });
});
