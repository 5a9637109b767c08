import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { env } from "node:process";

import { beforeAll, describe, expect, it } from "vitest";

import { ALL_SOURCE_TEXTS, EVERY_CATALOG } from "./every_catalog";
import { detectLanguage, LANGUAGE_CODES, type LanguageCode } from "./languages";
import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { compileTemplate, matchNativeText, NATIVE_TEMPLATES, templateValues, type CompiledTemplate } from "./native_templates";
import { failureHeadline, translateNative, withoutFullStop } from "./native_texts";
import { catalogLayoutProblems, catalogProblems, formatCatalog, placeholderNames } from "./table_check";
import { fillPlaceholders, formatLocale, loadLanguage, setCurrentLanguage, translate } from "./translate";

const USED_PLACEHOLDERS = new Set(
  "name count version total error done major file folder address shown hours minutes free size family h m pid path step line column".split(" "),
);

describe("the catalogs", () => {
  it("translate every source text in every language with the source's placeholders", () => {
    expect(Object.keys(EVERY_CATALOG).sort()).toEqual(LANGUAGE_CODES.filter((code) => code !== "tr").sort());
    expect(catalogProblems(ALL_SOURCE_TEXTS, EVERY_CATALOG)).toEqual([]);
    expect(ALL_SOURCE_TEXTS.length).toBeGreaterThanOrEqual(791);
    for (const source of ALL_SOURCE_TEXTS) {
      for (const name of placeholderNames(source)) expect(USED_PLACEHOLDERS).toContain(name);
    }
  });

  // On Linux secrets live in the desktop's keyring (the Secret Service) and folders and links
  // open through the desktop's opener: no text sends the player to another system or its tools.
  it("name no other system's keyring, file manager or folder, in any language", () => {
    const systemName = /Windows|Виндовс|विंडोज|विन्डोज़/u;
    const otherTools =
      /credential manager|kimlik bilgis[iı] yöneticisi|kimlik bilgileri yöneticisi|anmeldeinformationsverwaltung|administrador de credenciales|gestionnaire d.identification|gestione credenziali|menedżer poświadczeń|gerenciador de credenciais|диспетчер учётных данных|क्रेडेंशियल मैनेजर|explorer\.exe|dosya gezgini|datei-explorer|explorador de archivos|explorateur de fichiers|esplora file|eksplorator plików|проводник|kayıt defteri|registry|%appdata%|\.exe\b/iu;
    const names = (text: string) => systemName.test(text) || otherTools.test(text);
    const texts = [
      ...ALL_SOURCE_TEXTS.map((text) => ["tr", text]),
      ...Object.entries(EVERY_CATALOG).flatMap(([language, catalog]) => Object.values(catalog).map((text) => [language, text])),
    ];
    expect(texts.filter(([, text]) => names(text))).toEqual([]);
    // The native side's texts that it writes out in every language itself (the browser's sign-in
    // page, the native dialogs, the chat app's status line) too: every string literal of its sources.
    const nativeFolder = env.ZENVARLAUNCHER_NATIVE_SOURCES ?? join(__dirname, "../../../src");
    const sources = (folder: string): string[] =>
      readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
        entry.isDirectory() ? sources(join(folder, entry.name)) : /\.(?:cpp|h)$/.test(entry.name) ? [join(folder, entry.name)] : [],
      );
    const literals = sources(nativeFolder).flatMap((file) => readFileSync(file, "utf8").match(/"(?:[^"\\\n]|\\.)*"/g) ?? []);
    expect(literals.length).toBeGreaterThan(1000);
    expect(literals.filter(names)).toEqual([]);
    // The check itself sees each of the names it is for.
    for (const named of ["Windows klasörü bulunamadı", "Windows-Anmeldeinformationsverwaltung", "Папка Виндовс", "विंडोज फ़ोल्डर", "Gestionnaire d’identification"]) {
      expect(names(named)).toBe(true);
    }
  });

  it("are kept in their layout, one file per language and no other", () => {
    const folder = join(__dirname, "catalogs");
    const files = readdirSync(folder).sort();
    expect(files).toEqual(Object.keys(EVERY_CATALOG).map((language) => `${language}.json`).sort());
    expect(files.flatMap((file) => catalogLayoutProblems(file, readFileSync(join(folder, file), "utf8")))).toEqual([]);
  });

  it("name what is wrong with a broken catalog", () => {
    const sources = ["Kapat", "Merhaba {name}", "Kapat", "Tamam"];
    const problems = catalogProblems(sources, {
      en: { Kapat: "Close", "Merhaba {name}": "Hello {nmae}", Tamam: "OK", Eski: "Old" },
      de: { Kapat: "", "Merhaba {name}": "Hallo {name}" },
    });
    expect(problems).toEqual([
      'a source text appears twice: "Kapat"',
      'en has the placeholders {nmae} instead of {name}: "Hello {nmae}"',
      'en translates a text that is no source text: "Eski"',
      'de does not translate "Kapat"',
      'de does not translate "Tamam"',
    ]);
  });

  it("name a catalog file out of its layout", () => {
    const kept = formatCatalog({ Tamam: "OK", Kapat: "Close" });
    expect(kept).toBe('{\n  "Kapat": "Close",\n  "Tamam": "OK"\n}\n');
    const cases: [string, string][] = [
      [kept, ""],
      ['{\n  "Tamam": "OK",\n  "Kapat": "Close"\n}\n', 'en.json line 2 should read "  \\"Kapat\\": \\"Close\\",", not "  \\"Tamam\\": \\"OK\\",": a catalog holds one entry per line, sorted by key'],
      ['{\n  "Kapat": "Close",\n  "Kapat": "Shut",\n  "Tamam": "OK"\n}\n', 'en.json holds the key "Kapat" twice'],
      ['{ "Kapat": "Close", "Tamam": "OK" }\n', 'en.json line 1 should read "{", not "{ \\"Kapat\\": \\"Close\\", \\"Tamam\\": \\"OK\\" }": a catalog holds one entry per line, sorted by key'],
      [kept.trimEnd(), 'en.json line 5 should read "", not the end of the file: a catalog holds one entry per line, sorted by key'],
      ['{\n  "Kapat": "Close",\n}\n', "en.json is not JSON"],
      ['["Close"]\n', "en.json is not a JSON object"],
    ];
    for (const [text, problem] of cases) {
      const found = catalogLayoutProblems("en.json", text);
      if (problem === "") expect(found, text).toEqual([]);
      else expect(found[0], text).toContain(problem);
    }
  });
});

describe("the native templates", () => {
  // That the native side sends each of them is checked against its sources
  // (./native/native_coverage.test.ts).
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

  it("of the native side's other texts are tried the more specific first, the outer message before its cause", () => {
    const cases: [string, string][] = [
      ["Giriş yanıtında Fabric alanı eksik.", "Giriş yanıtında {name} alanı eksik."],
      ["Fabric alanı eksik.", "{name} alanı eksik."],
      ["Bu Minecraft sürümü için kararlı Quilt loader bulunamadı.", "Bu Minecraft sürümü için kararlı {name} loader bulunamadı."],
      ["Bu Minecraft sürümü için Quilt bulunamadı.", "Bu Minecraft sürümü için {name} bulunamadı."],
      // The outer message and its cause, both templates: the outer one takes the text.
      ["Eski oturum kaldırılamadı: OptiFine sürüm tanımı vanilla ile eşleşmiyor.", "Eski oturum kaldırılamadı: {error}"],
    ];
    for (const [text, template] of cases) {
      expect(NATIVE_SOURCE_TEXTS).toContain(template);
      expect(matchNativeText(text)?.source, text).toBe(template);
    }
  });

  // The native side sets one message into another's sentence: the outer message takes the
  // text, never its cause with a value that swallows the outer message's words.
  it("take a message around its cause, not the cause with the message in a value", () => {
    const cases: [string, string, string][] = [
      [
        "Kütüphaneler: 12 / 340 Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.",
        "{error} Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.",
        "Kütüphaneler: 12 / 340",
      ],
      [
        "ZClient hazırlanamadı: ZClient 1.21.4 kuruldu. Oyuna Gir ile hemen başlayabilirsin.",
        "ZClient hazırlanamadı: {error}",
        "ZClient 1.21.4 kuruldu. Oyuna Gir ile hemen başlayabilirsin.",
      ],
      [
        "Minecraft hata koduyla kapandı: Fabric hazırlanıyor: adım 2 / 3. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin.",
        "Minecraft hata koduyla kapandı: {error}. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin.",
        "Fabric hazırlanıyor: adım 2 / 3",
      ],
    ];
    for (const [text, template, error] of cases) {
      expect(matchNativeText(text), text).toEqual({ source: template, values: { error } });
    }
  });

  it("keep a value's round brackets in pairs where the text allows it", () => {
    const created = compileTemplate("Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}");
    const inner = "Profil oluşturulamadı (E1); yeni klasör temizlenemedi: /a";
    const cases: [CompiledTemplate, string, string[]][] = [
      // The cause ends at the bracket that closes the one the message opened.
      [created, `Profil oluşturulamadı (${inner}); yeni klasör temizlenemedi: /b`, [inner, "/b"]],
      [created, "Profil oluşturulamadı (Sunucu adı çözümlenemedi (x)); yeni klasör temizlenemedi: /b", ["Sunucu adı çözümlenemedi (x)", "/b"]],
      // A last value in pairs decides where the value before it ends.
      [compileTemplate("Sunucu HTTP {error} yanıtı verdi ({address})"), "Sunucu HTTP a yanıtı verdi (b) yanıtı verdi (c)", ["a yanıtı verdi (b)", "c"]],
      // Three values, the first one bracketed round the fixed text after it.
      [
        compileTemplate("Aynı mod iki kez kurulamaz: {file} ile {path} aynı mod kimliğini ({name}) taşıyor."),
        "Aynı mod iki kez kurulamaz: (a ile b).jar ile /p aynı mod kimliğini (d) taşıyor.",
        ["(a ile b).jar", "/p", "d"],
      ],
      // No way keeps them in pairs: the shortest values, as without brackets.
      [created, "Profil oluşturulamadı (a); yeni klasör temizlenemedi: /x(", ["a", "/x("]],
      [created, "Profil oluşturulamadı (a)); yeni klasör temizlenemedi: /x", ["a)", "/x"]],
    ];
    for (const [template, text, values] of cases) expect(templateValues(template, text), text).toEqual(values);
  });

  it("match whole texts only, line breaks included, with nothing of the text taken as a pattern", () => {
    expect(matchNativeText("Kütüphaneler: 12 / 340 ")).toBeNull();
    expect(matchNativeText("xKütüphaneler: 1 / 2")).toBeNull();
    expect(matchNativeText("Klasör açılamadı: birinci satır\nikinci satır")?.values).toEqual({ error: "birinci satır\nikinci satır" });
    expect(templateValues(compileTemplate("a.b (c)? {x}"), "a.b (c)? 1")).toEqual(["1"]);
    expect(templateValues(compileTemplate("a.b (c)? {x}"), "aXb (c)? 1")).toBeNull();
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

  // A failure's line on the page says what failed and its known causes in the player's language;
  // a library's own sentence, which only the Details show, is cut off, also inside a template.
  it("cuts a failure's line before the words the interface does not know", () => {
    const library = "Failed to connect to 127.0.0.1 port 443 after 0 ms: Couldn't connect to server";
    const address = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
    const noList = `Sürüm listesi indirilemedi, önbellek yok: Sunucuya bağlanılamadı (${address}): ${library}`;
    for (const language of ["en", "ru", "fr"] as const) {
      setCurrentLanguage(language);
      const cause = fillPlaceholders(EVERY_CATALOG[language]["Sunucuya bağlanılamadı ({address})"], { address });
      const line = failureHeadline(noList);
      expect(line).toBe(fillPlaceholders(EVERY_CATALOG[language]["Sürüm listesi indirilemedi, önbellek yok: {error}"], { error: cause }));
      expect(line).not.toContain("Failed to connect");
      // The whole text still carries it, for the Details.
      expect(translateNative(noList)).toContain(library);
    }
    // A value the native side set into its sentence stays.
    const exited = "Minecraft hata koduyla kapandı: {error}. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin.";
    expect(failureHeadline(fillPlaceholders(exited, { error: "exit code: 1" }))).toBe(
      fillPlaceholders(EVERY_CATALOG.fr[exited], { error: "exit code: 1" }),
    );
    setCurrentLanguage("en");
    // A name as the last cause stays; a text not known at all gives nothing.
    expect(failureHeadline("Dosya zaten var; harici modun üzerine yazılmaz: b.jar")).toBe(
      `${withoutFullStop(EVERY_CATALOG.en["Dosya zaten var; harici modun üzerine yazılmaz."])}: b.jar`,
    );
    expect(failureHeadline(library)).toBe("");
    expect(failureHeadline("")).toBe("");
  });

  it("shows native texts in the current language", () => {
    setCurrentLanguage("en");
    expect(translateNative("Kütüphaneler: 12 / 340")).toBe("Libraries: 12 / 340");
    expect(translateNative("Kütüphaneler: 12 / 340 ")).toBe("Kütüphaneler: 12 / 340 ");
    // A cause inside a cause, each in the language.
    expect(translateNative("Kaydedilemedi: Profiller kaydedilemedi: Sunucu HTTP 404 Not Found yanıtı verdi (https://a.example/b)")).toBe(
      "Could not save: " +
        fillPlaceholders(EVERY_CATALOG.en["Profiller kaydedilemedi: {error}"], {
          error: fillPlaceholders(EVERY_CATALOG.en["Sunucu HTTP {error} yanıtı verdi ({address})"], { error: "404 Not Found", address: "https://a.example/b" }),
        }),
    );
    expect(translateNative("Oturum hazırlanıyor…")).toBe("Preparing session…");
    expect(translateNative("Klasör açılamadı: Erişim reddedildi")).toBe("Could not open the folder: Erişim reddedildi");
    expect(translateNative("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.")).toBe(
      EVERY_CATALOG.en["Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir."],
    );
    expect(translateNative("Command get_statee not allowed by ACL")).toBe("Command get_statee not allowed by ACL");
    // A template of the native side's other texts.
    expect(translateNative("ZClient köprüsü başlatılamadı: Adres kullanımda")).toBe(
      "The ZClient bridge could not be started: Adres kullanımda",
    );
    expect(translateNative("")).toBe("");
    expect(translateNative(null)).toBe("");
    // A native error inside another's sentence, without its own full stop.
    const planFailed = "Fabric profili oluşturuldu ({name}), ancak mod planı hazırlanamadı: {error}. Hiçbir mod indirilmedi; aynı profil için tekrar plan oluşturabilirsiniz.";
    for (const language of ["en", "hi"] as const) {
      setCurrentLanguage(language);
      const reason = EVERY_CATALOG[language]["Uyumlu mod sürümü bulunamadı."].replace(/[.।]$/u, "");
      expect(translateNative(fillPlaceholders(planFailed, { name: "e13b", error: "Uyumlu mod sürümü bulunamadı" }))).toBe(
        fillPlaceholders(EVERY_CATALOG[language][planFailed], { name: "e13b", error: reason }),
      );
    }
    // A download's failure: the file, our text with the address, and libcurl's own words last,
    // left as they came; an asset's wrapper is translated as well.
    setCurrentLanguage("en");
    expect(
      translateNative(
        "client.jar indirilemedi: Sunucu bağlantıyı reddetti (https://piston-data.mojang.com/v1/client.jar): " +
          "Failed to connect to piston-data.mojang.com port 443 after 0 ms: Couldn't connect to server",
      ),
    ).toBe(
      "client.jar could not be downloaded: The server refused the connection (https://piston-data.mojang.com/v1/client.jar): " +
        "Failed to connect to piston-data.mojang.com port 443 after 0 ms: Couldn't connect to server",
    );
    expect(
      translateNative(
        "Kaynak indirilemedi: 3f2a: sunucu beklenenden büyük bir dosya gönderdi (https://resources.download.minecraft.net/3f/3f2a).",
      ),
    ).toBe(
      "A resource could not be downloaded: 3f2a: the server sent a larger file than expected " +
        "(https://resources.download.minecraft.net/3f/3f2a).",
    );
    // A refused answer names the file and its address before the reason; a damaged or unreadable
    // cached version list names its file (with the system's reason) before the download's failure.
    expect(translateNative("client.jar indirilemedi (https://libraries.minecraft.net/client.jar): Geçersiz devam yanıtı.")).toBe(
      `client.jar could not be downloaded (https://libraries.minecraft.net/client.jar): ${EVERY_CATALOG.en["Geçersiz devam yanıtı."]}`,
    );
    const list = "/home/p/.local/share/ZenvarLauncher/version-manifest.json";
    const unavailable = "Sunucu HTTP 503 Service Unavailable yanıtı verdi (https://piston-meta.mojang.com/mc/game/version_manifest_v2.json)";
    const unavailableEnglish = fillPlaceholders(EVERY_CATALOG.en["Sunucu HTTP {error} yanıtı verdi ({address})"], {
      error: "503 Service Unavailable",
      address: "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json",
    });
    expect(translateNative(`Önbellekteki sürüm listesi (${list}) bozuk ve yenisi indirilemedi: ${unavailable}`)).toBe(
      `The cached version list (${list}) is damaged, and a new one could not be downloaded: ${unavailableEnglish}`,
    );
    expect(translateNative(`Önbellekteki sürüm listesi okunamadı (Erişim izni yok: ${list}) ve yenisi indirilemedi: ${unavailable}`)).toBe(
      `The cached version list could not be read (${fillPlaceholders(EVERY_CATALOG.en["Erişim izni yok: {path}"], { path: list })}), ` +
        `and a new one could not be downloaded: ${unavailableEnglish}`,
    );
    const cutShort = fillPlaceholders(EVERY_CATALOG.en["JSON metni yarıda kesilmiş (satır {line}, sütun {column})"], {
      line: "1",
      column: "0",
    });
    expect(translateNative(`Sürüm kataloğu okunamadı: Önbellekteki sürüm listesi (${list}) bozuk: JSON metni yarıda kesilmiş (satır 1, sütun 0)`)).toBe(
      `The version catalogue could not be read: The cached version list (${list}) is damaged: ${cutShort}`,
    );
    // An answer that is no list names its address, and the reason after it is shown in the language too.
    const address = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
    expect(translateNative(`Yanıt okunamadı (${address}): JSON metni yarıda kesilmiş (satır 1, sütun 0)`)).toBe(
      `The answer could not be read (${address}): ${cutShort}`,
    );
    setCurrentLanguage("de");
    const german = EVERY_CATALOG.de["Minecraft çalışıyor · işlem {pid}"];
    expect(translateNative("Minecraft çalışıyor · işlem 4242")).toBe(german.replace("{pid}", "4242"));
    setCurrentLanguage("tr");
    expect(translateNative("Kütüphaneler: 12 / 340")).toBe("Kütüphaneler: 12 / 340");
  });

  // The desktop keyring's states reach the player in the player's language; the keyring's own
  // English wording stays only as the last cause. Each sentence before a cause drops its full
  // stop, in the native text and in the translation.
  it("show the keyring's states in every language, the keyring's own wording only as the last cause", () => {
    const joined = (...parts: string[]) =>
      parts.map((part, index) => (index < parts.length - 1 ? part.replace(/[.।]$/u, "") : part)).join(": ");
    const notStarted = "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı.";
    const unavailable =
      "Masaüstünün anahtarlığı (Secret Service) kullanılamıyor. Oturumlar ve anahtarlar yalnızca orada saklanır; anahtarlığı çalışan bir masaüstü oturumunda yeniden deneyin.";
    const locked = "Masaüstünün anahtarlığı kilitli. Masaüstüne giriş yaparak ya da anahtarlık aracından kilidini açın, sonra yeniden deneyin.";
    const unreadable = "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor.";
    const noBus = "Oturum veri yolu (D-Bus) bulunamadı.";
    const noService = "Oturum veri yolunda anahtarlık hizmeti (Secret Service) yok";
    const library = "The name org.freedesktop.secrets was not provided by any .service files";
    for (const [language, catalog] of Object.entries(EVERY_CATALOG)) {
      setCurrentLanguage(language as LanguageCode);
      expect(translateNative(joined(notStarted, unavailable, noService, library))).toBe(
        joined(catalog[notStarted], catalog[unavailable], catalog[noService], library),
      );
      expect(translateNative(joined(notStarted, unavailable, library))).toBe(
        joined(catalog[notStarted], catalog[unavailable], library),
      );
      expect(translateNative(joined(unavailable, noBus))).toBe(joined(catalog[unavailable], catalog[noBus]));
      expect(translateNative(joined(unreadable, locked))).toBe(joined(catalog[unreadable], catalog[locked]));
    }
  });

  it("show every native text in every language, its templates with the parts they took", () => {
    const values = { name: "Fabric", error: "Erişim reddedildi", count: 3, version: "1.21.4", path: "/home/oyuncu" };
    for (const [language, catalog] of Object.entries(EVERY_CATALOG)) {
      setCurrentLanguage(language as LanguageCode);
      for (const source of NATIVE_SOURCE_TEXTS) {
        const sent = fillPlaceholders(source, values);
        expect(translateNative(sent), `${language}: ${sent}`).toBe(fillPlaceholders(catalog[source], values));
      }
    }
    setCurrentLanguage("tr");
  });

  // As the native side drops it before a cause: the full stop of each script, never an
  // ending that closes no sentence.
  it("drops a sentence's own full stop, and only that", () => {
    const cases: [string, string][] = [
      ["Kurulum geri alındı.", "Kurulum geri alındı"],
      ["ब्राउज़र खोला नहीं जा सका।", "ब्राउज़र खोला नहीं जा सका"],
      ["ブラウザーを開けません。", "ブラウザーを開けません"],
      [".", ""],
      ["Maven koordinatı geçersiz: a:b:..", "Maven koordinatı geçersiz: a:b:.."],
      ["Bekleniyor...", "Bekleniyor..."],
      ["Minecraft başlatılıyor…", "Minecraft başlatılıyor…"],
      ["Olmadı!", "Olmadı!"],
    ];
    expect(cases.map(([text]) => withoutFullStop(text))).toEqual(cases.map(([, stripped]) => stripped));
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
