import { EVERY_CATALOG } from "../every_catalog";
import type { TranslatedLanguage } from "../languages";
import { ALL_SOURCE_TEXTS } from "../sources";

// Whether a text shown in another language still holds Turkish, told by its words rather than by
// a list of them: a Turkish word is a word of the Turkish source texts that no translation into
// that language uses. Names every language writes alike (Minecraft, Java, ZenvarLauncher, HTTP)
// and words that happen to be spelt alike in both languages ("normal", "kodu" in Polish) drop
// out by themselves, so a word found is a piece of a Turkish text that was not translated: a
// value that took a fixed text's words, a part no template knew.

// The words of a text in lower case: runs of letters with their combining marks (the Devanagari
// vowel signs, the dot that lower-case "İ" keeps). A placeholder ("{name}") is no word.
export function wordsOf(text: string): string[] {
  return text.replace(/\{\w+\}/g, " ").toLowerCase().match(/\p{L}[\p{L}\p{M}]*/gu) ?? [];
}

const sourceWords: ReadonlySet<string> = new Set(ALL_SOURCE_TEXTS.flatMap(wordsOf));
const turkishWordsByLanguage = new Map<TranslatedLanguage, ReadonlySet<string>>();

function turkishWords(language: TranslatedLanguage): ReadonlySet<string> {
  let words = turkishWordsByLanguage.get(language);
  if (!words) {
    const used = new Set(Object.values(EVERY_CATALOG[language]).flatMap(wordsOf));
    words = new Set([...sourceWords].filter((word) => !used.has(word)));
    turkishWordsByLanguage.set(language, words);
  }
  return words;
}

// The Turkish words of a text shown in the language, leaving out those of the values the text was
// filled with (a name, a path, a cause kept as it came).
export function turkishWordsIn(shown: string, language: TranslatedLanguage, values: readonly string[] = []): string[] {
  const turkish = turkishWords(language);
  const given = new Set(values.flatMap(wordsOf));
  return [...new Set(wordsOf(shown).filter((word) => turkish.has(word) && !given.has(word)))];
}
