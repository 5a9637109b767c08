import { beforeAll, describe, expect, it } from "vitest";

import { ALL_SOURCE_TEXTS, EVERY_TABLE } from "./every_table";
import { detectLanguage, LANGUAGE_CODES, type LanguageCode } from "./languages";
import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { compileTemplate, matchNativeText, NATIVE_TEMPLATES, translateNative } from "./native_texts";
import { fillPlaceholders } from "./translate";
import { formatLocale, loadLanguage, setCurrentLanguage, translate } from "./translate";
import { placeholderNames, tableProblems } from "./table_check";

// What the native side sends, character for character, in the order its texts are tried.
const NATIVE_TEXTS = [
  "Ayarlar kaydedildi.",
  "Bu yerel hesap zaten var.",
  "Yerel hesap eklendi.",
  "Microsoft hesabı eklendi.",
  "Microsoft giriş sayfası açılıyor…",
  "Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla.",
  "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.",
  "Minecraft hesabı doğrulanıyor…",
  "Giriş iptal edildi.",
  "Oturum hazırlanıyor…",
  "Oturum kaldırılamadı: {error}",
  "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.",
  "Kütüphaneler: {done} / {total}",
  "Oyun kaynakları: {done} / {total}",
  "Modlar: {done} / {total}",
  "Profil ayarları yedeklendi.",
  "Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.",
  "Minecraft başlatılıyor…",
  "Minecraft çalışıyor · işlem {pid}",
  "Minecraft açıldı. İyi oyunlar!",
  "Oyun kapandı. Yeniden oynamaya hazır.",
  "İptal isteniyor; devam eden indirme tamamlanınca duracak.",
  "Java arşivi doğrulandı; kurulum hazırlanıyor…",
  "Java {major} zaten ZenvarLauncher içinde kurulu.",
  "Mod işlemi başlatıldı…",
  "Mod indiriliyor: {name}",
  "CurseForge'dan indiriliyor: {name}",
  "OptiFine istemciye uygulanıyor…",
  "ZClient {version} kuruldu. Oyuna Gir ile hemen başlayabilirsin.",
  "Profil dosyaları indirildi ve doğrulandı.",
  "Profil dosyaları kopyalanıyor…",
  "Profil indiriliyor ve doğrulanıyor…",
  "Profil ve yükleyici hazırlanıyor…",
  "Profil yeniden adlandırıldı.",
  "Profil yükleyicisi güncellendi.",
  "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu.",
  "Sürüm listesi yenileniyor…",
  "Sürüm ortak depoya indiriliyor…",
  "Önce bir hesap ekleyip seçin.",
  "Önce bir hesap ve oyun profili oluşturup seçin.",
  "Önce bir sürüm seçin.",
  "Önce bir Minecraft sürümü seçin.",
  "Bir sürüm seçin.",
  "Bir oyun profili seçin.",
  "Kaydedilemedi: {error}",
  "Klasör açılamadı: {error}",
  "Klasör açıldı: {path}",
  "{name} hazırlanıyor: adım {step} / {total}",
  "{name} kütüphaneleri: {done} / {total}",
  "{name} kütüphaneleri indiriliyor…",
  "{name} kurulum programı indiriliyor…",
  "{name} hazırlanıyor…",
  "{name} indiriliyor…",
];

const USED_PLACEHOLDERS = new Set(
  "name count version total error done major file folder address shown hours minutes free size family h m pid path step line column".split(" "),
);

describe("the translation tables", () => {
  it("translate every source text in every language with the source's placeholders", () => {
    expect(Object.keys(EVERY_TABLE).sort()).toEqual(LANGUAGE_CODES.filter((code) => code !== "tr").sort());
    expect(tableProblems(ALL_SOURCE_TEXTS, EVERY_TABLE)).toEqual([]);
    expect(ALL_SOURCE_TEXTS.length).toBeGreaterThanOrEqual(791);
    for (const source of ALL_SOURCE_TEXTS) {
      for (const name of placeholderNames(source)) expect(USED_PLACEHOLDERS).toContain(name);
    }
  });

  it("name what is wrong with a broken table", () => {
    const sources = ["Kapat", "Merhaba {name}", "Kapat", "Tamam"];
    const problems = tableProblems(sources, { en: ["Close", "Hello {nmae}", "Close"], de: ["", "Hallo {name}", "x", "OK"] });
    expect(problems).toEqual([
      'source 2 repeats source 0: "Kapat"',
      "en has 3 entries for 4 source texts",
      'en 1 has the placeholders {nmae} instead of {name}: "Hello {nmae}"',
      'en 3 is missing: "Tamam"',
      'de 0 is missing: "Kapat"',
    ]);
  });
});

describe("the native templates", () => {
  it("are the native side's texts, in their matching order", () => {
    expect(NATIVE_TEMPLATES).toEqual(NATIVE_TEXTS);
  });

  it("each take their own texts, a fixed text before a general one", () => {
    NATIVE_TEMPLATES.forEach((template, index) => {
      const sample = fillPlaceholders(template, { name: "Fabric", error: "Erişim reddedildi", pid: 4242, done: 12, total: 340, major: 21, version: "26.3", path: "/home/a b", step: 3 });
      expect(matchNativeText(sample)?.source, `row ${index + 1}: ${sample}`).toBe(template);
    });
    expect(matchNativeText("Oturum hazırlanıyor…")?.source).toBe("Oturum hazırlanıyor…");
    expect(matchNativeText("Sürüm ortak depoya indiriliyor…")?.source).toBe("Sürüm ortak depoya indiriliyor…");
    expect(matchNativeText("Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.")?.source).toBe(
      "Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.",
    );
  });

  it("match whole texts only, line breaks included, with nothing of the text taken as a pattern", () => {
    expect(matchNativeText("Kütüphaneler: 12 / 340 ")).toBeNull();
    expect(matchNativeText("xKütüphaneler: 1 / 2")).toBeNull();
    expect(matchNativeText("Klasör açılamadı: birinci satır\nikinci satır")?.values).toEqual({ error: "birinci satır\nikinci satır" });
    expect(compileTemplate("a.b (c)? {x}").pattern.test("a.b (c)? 1")).toBe(true);
    expect(compileTemplate("a.b (c)? {x}").pattern.test("aXb (c)? 1")).toBe(false);
    expect(compileTemplate("{x}/{y}").names).toEqual(["x", "y"]);
  });
});

describe("translate", () => {
  beforeAll(async () => {
    await Promise.all(LANGUAGE_CODES.map(loadLanguage));
  });

  it("fills the placeholders it is given and leaves the others as written", () => {
    setCurrentLanguage("tr");
    expect(translate("Tekrar hoş geldin, {name}.")).toBe("Tekrar hoş geldin, {name}.");
    expect(translate("Tekrar hoş geldin, {name}.", { name: "Alex" })).toBe("Tekrar hoş geldin, Alex.");
    expect(translate("Tekrar hoş geldin, {name}.", { other: 1 })).toBe("Tekrar hoş geldin, {name}.");
    expect(translate("{count} sonuç", { count: 0 })).toBe("0 sonuç");
    expect(translate("Tabloda olmayan metin")).toBe("Tabloda olmayan metin");
    setCurrentLanguage("en");
    expect(translate("Tekrar hoş geldin, {name}.", { name: "Alex" })).toBe("Welcome back, Alex.");
    expect(translate("Tabloda olmayan metin")).toBe("Tabloda olmayan metin");
  });

  it("shows native texts in the current language", () => {
    setCurrentLanguage("en");
    expect(translateNative("Kütüphaneler: 12 / 340")).toBe("Libraries: 12 / 340");
    expect(translateNative("Kütüphaneler: 12 / 340 ")).toBe("Kütüphaneler: 12 / 340 ");
    expect(translateNative("Oturum hazırlanıyor…")).toBe("Preparing session…");
    expect(translateNative("Klasör açılamadı: Erişim reddedildi")).toBe("Could not open the folder: Erişim reddedildi");
    expect(translateNative("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.")).toBe(
      EVERY_TABLE.en[ALL_SOURCE_TEXTS.indexOf("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.")],
    );
    expect(translateNative("Command get_statee not allowed by ACL")).toBe("Command get_statee not allowed by ACL");
    // A template of the native table, tried after the 53.
    expect(translateNative("list_versions komutu bu derlemede henüz kullanılamıyor.")).toBe(
      "The list_versions command is not available in this build yet.",
    );
    expect(translateNative("")).toBe("");
    expect(translateNative(null)).toBe("");
    setCurrentLanguage("de");
    const german = EVERY_TABLE.de[ALL_SOURCE_TEXTS.indexOf("Minecraft çalışıyor · işlem {pid}")];
    expect(translateNative("Minecraft çalışıyor · işlem 4242")).toBe(german.replace("{pid}", "4242"));
    setCurrentLanguage("tr");
    expect(translateNative("Kütüphaneler: 12 / 340")).toBe("Kütüphaneler: 12 / 340");
  });

  it("show every text of the native table in every language, its templates with the parts they took", () => {
    const values = { name: "Fabric", error: "Erişim reddedildi", count: 3, version: "1.21.4", path: "/home/oyuncu" };
    const firstNative = ALL_SOURCE_TEXTS.length - NATIVE_SOURCE_TEXTS.length;
    for (const [language, table] of Object.entries(EVERY_TABLE)) {
      setCurrentLanguage(language as LanguageCode);
      NATIVE_SOURCE_TEXTS.forEach((source, index) => {
        const sent = fillPlaceholders(source, values);
        expect(translateNative(sent), `${language}: ${sent}`).toBe(fillPlaceholders(table[firstNative + index], values));
      });
    }
    setCurrentLanguage("tr");
  });

  it("formats numbers for Hindi with the Indian locale", () => {
    setCurrentLanguage("hi");
    expect(formatLocale()).toBe("hi-IN");
    setCurrentLanguage("pl");
    expect(formatLocale()).toBe("pl");
    setCurrentLanguage("tr");
  });
});

describe("detectLanguage", () => {
  it("takes the first preferred language the interface speaks, else English", () => {
    expect(detectLanguage(["pt-BR", "en-US"])).toBe("pt");
    expect(detectLanguage(["zh-CN"])).toBe("en");
    expect(detectLanguage(["tr-TR"])).toBe("tr");
    expect(detectLanguage(["ja", "DE-at", "fr"])).toBe("de");
    expect(detectLanguage([])).toBe("en");
  });
});
