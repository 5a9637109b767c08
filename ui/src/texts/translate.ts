import type { LanguageCode, TranslatedLanguage } from "./languages";
import { ALL_SOURCE_TEXTS } from "./sources";
import { loadTable, type TranslationTable } from "./tables";

// The language every text is shown in: one for the whole page, Turkish until the shell sets the
// display language.
let current: LanguageCode = "tr";

const loaded = new Map<TranslatedLanguage, TranslationTable>();
const pending = new Map<TranslatedLanguage, Promise<void>>();
const lookups = new Map<TranslatedLanguage, Map<string, string>>();
const sourceTexts = new Set(ALL_SOURCE_TEXTS);

export type TextValues = Record<string, string | number>;

// Whether the language's table is at hand, so that it can be shown without waiting.
export function isLanguageLoaded(language: LanguageCode): boolean {
  return language === "tr" || loaded.has(language);
}

// Fetches the language's table once; Turkish needs none.
export function loadLanguage(language: LanguageCode): Promise<void> {
  if (isLanguageLoaded(language)) return Promise.resolve();
  const code = language as TranslatedLanguage;
  let loading = pending.get(code);
  if (!loading) {
    loading = loadTable(code).then(
      (table) => {
        loaded.set(code, table);
        pending.delete(code);
      },
      (error: unknown) => {
        pending.delete(code);
        throw error;
      },
    );
    pending.set(code, loading);
  }
  return loading;
}

// Makes the language the one every later text is shown in. Its table must have been loaded.
export function setCurrentLanguage(language: LanguageCode): void {
  if (!isLanguageLoaded(language)) throw new Error(`the ${language} texts are not loaded`);
  current = language;
}

export function currentLanguage(): LanguageCode {
  return current;
}

// The locale for numbers and dates in the current language.
export function formatLocale(): string {
  return current === "hi" ? "hi-IN" : current;
}

// Marks a source text that lives in a table, so that the texts it names are known to be part of
// the translation table; it is translated where it is shown.
export function markText<T extends string>(text: T): T {
  return text;
}

export function isSourceText(text: string): boolean {
  return sourceTexts.has(text);
}

function lookup(language: TranslatedLanguage): Map<string, string> {
  let map = lookups.get(language);
  if (!map) {
    const table = loaded.get(language)!;
    map = new Map(ALL_SOURCE_TEXTS.map((source, index) => [source, table[index]]));
    lookups.set(language, map);
  }
  return map;
}

const placeholder = /\{(\w+)\}/g;

// Fills each {name} whose name is a key of the values; other braces stay as written.
export function fillPlaceholders(text: string, values: TextValues): string {
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

// The source text in the current language, with its placeholders filled from the values when
// given. A text outside the table stays as it is.
export function translate(text: string, values?: TextValues): string {
  const shown = current === "tr" ? text : (lookup(current).get(text) ?? text);
  return values ? fillPlaceholders(shown, values) : shown;
}
