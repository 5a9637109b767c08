import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { EVERY_CATALOG } from "../every_catalog";
import { LANGUAGE_CODES, type TranslatedLanguage } from "../languages";
import { NATIVE_TEMPLATES } from "../native_templates";
import { translateNative } from "../native_texts";
import { placeholderNames } from "../table_check";
import { fillPlaceholders, loadLanguage, setCurrentLanguage } from "../translate";
import { LEAVES } from "./native_translation_table";
import { NATIVE_SOURCE_TEXTS } from "./source";
import { turkishWordsIn } from "./turkish_words";

// Every text the native side writes, as the player reads it: a fixed text as it is, a template
// with a value in each placeholder that reads as no language, a sentence before a cause.
// Whatever template takes it, nothing of its Turkish may be left in any language: a fixed text
// taken by a general template keeps the Turkish the template's value swallowed ("Seçilen sürüm
// için Java kurulumu hazırlanıyor…" read as "{name} hazırlanıyor…").

const NATIVE_TEXTS = [...new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS])];
const WITH_CAUSE = NATIVE_TEXTS.filter((text) => placeholderNames(text).includes("error"));
// The sentences that end in words of their own: one that ends in a value ("… konum {count}.")
// has no end of its own to tell it from a cause.
const SENTENCES = NATIVE_TEXTS.filter((text) => /\p{L}[^{}]*\.$/u.test(text.split(/\{\w+\}/).pop()!));
const TRANSLATED = LANGUAGE_CODES.filter((code) => code !== "tr") as TranslatedLanguage[];
const VALUES = Object.values(LEAVES);
// A cause as the native side writes one, itself joined to its own cause.
const CAUSE = "Kaydedilemedi: Erişim izni yok.";
// A sentence's own closing mark, in any of the catalogs' scripts, before the colon that joins it
// to its cause.
const FULL_STOP_BEFORE_COLON = /[.。।]: /u;

function filled(text: string, values: Record<string, string> = {}): string {
  return fillPlaceholders(text, { ...LEAVES, ...values });
}

// A message and its cause as the native side joins them (Error::text()).
function withCause(message: string, cause: string): string {
  return `${message.replace(/(?<!\.)\.$/u, "")}: ${cause}`;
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

  // Where a sentence is joined to its cause with ": ", its own full stop goes: in the native
  // text, in every translation of a template with a cause, and in what the player reads of a
  // sentence before its cause, alone or in the {error} of another, which is read in the language
  // all through.
  it.each(TRANSLATED)("joins a sentence to its cause without its full stop in %s", (language) => {
    setCurrentLanguage(language);
    const catalog = EVERY_CATALOG[language];
    const templates = WITH_CAUSE.flatMap((source) => [source, catalog[source]]).filter((text) =>
      FULL_STOP_BEFORE_COLON.test(text),
    );
    expect(templates).toEqual([]);
    const joined = [
      ...SENTENCES.map((sentence) => withCause(filled(sentence), CAUSE)),
      ...WITH_CAUSE.map((outer, index) =>
        filled(outer, { error: withCause(filled(SENTENCES[index % SENTENCES.length]), CAUSE) }),
      ),
    ];
    const wrong = joined.flatMap((text) => {
      const shown = translateNative(text);
      const words = turkishWordsIn(shown, language, VALUES);
      if (!FULL_STOP_BEFORE_COLON.test(shown) && words.length === 0) return [];
      return [`${text}\n  → ${shown}\n  Turkish: ${words.join(", ")}`];
    });
    expect(wrong).toEqual([]);
  });
});
