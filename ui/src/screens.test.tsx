// @vitest-environment happy-dom
import { render } from "preact";
import { describe, expect, it, vi } from "vitest";

import { ProfilesScreen } from "./profiles/ProfilesScreen";
import { ProfileWizard } from "./profiles/ProfileWizard";
import { CurseForgeKeySetting } from "./settings/CurseForgeKeySetting";
import { FIRST_START_STATE } from "./shell/test_state";
import type { AppState, Profile } from "./shell/types";
import { GameFilesScreen } from "./storage/GameFilesScreen";
import { answerNatively, stopAnsweringNatively, type NativeAnswer, type SentCommand } from "./bridge/test_native";
import { renderRootForEachTest, root } from "./test_root";

let sent: SentCommand[];

function nativeAnswers(answers: Record<string, NativeAnswer>) {
  sent = answerNatively(answers);
}

renderRootForEachTest(stopAnsweringNatively);

const profile = (id: string, name: string, kind: Profile["kind"] = "Custom"): Profile => ({
  id,
  name,
  kind,
  version: "1.21.4",
  loader: "Vanilla",
  appearance: { description: "" },
});
const texts = (selector: string) => [...root.querySelectorAll(selector)].map((element) => element.textContent);
const emitCoreEvent = (payload: unknown) =>
  (globalThis as unknown as { __ZENVAR_EVENTS__: (event: string, payload: unknown) => void }).__ZENVAR_EVENTS__("zenvarlauncher://core-event", payload);

describe("the CurseForge key row", () => {
  it("sends the key once, empties the field and offers to remove a key of the player's own", async () => {
    nativeAnswers({ curseforge_key_status: () => [true, "bundled"], curseforge_set_key: () => [true, "user"], curseforge_clear_key: () => [true, "bundled"] });
    render(<CurseForgeKeySetting />, root);
    await vi.waitFor(() => expect(root.querySelector("[role=status]")!.textContent).toContain("yerleşik"));
    const field = root.querySelector<HTMLInputElement>("input[type=password]")!;
    field.value = "  a-key-of-twenty-characters  ";
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await vi.waitFor(() => expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(false));
    root.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
    await vi.waitFor(() => expect(root.querySelector("[role=status]")!.textContent).toContain("Kendi"));
    expect(sent.filter((message) => message.cmd === "curseforge_set_key")).toEqual([{ cmd: "curseforge_set_key", args: { key: "  a-key-of-twenty-characters  " } }]);
    expect(root.querySelector<HTMLInputElement>("input[type=password]")!.value).toBe("");
    root.querySelector<HTMLButtonElement>("button[type=button]")!.click();
    await vi.waitFor(() => expect(root.querySelector("button[type=button]")).toBeNull());
  });
});

describe("the game files page", () => {
  it("lists every category (unknown ones by their key, uncoloured), and leaves the protection box to custom profiles", async () => {
    const report = {
      total: 0,
      categories: [
        { key: "assets", bytes: 0 },
        { key: "crash-reports", bytes: 0 },
      ],
      profiles: [{ id: "q", name: "Quick", bytes: 0, folders: [] }],
    };
    nativeAnswers({ storage_usage: () => [true, report] });
    const quick = profile("q", "Quick", "Quick");
    const state: AppState = { ...FIRST_START_STATE, quick_profile: quick, selected_profile: "q" };
    render(<GameFilesScreen s={state} run={vi.fn()} />, root);
    await vi.waitFor(() => expect(root.querySelectorAll(".storage-legend li")).toHaveLength(2));
    expect(texts(".storage-legend li")).toEqual(["Oyun varlıkları0 bayt", "crash-reports0 bayt"]);
    expect(root.querySelectorAll(".storage-bar > span")).toHaveLength(0);
    expect(root.querySelector<HTMLElement>('[data-category="crash-reports"] .storage-dot')!.style.background).toBe("");
    expect(root.querySelector(".profile-protection .lbl")!.textContent).toBe("Önce bir oyun profili seç.");
    expect(root.querySelector<HTMLButtonElement>(".backup-profile")!.disabled).toBe(true);
    expect(root.querySelector<HTMLButtonElement>('[data-folder="saves"]')!.disabled).toBe(false);
    expect(root.querySelector('[data-folder="backups"] small')!.textContent).toBe("Klasörü aç");
  });

  // The box says how its own job ended, known by the number the command's answer gave: not when
  // the core turns idle with a text of its own, nor when another job ends.
  it("says in the box how its own backup ended, and reads the disk figures again", async () => {
    const made = profile("p", "Orman");
    let backups: number | null = 0;
    nativeAnswers({
      storage_usage: () => [true, { total: backups, categories: [{ key: "backups", bytes: backups }], profiles: [] }],
      listen: () => [true, 7],
    });
    const idle: AppState = { ...FIRST_START_STATE, profiles: [made], selected_profile: "p" };
    const run = vi.fn(async () => ({ state: { ...idle, busy: true }, news: null, job: 3 }));
    const draw = (state: AppState) => render(<GameFilesScreen s={state} run={run as never} />, root);
    draw(idle);
    await vi.waitFor(() => expect(root.querySelector(".storage-total")!.textContent).toContain("0 bayt"));
    root.querySelector<HTMLButtonElement>(".backup-profile")!.click();
    // The box listens for the job's end before it sends the command.
    await vi.waitFor(() => expect(run).toHaveBeenCalledWith("backup_profile", {}, expect.any(Function)));
    expect(sent.some((message) => message.cmd === "listen")).toBe(true);
    draw({ ...idle, busy: true, status: "Yedekleniyor…" });
    backups = 4096;
    draw({ ...idle, status: "Sürüm listesi ve profil klasörleri hazır." });
    emitCoreEvent({ sequence: 1, job: 2, event: { kind: "job_ended", result: { outcome: "failed", text: "Sürüm listesi indirilemedi" } }, progress: null });
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(root.querySelector(".protection-outcome")).toBeNull();
    emitCoreEvent({ sequence: 2, job: null, event: { kind: "finished", result: { Ok: null } }, progress: null });
    emitCoreEvent({ sequence: 3, job: 3, event: { kind: "job_ended", result: { outcome: "done", text: "Profil ayarları yedeklendi." } }, progress: null });
    await vi.waitFor(() => expect(root.querySelector(".profile-protection [role=status]")?.textContent).toBe("Profil ayarları yedeklendi."));
    await vi.waitFor(() => expect(root.querySelector(".storage-total")!.textContent).toContain("4 kB"));
  });

  it("offers a restore unless the backup folder holds none, and says a refusal or a failed restore in the box", async () => {
    const made = profile("p", "Orman");
    let backups = 0;
    nativeAnswers({
      storage_usage: () => [true, { total: 0, categories: [], profiles: [{ id: "p", name: "Orman", bytes: 0, folders: [], backups }] }],
      listen: () => [true, 8],
    });
    const idle: AppState = { ...FIRST_START_STATE, profiles: [made], selected_profile: "p" };
    let answer: (refused: (text: string) => void) => Promise<unknown> = async () => undefined;
    const run = vi.fn((_command: string, _args: unknown, refused: (text: string) => void) => answer(refused));
    const draw = (state: AppState) => render(<GameFilesScreen s={state} run={run as never} />, root);
    const restore = () => root.querySelector<HTMLButtonElement>(".restore-profile")!;
    const outcome = () => root.querySelector(".protection-outcome[role=alert]")?.textContent;
    const confirmRestore = async () => {
      restore().click();
      await vi.waitFor(() => expect(root.querySelector(".confirm-restore")).not.toBeNull());
      root.querySelector<HTMLButtonElement>(".confirm-restore")!.click();
    };
    draw(idle);
    await vi.waitFor(() => expect(root.querySelector(".restore-none")).not.toBeNull());
    expect(restore().disabled).toBe(true);

    // A backup folder the native side could not look at gives no count: the restore stays offered,
    // for the job to say why it fails.
    backups = null;
    root.querySelector<HTMLButtonElement>(".storage-refresh")!.click();
    await vi.waitFor(() => expect(restore().disabled).toBe(false));
    expect(root.querySelector(".restore-none")).toBeNull();

    backups = 1;
    root.querySelector<HTMLButtonElement>(".storage-refresh")!.click();
    await vi.waitFor(() => expect(restore().disabled).toBe(false));
    expect(root.querySelector(".restore-none")).toBeNull();
    // Refused by the core: said at once in the box, no job waited for.
    answer = async (refused) => refused("Bu profil için ayar yedeği yok.");
    await confirmRestore();
    await vi.waitFor(() => expect(outcome()).toBe("Bu profil için ayar yedeği yok."));

    // A job that fails at once: its end comes before the command's answer.
    const failure = "Yedek bütünlük kontrolü başarısız; mevcut ayarlar değiştirilmedi.";
    answer = async () => {
      emitCoreEvent({ sequence: 2, job: null, event: { kind: "finished", result: { Err: failure } }, progress: null });
      emitCoreEvent({ sequence: 3, job: 4, event: { kind: "job_ended", result: { outcome: "failed", text: failure } }, progress: null });
      return { state: { ...idle, busy: true }, news: null, job: 4 };
    };
    await confirmRestore();
    await vi.waitFor(() => expect(run).toHaveBeenCalledTimes(2));
    draw({ ...idle, status: "Yedek bütünlük kontrolü başarısız; mevcut ayarlar değiştirilmedi." });
    await vi.waitFor(() => expect(outcome()).toBe("Yedek bütünlük kontrolü başarısız; mevcut ayarlar değiştirilmedi."));
  });

  it("keeps the last report and shows the error when a later one lacks its lists", async () => {
    let answer: unknown = { total: 2048, categories: [{ key: "java", bytes: 2048 }], profiles: [] };
    nativeAnswers({ storage_usage: () => [true, answer] });
    render(<GameFilesScreen s={FIRST_START_STATE} run={vi.fn()} />, root);
    await vi.waitFor(() => expect(root.querySelector(".storage-total")!.textContent).toBe("ZenvarLauncher klasöründe 2 kB kullanılıyor"));
    answer = { total: 1 };
    root.querySelector<HTMLButtonElement>(".storage-refresh")!.click();
    await vi.waitFor(() => expect(root.querySelector("[role=alert]")!.textContent).toBe("Disk kullanımı okunamadı"));
    expect(root.querySelector(".storage-total")!.textContent).toBe("ZenvarLauncher klasöründe 2 kB kullanılıyor");
  });
});

describe("the profiles page", () => {
  it("shows custom profiles only, and sends a player without an account to the accounts page", async () => {
    nativeAnswers({ profile_statuses: () => [true, { c: "installed" }] });
    const run = vi.fn(async () => ({ state: FIRST_START_STATE, news: null }));
    const go = vi.fn();
    const state: AppState = { ...FIRST_START_STATE, profiles: [profile("c", "Survival"), profile("q", "Quick", "Quick")] };
    render(<ProfilesScreen s={state} run={run} go={go} create={vi.fn()} />, root);
    await vi.waitFor(() => expect(texts(".profile-card .bd.profile-ready")).toEqual(["Kurulu"]));
    expect(texts(".profile-card b")).toEqual(["Survival"]);
    root.querySelector<HTMLButtonElement>(".profile-play")!.click();
    await vi.waitFor(() => expect(go).toHaveBeenCalledWith("account"));
    expect(run).toHaveBeenCalledWith("select_profile", { id: "c" });
  });

  it("refuses a blank or tabbed rename in the dialog and sends nothing", async () => {
    nativeAnswers({ profile_statuses: () => [true, {}] });
    const run = vi.fn(async () => undefined);
    render(<ProfilesScreen s={{ ...FIRST_START_STATE, profiles: [profile("c", "Survival")] }} run={run} go={vi.fn()} create={vi.fn()} />, root);
    const rename = [...root.querySelectorAll<HTMLButtonElement>(".profile-menu-list button")].find((button) => button.textContent === "Yeniden adlandır")!;
    rename.click();
    await vi.waitFor(() => expect(root.querySelector("dialog input")).not.toBeNull());
    for (const [name, refusal] of [
      ["   ", "Profil adı 1–40 karakter olmalı."],
      ["a\tb", "Metin alanı geçersiz."],
    ]) {
      const field = root.querySelector<HTMLInputElement>("dialog input")!;
      field.value = name;
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await vi.waitFor(() => expect(root.querySelector("dialog [role=alert]")).toBeNull());
      root.querySelector("dialog form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
      await vi.waitFor(() => expect(root.querySelector("dialog [role=alert]")!.textContent).toBe(refusal));
    }
    expect(run).not.toHaveBeenCalled();
  });
});

describe("the profile wizard's pictures", () => {
  // The web view labels its own file field in its own language: the page hides it and offers a
  // button of its own, in the player's language, that hands the click on to it.
  it("are chosen through the page's own buttons, the web view's fields hidden", async () => {
    nativeAnswers({ list_installed_versions: () => [true, []] });
    const state: AppState = { ...FIRST_START_STATE, versions: [{ id: "1.21.4", url: "", sha1: "", type: "release" }] };
    render(<ProfileWizard s={state} run={vi.fn()} onClose={vi.fn()} />, root);
    root.querySelector<HTMLButtonElement>(".wizard-option")!.click();
    await vi.waitFor(() => expect(root.querySelector('input[name="profile-name"]')).not.toBeNull());
    const name = root.querySelector<HTMLInputElement>('input[name="profile-name"]')!;
    name.value = "Orman";
    name.dispatchEvent(new Event("input", { bubbles: true }));
    for (const step of ["2.", "3."]) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      root.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
      await vi.waitFor(() => expect(root.querySelector(".wizard-steps .active")!.textContent).toMatch(new RegExp(`^${step}`)));
    }
    const fields = [...root.querySelectorAll<HTMLElement>(".wizard-image")];
    expect(fields.map((field) => field.getAttribute("aria-label"))).toEqual(["Profil simgesi (isteğe bağlı)", "Arka plan (isteğe bağlı)"]);
    const picked: (string | undefined)[] = [];
    for (const field of fields) {
      const input = field.querySelector<HTMLInputElement>("input[type=file]")!;
      expect(input.hidden).toBe(true);
      input.addEventListener("click", (event) => {
        event.preventDefault();
        picked.push(input.dataset.image);
      });
      const button = field.querySelector<HTMLButtonElement>(".wizard-image-choose")!;
      expect(button.textContent).toBe("Görsel seç");
      button.click();
    }
    expect(picked).toEqual(["icon", "background"]);
  });
});
