import { describe, expect, it } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { setCurrentLanguage, loadLanguage } from "../texts/translate";
import type { JobEnd } from "../shell/shell_rules";
import { EMPTY_LOG, LOG_LIMIT, logActivity, type ActivityLog, type LogInput } from "./activity_log";
import { belongsInLogOnly } from "./notices";
import { percentText } from "../controls/formatPercent";
import { installStatusText } from "./StatusStrip";

// What the log shows after the inputs, one [text, latest, outcome] per line.
const shown = (inputs: LogInput[], from: ActivityLog = EMPTY_LOG) => {
  const log = inputs.reduce(logActivity, from);
  return log.lines.map((line) => [line.text, line.latest, line.outcome]);
};
const status = (text: string, at = 1): LogInput => ({ kind: "status", text, at });
const state = (busy: boolean): LogInput => ({ kind: "state", busy });
const ended = (outcome: JobEnd["outcome"] = "done", text = "Hazır"): LogInput => ({ kind: "ended", end: { outcome, text }, at: 9 });

describe("the activity log", () => {
  it("keeps one line per job, its steps folded in, with how it ended", () => {
    const cases: [string, LogInput[], unknown[]][] = [
      [
        "a launch with its progress steps, the reply's state coming first",
        [
          state(true),
          status("Oyun hazırlanıyor… İlk indirme biraz zaman alabilir."),
          state(true),
          status("Oyun kaynakları: 25 / 300"),
          status("Oyun kaynakları: 300 / 300"),
          state(true),
          status("Oyun kapandı. Yeniden oynamaya hazır."),
          ended(),
          state(false),
        ],
        [["Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.", "Oyun kapandı. Yeniden oynamaya hazır.", "done"]],
      ],
      [
        "a job started and failed within one batch: its failure, said as a status before its end, is said once",
        [status("Ayar yedeği geri yükleniyor…"), status("Bu profil için ayar yedeği yok."), ended("failed", "Bu profil için ayar yedeği yok."), state(false)],
        [["Ayar yedeği geri yükleniyor…", "Bu profil için ayar yedeği yok.", "failed"]],
      ],
      [
        "a job done within one batch, with no busy state between its texts",
        [status("Sürüm listesi yenileniyor…"), status("Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu."), ended(), state(false)],
        [["Sürüm listesi yenileniyor…", "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu.", "done"]],
      ],
      [
        "a notice of the page while a job runs",
        [status("Sürüm indiriliyor…"), state(true), { kind: "note", text: "Adres kopyalandı", at: 2, outcome: null }, status("Kütüphaneler: 2 / 3"), state(true), ended()],
        [
          ["Sürüm indiriliyor…", "Kütüphaneler: 2 / 3", "done"],
          ["Adres kopyalandı", "Adres kopyalandı", null],
        ],
      ],
      [
        "a cancelled job",
        [status("Sürüm indiriliyor…"), state(true), status("Kütüphaneler: 1 / 3"), status("Kurulum: İşlem iptal edildi."), ended("cancelled", "Kurulum: İşlem iptal edildi.")],
        [["Sürüm indiriliyor…", "Kurulum: İşlem iptal edildi.", "cancelled"]],
      ],
      [
        "texts of commands that start no job stay lines of their own",
        [status("Profil yeniden adlandırıldı."), state(false), status("Ayarlar kaydedildi."), state(false)],
        [
          ["Profil yeniden adlandırıldı.", "Profil yeniden adlandırıldı.", null],
          ["Ayarlar kaydedildi.", "Ayarlar kaydedildi.", null],
        ],
      ],
      [
        "an idle state closes no line: a launch stopped for want of Java ends as such, never as done",
        [
          status("Oyun hazırlanıyor… İlk indirme biraz zaman alabilir."),
          state(true),
          state(false),
          status("Seçilen Java çalıştırılamıyor. Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz."),
          ended("needs_java", "Seçilen Java çalıştırılamıyor."),
          state(false),
        ],
        [["Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.", "Seçilen Java çalıştırılamıyor.", "needs_java"]],
      ],
      [
        "a failure with no job line, and the page's own texts",
        [status("Java bulunamadı."), ended("failed", "Java bulunamadı."), { kind: "note", text: "Bu yerel hesap zaten var.", at: 3, outcome: "failed" }, { kind: "note", text: "Adres kopyalandı", at: 4, outcome: null }],
        [
          ["Java bulunamadı.", "Java bulunamadı.", "failed"],
          ["Bu yerel hesap zaten var.", "Bu yerel hesap zaten var.", "failed"],
          ["Adres kopyalandı", "Adres kopyalandı", null],
        ],
      ],
    ];
    for (const [name, inputs, lines] of cases) expect([name, shown(inputs)]).toEqual([name, lines]);
  });

  it("keeps the time a line began and the last 60 lines", () => {
    const log = [status("Sürüm indiriliyor…", 1000), state(true), status("Kütüphaneler: 1 / 3", 2000), ended()].reduce(logActivity, EMPTY_LOG);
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
