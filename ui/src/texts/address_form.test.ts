import { describe, expect, it } from "vitest";

import { EVERY_CATALOG } from "./every_catalog";
import type { TranslatedLanguage } from "./languages";

// Each language addresses the player in one form throughout: Russian and Hindi the polite one
// ("вы", "आप"), German, French, Spanish, Italian and Polish the familiar one, Portuguese "você".
// A translation showing the other form mixes the two on the same screens. English has one form;
// where a form shows only in verb endings that other words share (Spanish, Italian and Polish
// imperatives), only the pronouns are checked.
const word = (words: string) => new RegExp(`(?<![\\p{L}\\p{M}])(?:${words})(?![\\p{L}\\p{M}])`, "u");

// Russian tells the forms apart by the verb: the polite imperative ends in "-те" ("Закройте",
// "Удалите", "Добавьте"; "Подключитесь" when reflexive), the familiar one stops before it
// ("Закрой", "Удали", "Добавь", "Подключись"). A word with the familiar ending is taken for a
// familiar imperative unless its shape makes it another word: an infinitive, a plural, an
// adjective's or a pronoun's ending, or one of the nouns and little words below, which end like
// an imperative and are no verbs. A word missing there fails the catalog test below, which
// names it; a polite imperative whose familiar form these rules miss fails the test after it.
const NOT_VERBS = new Set([
  // nouns
  "день", "деревни", "дождь", "жизнь", "записи", "запись", "имени", "ключи", "мини", "модели", "модули",
  "мышь", "модуль", "очередь", "памяти", "панели", "панель", "пароль", "профили", "профиль", "пути", "сети", "тени",
  "фэнтези", "хеши", "цель", "чили",
  // pronouns, conjunctions, prepositions, particles, a past tense
  "ваши", "весь", "внутри", "внутрь", "если", "или", "они", "почти", "при", "среди", "эти", "были",
]);
// Familiar imperatives of verbs in "-тить" keep their "-ть", as infinitives end: "Отметь".
const IMPERATIVE_IN_TSOFT = /(?:тмет|амет|твет|трат)ь$/u;

const russianFamiliarImperative = (given: string): boolean => {
  const whole = given.toLowerCase();
  if (NOT_VERBS.has(whole)) return false;
  const reflexive = whole.length > 4 && /(?:ся|сь)$/u.test(whole);
  const stem = reflexive ? whole.slice(0, -2) : whole;
  if (stem.length < 3) return false;
  if (IMPERATIVE_IN_TSOFT.test(stem)) return true;
  // The past plural of a reflexive verb: "остались", "появились".
  if (reflexive && /[аяиыуоё]ли$/u.test(stem)) return false;
  // Infinitives: "закрыть", "найти", "помочь".
  if (/(?:ть|[йсзд]ти|чь)$/u.test(stem)) return false;
  // Nouns by their suffix or plural ("скорость", "подробности", "пользователь", "словарь",
  // "версии", "блоки"), the instrumental plural ("модами", "другими").
  if (/(?:ост[ьи]|тел[ьи]|[ая]рь|ии|[гкх]и|[аяыие]ми|[жшчщ]ь)$/u.test(stem)) return false;
  // Adjectives and pronouns in "-ой", "-ый", "-ий", "-ей"; of the verbs in "-ой", those of
  // "-крыть" and "-строить": "Закрой", "Открой", "Настрой".
  if (/ой$/u.test(stem)) return /(?:кр|стр)ой$/u.test(stem);
  if (/[ыиеё]й$/u.test(stem)) return false;
  return /(?:[аяую]й|[бвджзлмнпрстфцчшщ]и|[бвдзлмнпрстф]ь)$/u.test(stem);
};

const RUSSIAN_WORD = /[А-Яа-яЁё]+/gu;
const hasRussianFamiliarImperative = (text: string) =>
  [...text.matchAll(RUSSIAN_WORD)].some(([found]) => russianFamiliarImperative(found));

// French "vous" shows in the verb as well: the polite imperative and present end in "-ez"
// ("Choisissez", "Veuillez"), and few other words do.
const FRENCH_VERB_OF_VOUS = /(?<![\p{L}\p{M}])(?!(?:[Cc]hez|[Aa]ssez|[Nn]ez|[Rr]ez)(?![\p{L}\p{M}]))\p{L}+ez(?![\p{L}\p{M}])/u;

type FormTest = RegExp | ((text: string) => boolean);

const OTHER_FORM: Partial<Record<TranslatedLanguage, FormTest[]>> = {
  ru: [
    word("ты|тебя|тебе|тобой|твой|твоя|твоё|твое|твои|твоих|твоего|твоей|твоему|твоим|твоими|твою|твоём|Ты|Тебя|Тебе|Твой|Твоя|Твоё|Твои|ТВОЁ|ТВОЙ"),
    // Second person singular of a verb: "можешь", "хочешь", "остановишь".
    /[\p{L}](?:ешь|ёшь|ишь)(?:ся)?(?![\p{L}])/u,
    hasRussianFamiliarImperative,
  ],
  hi: [word("तुम|तुम्हारा|तुम्हारी|तुम्हारे|तुम्हें|तू|तेरा|तेरी|तेरे|तुझे")],
  // The polite imperative is the verb and "Sie" ("Wählen Sie"), mid-sentence; so are "Ihr…".
  // At a sentence's start "Sie" may be "they".
  de: [/(?<![.!?:]\s|^)(?<![\p{L}])(?:Sie|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)(?![\p{L}])/u],
  fr: [word("[Vv]ous|[Vv]otre|[Vv]os"), FRENCH_VERB_OF_VOUS],
  es: [word("[Uu]sted|[Uu]stedes")],
  it: [/(?<![.!?:]\s|^)(?<![\p{L}])(?:Lei|Suo|Sua|Suoi|Sue)(?![\p{L}])/u],
  pt: [word("[Tt]u|[Tt]eu|[Tt]ua|[Tt]eus|[Tt]uas|te|ti|contigo")],
  pl: [word("Pan|Pani|Panu|Pana|Panią|Państwo|Państwa|Państwu")],
};

const otherFormIn = (language: TranslatedLanguage, text: string) =>
  (OTHER_FORM[language] ?? []).some((test) => (test instanceof RegExp ? test.test(text) : test(text)));

// The polite imperatives of a Russian text, each with its familiar form, found by the ending: a
// word in "-йте", "-ите" or "-ьте" (or "-тесь"). One after "вы" is the present tense ("вы
// хотите") and one after a preposition a noun ("на сайте"): neither is an imperative.
const POLITE_IMPERATIVE = /(?<![А-Яа-яЁё])([А-Яа-яЁё]+[йиь])те(сь)?(?![А-Яа-яЁё])/gu;
const NOT_BEFORE_IMPERATIVE = /(?:^|[^А-Яа-яЁё])(?:вы|Вы|на|в|во|о|об|при|по)\s+$/u;

const familiarOf = (stem: string, reflexive: boolean) => (!reflexive ? stem : stem + (stem.endsWith("и") ? "сь" : "ся"));

const politeImperatives = (text: string) =>
  [...text.matchAll(POLITE_IMPERATIVE)]
    .filter((found) => !NOT_BEFORE_IMPERATIVE.test(text.slice(0, found.index)))
    .map((found) => ({
      at: found.index,
      polite: found[0],
      familiar: familiarOf(found[1], found[2] !== undefined),
    }));

describe("the form of address", () => {
  it("is told apart in sample sentences", () => {
    const cases: [TranslatedLanguage, string, boolean][] = [
      ["ru", "Выберите версию.", false],
      ["ru", "Выбери версию.", true],
      ["ru", "Как ты хочешь играть?", true],
      ["ru", "Пока вы их не остановите.", false],
      ["ru", "Пока вы их не остановишь.", true],
      ["ru", "Мышь и клавиатура", false],
      // The familiar imperatives that a list of words once let through, and their neighbours
      // that are no verbs.
      ["ru", "Закройте игру и повторите.", false],
      ...["Закрой игру.", "Удали профиль.", "Скачай файл.", "Обнови список.", "Повтори попытку.", "Найди мод.",
          "Скопируй ссылку.", "Разблокируй связку ключей.", "Отметь моды.", "Подключись к серверу.",
          "Приготовься к испытанию.", "Возвращайся в игру.", "Настрой профиль."].map(
        (text): [TranslatedLanguage, string, boolean] => ["ru", text, true],
      ),
      ["ru", "Моды остались на месте; другой профиль и новые версии с модулями.", false],
      ["ru", "Открыть папку, найти мод, закрыть окно.", false],
      ["ru", "Скорость загрузки и последний запуск.", false],
      ["hi", "आप अपना खाता जोड़ें।", false],
      ["hi", "तुम्हारा खाता", true],
      ["de", "Wähle eine Version.", false],
      ["de", "Sie werden direkt heruntergeladen.", false],
      ["de", "Wählen Sie eine Version.", true],
      ["de", "Bitte melde dich an.", false],
      ["de", "Bitte melden Sie sich an.", true],
      ["de", "Dein Konto ist bereit.", false],
      ["de", "Öffne Ihr Profil.", true],
      ["fr", "Tu peux créer un plan.", false],
      ["fr", "Vous pouvez créer un plan.", true],
      ["fr", "Choisis une version.", false],
      ["fr", "Choisissez une version.", true],
      ["fr", "Veuillez patienter.", true],
      ["fr", "Connecte-toi à ton compte.", false],
      ["fr", "Connectez-vous.", true],
      ["fr", "Les mods sont chez toi, assez vite.", false],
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

  it("is told apart in every Russian imperative of the catalog, turned familiar", () => {
    const found = Object.values(EVERY_CATALOG.ru).flatMap((text) => politeImperatives(text).map((imperative) => ({ text, ...imperative })));
    // The catalog's imperatives are many: a pattern that found none would check nothing.
    expect(found.length).toBeGreaterThan(50);
    const missed = found
      .filter(({ text, at, polite, familiar }) => !otherFormIn("ru", text.slice(0, at) + familiar + text.slice(at + polite.length)))
      .map(({ polite, familiar }) => `${polite} → ${familiar}`);
    expect(missed).toEqual([]);
  });
});
