import { describe, expect, it } from "vitest";

import { EVERY_CATALOG } from "./every_catalog";
import type { TranslatedLanguage } from "./languages";

// Each language addresses the player in one form throughout: Russian and Hindi the polite one
// ("вы", "आप"), German, French, Spanish, Italian and Polish the familiar one, Portuguese "você".
// The words below belong only to the other form, so a translation holding one of them mixes the
// two on the same screens. English has one form; where a form shows only in verb endings that
// other words share (Spanish, Italian and Polish imperatives), only the pronouns are checked.
const word = (words: string) => new RegExp(`(?<![\\p{L}\\p{M}])(?:${words})(?![\\p{L}\\p{M}])`, "u");

const OTHER_FORM: Partial<Record<TranslatedLanguage, RegExp[]>> = {
  ru: [
    word("ты|тебя|тебе|тобой|твой|твоя|твоё|твое|твои|твоих|твоего|твоей|твоему|твоим|твоими|твою|твоём|Ты|Тебя|Тебе|Твой|Твоя|Твоё|Твои|ТВОЁ|ТВОЙ"),
    // Second person singular of a verb: "можешь", "хочешь", "остановишь".
    /[\p{L}](?:ешь|ёшь|ишь)(?:ся)?(?![\p{L}])/u,
    // The singular imperatives these texts would use; the plural ends in "-те".
    word(
      "[Вв]ыбери|[Нн]ажми|[Оо]ткрой|[Уу]станови|[Уу]станавливай|[Сс]оздай|[Дд]обавь|[Пп]роверь|[Пп]опробуй|[Пп]одожди|[Вв]веди|[Вв]ойди|[Вв]ставь|[Ии]спользуй|[Нн]апиши|[Оо]тправь|[Пп]ривяжи|[Пп]одключи|[Пп]одключайся|[Пп]ереключайся|[Вв]ключи|[Вв]ключай|[Зз]аверши|[Нн]ачни|[Уу]кажи|[Уу]правляй|[Пп]родолжай|[Вв]озвращайся|[Сс]мотри|[Нн]астрой|[Оо]тметь|[Зз]агляни|[Пп]олучай|[Нн]аходи|[Кк]лади|ВЫБЕРИ",
    ),
  ],
  hi: [word("तुम|तुम्हारा|तुम्हारी|तुम्हारे|तुम्हें|तू|तेरा|तेरी|तेरे|तुझे")],
  // Mid-sentence "Sie" and "Ihr…" are the polite form; at a sentence's start "Sie" may be "they".
  de: [/(?<![.!?:]\s|^)(?<![\p{L}])(?:Sie|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)(?![\p{L}])/u],
  fr: [word("[Vv]ous|[Vv]otre|[Vv]os")],
  es: [word("[Uu]sted|[Uu]stedes")],
  it: [/(?<![.!?:]\s|^)(?<![\p{L}])(?:Lei|Suo|Sua|Suoi|Sue)(?![\p{L}])/u],
  pt: [word("[Tt]u|[Tt]eu|[Tt]ua|[Tt]eus|[Tt]uas|te|ti|contigo")],
  pl: [word("Pan|Pani|Panu|Pana|Panią|Państwo|Państwa|Państwu")],
};

const otherFormIn = (language: TranslatedLanguage, text: string) => (OTHER_FORM[language] ?? []).some((pattern) => pattern.test(text));

describe("the form of address", () => {
  it("is told apart in sample sentences", () => {
    const cases: [TranslatedLanguage, string, boolean][] = [
      ["ru", "Выберите версию.", false],
      ["ru", "Выбери версию.", true],
      ["ru", "Как ты хочешь играть?", true],
      ["ru", "Пока вы их не остановите.", false],
      ["ru", "Пока вы их не остановишь.", true],
      ["ru", "Мышь и клавиатура", false],
      ["hi", "आप अपना खाता जोड़ें।", false],
      ["hi", "तुम्हारा खाता", true],
      ["de", "Wähle eine Version.", false],
      ["de", "Sie werden direkt heruntergeladen.", false],
      ["de", "Wählen Sie eine Version.", true],
      ["fr", "Tu peux créer un plan.", false],
      ["fr", "Vous pouvez créer un plan.", true],
      ["es", "Elige una versión.", false],
      ["es", "Puede usted elegir.", true],
      ["it", "Le notizie sono mostrate nella lingua originale.", false],
      ["it", "Inserisca la Sua chiave.", true],
      ["pt", "Cole sua chave.", false],
      ["pt", "Cola a tua chave.", true],
      ["pl", "Wybierz wersję.", false],
      ["pl", "Proszę Pana o klucz.", true],
    ];
    for (const [language, text, other] of cases) expect([language, text, otherFormIn(language, text)]).toEqual([language, text, other]);
  });

  it("is one per language in every catalog", () => {
    const mixed = Object.entries(EVERY_CATALOG).flatMap(([language, catalog]) =>
      Object.values(catalog)
        .filter((text) => otherFormIn(language as TranslatedLanguage, text))
        .map((text) => `${language}: ${text}`),
    );
    expect(mixed).toEqual([]);
  });
});
