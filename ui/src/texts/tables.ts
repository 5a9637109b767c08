import type { TranslatedLanguage } from "./languages";

// A language's table: its translations of ALL_SOURCE_TEXTS (./sources.ts), in the same order.
export type TranslationTable = readonly string[];

type LanguageModule = Record<string, readonly string[]>;

// Each language's files (./<code>.ts and ./native/<code>.ts, exporting an array named by the
// code) become chunks of their own, fetched the first time the language is shown.
const ownTables = import.meta.glob<LanguageModule>("./??.ts");
const nativeTables = import.meta.glob<LanguageModule>("./native/??.ts");

export async function loadTable(language: TranslatedLanguage): Promise<TranslationTable> {
  const [own, native] = await Promise.all([ownTables[`./${language}.ts`](), nativeTables[`./native/${language}.ts`]()]);
  return [...own[language], ...native[language]];
}
