// The interface's ten languages, in the order the pickers list them: the code, the language's
// own name and its English name.
export const LANGUAGES = [
  { code: "en", name: "English", english: "English" },
  { code: "de", name: "Deutsch", english: "German" },
  { code: "es", name: "Español", english: "Spanish" },
  { code: "pt", name: "Português", english: "Portuguese" },
  { code: "fr", name: "Français", english: "French" },
  { code: "it", name: "Italiano", english: "Italian" },
  { code: "pl", name: "Polski", english: "Polish" },
  { code: "hi", name: "हिन्दी", english: "Hindi" },
  { code: "ru", name: "Русский", english: "Russian" },
  { code: "tr", name: "Türkçe", english: "Turkish" },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]["code"];

// The languages with a translation table: every one but Turkish, the source language.
export type TranslatedLanguage = Exclude<LanguageCode, "tr">;

export const LANGUAGE_CODES: readonly LanguageCode[] = LANGUAGES.map((language) => language.code);

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === "string" && (LANGUAGE_CODES as readonly string[]).includes(value);
}

// The language to show while the player has chosen none: the first of the system's preferred
// languages (given most preferred first) that the interface speaks, judged by its first two
// letters; English when none is.
export function detectLanguage(preferred: readonly string[] = systemLanguages()): LanguageCode {
  for (const tag of preferred) {
    const code = tag.slice(0, 2).toLowerCase();
    if (isLanguageCode(code)) return code;
  }
  return "en";
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === "undefined") return [];
  return navigator.languages?.length ? navigator.languages : [navigator.language];
}
