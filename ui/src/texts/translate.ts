import type { LanguageCode, TranslatedLanguage } from "./languages";
import type { Catalog } from "./table_check";
import { loadCatalog } from "./tables";

// The language every text is shown in: one for the whole page, Turkish until the shell sets the
// display language.
let current: LanguageCode = "tr";

const loaded = new Map<TranslatedLanguage, Catalog>();
const pending = new Map<TranslatedLanguage, Promise<void>>();
const lookups = new Map<TranslatedLanguage, Map<string, string>>();

export type TextValues = Record<string, string | number>;

// Whether the language's catalog is at hand, so that it can be shown without waiting.
export function isLanguageLoaded(language: LanguageCode): boolean {
  return language === "tr" || loaded.has(language);
}

// Fetches the language's catalog once; Turkish needs none.
export function loadLanguage(language: LanguageCode): Promise<void> {
  if (isLanguageLoaded(language)) return Promise.resolve();
  const code = language as TranslatedLanguage;
  let loading = pending.get(code);
  if (!loading) {
    loading = loadCatalog(code).then(
      (catalog) => {
        loaded.set(code, catalog);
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

// Makes the language the one every later text is shown in. Its catalog must have been loaded.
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

// Marks a source text that lives in a table of the interface (page names, palettes, settings rows),
// so that the texts it names are known to be source texts; it is translated where it is shown.
export function markText<T extends string>(text: T): T {
  return text;
}

function lookup(language: TranslatedLanguage): Map<string, string> {
  let map = lookups.get(language);
  if (!map) {
    map = new Map(Object.entries(loaded.get(language)!));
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
// given. A text that no catalog translates stays as it is.
export function translate(text: string, values?: TextValues): string {
  const shown = current === "tr" ? text : (lookup(current).get(text) ?? text);
  return values ? fillPlaceholders(shown, values) : shown;
}
