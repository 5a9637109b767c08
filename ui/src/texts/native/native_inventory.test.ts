import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { LANGUAGE_CODES, type TranslatedLanguage } from "../languages";
import { NATIVE_TEMPLATES } from "../native_templates";
import { translateNative } from "../native_texts";
import { fillPlaceholders, loadLanguage, setCurrentLanguage } from "../translate";
import { LEAVES } from "./native_translation_table";
import { NATIVE_SOURCE_TEXTS } from "./source";
import { turkishWordsIn } from "./turkish_words";

// Every text the native side writes, as the player reads it: a fixed text as it is, a template
// with a value in each placeholder that reads as no language. Whatever template takes it, nothing
// of its Turkish may be left in any language: a fixed text taken by a general template keeps the
// Turkish the template's value swallowed ("Seçilen sürüm için Java kurulumu hazırlanıyor…" read
// as "{name} hazırlanıyor…").

const NATIVE_TEXTS = [...new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS])];
const TRANSLATED = LANGUAGE_CODES.filter((code) => code !== "tr") as TranslatedLanguage[];
const VALUES = Object.values(LEAVES);

function filled(text: string): string {
  return fillPlaceholders(text, LEAVES);
}

describe("every native text", () => {
  beforeAll(async () => {
    await Promise.all(LANGUAGE_CODES.map(loadLanguage));
  });
  afterAll(() => setCurrentLanguage("tr"));

  it.each(TRANSLATED)("shows no Turkish word in %s", (language) => {
    setCurrentLanguage(language);
    const left = NATIVE_TEXTS.flatMap((source) => {
      const text = filled(source);
      const shown = translateNative(text);
      const words = turkishWordsIn(shown, language, VALUES);
      return words.length > 0 ? [`${text}\n  → ${shown}\n  Turkish: ${words.join(", ")}`] : [];
    });
    expect(left).toEqual([]);
  });
});
