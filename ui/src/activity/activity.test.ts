import { describe, expect, it } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { setCurrentLanguage, loadLanguage } from "../texts/translate";
import type { JobEnd } from "../shell/shell_rules";
import { EMPTY_LOG, LOG_LIMIT, logActivity, type ActivityLog, type LogInput, type Outcome } from "./activity_log";
import { belongsInLogOnly } from "./notices";
import { percentText } from "../controls/formatPercent";
import { installStatusText } from "./StatusStrip";

// What the log shows after the inputs, one [text, latest, outcome] per line.
const shown = (inputs: LogInput[], from: ActivityLog = EMPTY_LOG) => {
  const log = inputs.reduce(logActivity, from);
  return log.lines.map((line) => [line.text, line.latest, line.outcome]);
};
// A text of job `job` (null: of no job), and the end of a job.
const status = (text: string, job: number | null = 1, at = 1): LogInput => ({ kind: "status", text, job, at });
const ended = (job: number | null, outcome: JobEnd["outcome"] = "done", text = "Hazır"): LogInput => ({ kind: "ended", end: { outcome, text }, job, at: 9 });
const note = (text: string, outcome: Outcome | null = null): LogInput => ({ kind: "note", text, at: 2, outcome });

const PREPARING = "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.";

describe("the activity log", () => {
  it("keeps one line per job number, its texts folded in, closed by its own end", () => {
    const cases: [string, LogInput[], unknown[]][] = [
      [
        "a launch with its progress steps",
        [status(PREPARING), status("Oyun kaynakları: 25 / 300"), status("Oyun kaynakları: 300 / 300"), status("Oyun kapandı. Yeniden oynamaya hazır."), ended(1)],
        [[PREPARING, "Oyun kapandı. Yeniden oynamaya hazır.", "done"]],
      ],
      [
        "a job still running",
        [status("Sürüm indiriliyor…", 4), status("Kütüphaneler: 2 / 3", 4)],
        [["Sürüm indiriliyor…", "Kütüphaneler: 2 / 3", "running"]],
      ],
      [
        "a failure said as a text before its end is said once",
        [status("Ayar yedeği geri yükleniyor…", 2), status("Bu profil için ayar yedeği yok.", 2), ended(2, "failed", "Bu profil için ayar yedeği yok.")],
        [["Ayar yedeği geri yükleniyor…", "Bu profil için ayar yedeği yok.", "failed"]],
      ],
      [
        "a cancelled job, and one stopped for want of Java, keep why they ended",
        [status("Sürüm indiriliyor…", 3), status("Kütüphaneler: 1 / 3", 3), ended(3, "cancelled", "Kurulum: İşlem iptal edildi."), status(PREPARING, 4), ended(4, "needs_java", "Seçilen Java çalıştırılamıyor.")],
        [
          ["Sürüm indiriliyor…", "Kurulum: İşlem iptal edildi.", "cancelled"],
          [PREPARING, "Seçilen Java çalıştırılamıyor.", "needs_java"],
        ],
      ],
      [
        "a sign-in handed over while the game runs ends its own line; the launch's stays running",
        [status(PREPARING, 5), status("Minecraft çalışıyor", 5), status("Microsoft hesabı eklendi.", 6), ended(6, "done", "Microsoft hesabı eklendi."), status("Minecraft açıldı. İyi oyunlar!", 5)],
        [
          [PREPARING, "Minecraft açıldı. İyi oyunlar!", "running"],
          ["Microsoft hesabı eklendi.", "Microsoft hesabı eklendi.", "done"],
        ],
      ],
      [
        "the launch ending after an overlapping job closes the launch's line, not the newer one",
        [status(PREPARING, 5), status("Hesap ekleniyor", 6), ended(5, "failed", "Oyun çöktü"), ended(6)],
        [
          [PREPARING, "Oyun çöktü", "failed"],
          ["Hesap ekleniyor", "Hesap ekleniyor", "done"],
        ],
      ],
      [
        "texts of no job, and a notice of the page while a job runs, are lines of their own",
        [status("Sürüm indiriliyor…", 7), status("Ayarlar kaydedildi.", null), note("Adres kopyalandı"), status("Kütüphaneler: 2 / 3", 7), ended(7)],
        [
          ["Sürüm indiriliyor…", "Kütüphaneler: 2 / 3", "done"],
          ["Ayarlar kaydedildi.", "Ayarlar kaydedildi.", null],
          ["Adres kopyalandı", "Adres kopyalandı", null],
        ],
      ],
      [
        "a job whose texts the page did not see is a line at its end, done or not",
        [ended(8, "done", "Sürüm listesi ve profil klasörleri hazır."), ended(9, "failed", "Java bulunamadı."), note("Bu yerel hesap zaten var.", "failed")],
        [
          ["Sürüm listesi ve profil klasörleri hazır.", "Sürüm listesi ve profil klasörleri hazır.", "done"],
          ["Java bulunamadı.", "Java bulunamadı.", "failed"],
          ["Bu yerel hesap zaten var.", "Bu yerel hesap zaten var.", "failed"],
        ],
      ],
      [
        "a text of a job that already ended does not reopen or change its line",
        [status("Sürüm listesi yenileniyor…", 10), ended(10), status("Hazır başlangıç", 10)],
        [
          ["Sürüm listesi yenileniyor…", "Sürüm listesi yenileniyor…", "done"],
          ["Hazır başlangıç", "Hazır başlangıç", null],
        ],
      ],
    ];
    for (const [name, inputs, lines] of cases) expect([name, shown(inputs)]).toEqual([name, lines]);
  });

  it("keeps the time a line began and the last 60 lines", () => {
    const log = [status("Sürüm indiriliyor…", 1, 1000), status("Kütüphaneler: 1 / 3", 1, 2000), ended(1)].reduce(logActivity, EMPTY_LOG);
    expect(log.lines.map((line) => line.at)).toEqual([1000]);
    let many = EMPTY_LOG;
    for (let index = 1; index <= LOG_LIMIT + 1; index += 1) many = logActivity(many, { kind: "note", text: `durum ${index}`, at: index, outcome: null });
    expect(many.lines.map((line) => line.text)).toEqual(Array.from({ length: LOG_LIMIT }, (_, index) => `durum ${index + 2}`));
  });
});

describe("the toast", () => {
  it("leaves long texts and texts with a path or address to the activity log", () => {
    expect(belongsInLogOnly("a".repeat(110))).toBe(false);
    expect(belongsInLogOnly("a".repeat(111))).toBe(true);
    expect(belongsInLogOnly("Klasör açılamadı: C:/Oyunlar")).toBe(true);
    expect(belongsInLogOnly("Klasör açılamadı: D:\\Oyunlar")).toBe(true);
    expect(belongsInLogOnly("Bak: https://example.org")).toBe(true);
    expect(belongsInLogOnly("Saat 12:30 / bitti")).toBe(false);
  });
});

const idle: AppState = { ...FIRST_START_STATE, busy: true };

describe("the install status", () => {
  it("names the game, what the core waits for and the progress", () => {
    expect(installStatusText({ ...idle, status: "Microsoft giriş sayfası açılıyor…" }, null)).toBe("Minecraft  · Giriş bekleniyor");
    const quick = { id: "q", name: "Minecraft 1.21.4", kind: "Quick" as const, version: "1.21.4", loader: "Fabric" as const, appearance: { description: "" } };
    expect(installStatusText({ ...idle, quick_profile: quick, status: "Kütüphaneler: 1 / 3" }, 33.3)).toBe("Fabric 1.21.4 · Hazırlanıyor / kuruluyor %33");
  });

  it("never reads 100 % while the job runs", () => {
    // A download a fraction short of its end, and a step that counted all its files with the job
    // still going on.
    const cases: [number, string][] = [
      [0, "%0"],
      [66.7, "%66"],
      [99.6, "%99"],
      [100, "%99"],
    ];
    for (const [progress, shown] of cases) {
      expect([progress, installStatusText({ ...idle, status: "Varlıklar" }, progress).split(" ").at(-1)]).toEqual([progress, shown]);
    }
  });

  it("writes the percentage in each language's own way", async () => {
    const cases: [Parameters<typeof setCurrentLanguage>[0], string][] = [
      ["tr", "%100"],
      ["en", "100%"],
      ["de", "100 %"],
      ["fr", "100 %"],
      ["ru", "100 %"],
      ["hi", "100%"],
    ];
    for (const [language, text] of cases) {
      await loadLanguage(language);
      setCurrentLanguage(language);
      // The locales put a (narrow) no-break space where a space belongs.
      expect([language, percentText(100).replace(/[\u00a0\u202f]/g, " ")]).toEqual([language, text]);
    }
    setCurrentLanguage("tr");
  });
});
