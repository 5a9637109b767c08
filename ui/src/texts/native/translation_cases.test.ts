import { beforeAll, describe, expect, it } from "vitest";

import { LANGUAGE_CODES, type LanguageCode } from "../languages";
import { translateNative } from "../native_texts";
import { loadLanguage, setCurrentLanguage } from "../translate";
import cases from "./translation_cases.json";

// The native side writes its command line's texts in the player's language by these same rules
// (src/texts/native_texts.cpp), and its tests read this same table: each text shows the same in
// the window and in the terminal. A case with a "rule" is one that the rule it names decides: with
// that rule broken alone, on either side, the case shows otherwise.
describe("the native texts shared with the command line", () => {
  beforeAll(async () => {
    await Promise.all(LANGUAGE_CODES.map(loadLanguage));
  });

  it("show as the table says in each case's language", () => {
    for (const { language, text, shown, rule } of cases as { language: string; text: string; shown: string; rule?: string }[]) {
      setCurrentLanguage(language as LanguageCode);
      expect(translateNative(text), `${language}: ${JSON.stringify(text)}${rule ? ` (${rule})` : ""}`).toBe(shown);
    }
    setCurrentLanguage("tr");
  });
});
