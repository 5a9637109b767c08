import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { EVERY_CATALOG } from "./every_catalog";
import { LANGUAGE_CODES, type TranslatedLanguage } from "./languages";
import { LEAVES } from "./native/native_translation_table";
import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { NATIVE_TEMPLATES } from "./native_templates";
import { translateNative } from "./native_texts";
import { placeholderNames } from "./table_check";
import { fillPlaceholders, loadLanguage, setCurrentLanguage } from "./translate";

// The native side sets its texts into each other's sentences: a cause into a message, a reason
// into advice, one error's text into another's. Every native template is tried here with every
// other one in each of its placeholders, in every language, and nothing of a Turkish source text
// may be left in what the player reads.

const NATIVE_TEXTS = [...new Set([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS])];
const TEMPLATES = NATIVE_TEXTS.filter((text) => placeholderNames(text).length > 0);
// The templates whose placeholder holds a native text of its own: the native side sets its
// messages (a cause, a reason) only into an {error}.
const OUTER = TEMPLATES.filter((text) => placeholderNames(text).includes("error"));
// The templates that begin with a value, which could take a message and its cause ("message:
// cause") as a single text, the message in that value; those whose value is followed by ": " are
// read either way by design.
const OPEN_FRONT = TEMPLATES.filter((text) => /^\{\w+\}(?!:)/u.test(text));
// The messages that end in fixed text and hold no ": " of their own: any other is read either
// way by design, its last value or its own ": " taking the cause.
const MESSAGES = NATIVE_TEXTS.filter((text) => !/\}\.?$/u.test(text) && !text.includes(": "));

function filled(template: string, values: Record<string, string> = {}): string {
  return fillPlaceholders(template, { ...LEAVES, ...values });
}

// The pieces of a template's Turkish that its translation in the language does not hold: the
// runs of fixed text with a word in them, which no translation shows unless it is left Turkish.
function turkishPieces(template: string, language: TranslatedLanguage): string[] {
  const translation = EVERY_CATALOG[language][template];
  return template
    .split(/\{\w+\}/)
    .map((piece) => piece.trim())
    .filter((piece) => /\p{L}{3}/u.test(piece) && !translation.includes(piece));
}

describe("native texts nested in each other", () => {
  beforeAll(async () => {
    await Promise.all(LANGUAGE_CODES.map(loadLanguage));
  });
  afterAll(() => setCurrentLanguage("tr"));

  it("are the templates of the native side", () => {
    expect(TEMPLATES.length).toBeGreaterThan(100);
    expect(OUTER.length).toBeGreaterThan(30);
    for (const template of TEMPLATES) for (const name of placeholderNames(template)) expect(LEAVES).toHaveProperty(name);
  });

  // Each language on its own: a run of every pair takes a second or so, many more on a busy
  // machine. The run gives way to the worker's messages after each outer template: a worker held
  // for long misses the answers to its own progress reports and ends the suite.
  it.each(LANGUAGE_CODES.filter((code) => code !== "tr") as TranslatedLanguage[])(
    "show no Turkish source text in %s, two deep",
    async (language) => {
      setCurrentLanguage(language);
      const pieces = new Map(NATIVE_TEXTS.map((text) => [text, turkishPieces(text, language)]));
      const left: string[] = [];
      for (const outer of OUTER) {
        await new Promise((resolve) => setImmediate(resolve));
        for (const inner of NATIVE_TEXTS) {
          // The inner text as the native side writes it, and without its closing full stop, as
          // another's sentence may set it.
          for (const cause of new Set([filled(inner), filled(inner).replace(/\.$/u, "")])) {
            const text = filled(outer, { error: cause });
            const shown = translateNative(text);
            const turkish = [...pieces.get(outer)!, ...pieces.get(inner)!].filter((piece) => shown.includes(piece));
            if (turkish.length > 0) left.push(`${text}\n  → ${shown}\n  left: ${JSON.stringify(turkish)}`);
          }
        }
      }
      if (left.length > 0) console.log(`${left.length} nested native texts left Turkish in ${language}:\n${left.slice(0, 20).join("\n")}`);
      expect(left.length).toBe(0);
    },
  );

  // A message joined to its cause, as the native side writes an error with its causes: the cause
  // a template that begins with a value, which must not take the message into that value and
  // leave it Turkish. How a text is read is the same in every language: one is tried.
  it.each(["ru"] as TranslatedLanguage[])(
    "show no Turkish source text in %s, a message before a cause",
    async (language) => {
      setCurrentLanguage(language);
      const pieces = new Map(NATIVE_TEXTS.map((text) => [text, turkishPieces(text, language)]));
      const left: string[] = [];
      for (const message of MESSAGES) {
        await new Promise((resolve) => setImmediate(resolve));
        for (const cause of OPEN_FRONT) {
          // A text joined to itself is read either way, a later value of the one template taking
          // the rest.
          if (cause === message) continue;
          const text = `${filled(message).replace(/\.$/u, "")}: ${filled(cause)}`;
          const shown = translateNative(text);
          const turkish = pieces.get(message)!.filter((piece) => shown.includes(piece));
          if (turkish.length > 0) left.push(`${text}\n  → ${shown}\n  left: ${JSON.stringify(turkish)}`);
        }
      }
      if (left.length > 0) console.log(`${left.length} causes took their message in ${language}:\n${left.slice(0, 20).join("\n")}`);
      expect(left.length).toBe(0);
    },
  );
});
