import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { LANGUAGE_CODES, type LanguageCode } from "../texts/languages";
import { loadLanguage, setCurrentLanguage } from "../texts/translate";
import { formatBytes, formatMegabytes, formatMemoryGigabytes, formatMemoryMegabytes, formatMilliseconds } from "./units";

// Intl's words for the units differ between engines' data only in details; these are the ones
// of the interface's languages as Intl writes them (a no-break space or a narrow one before the
// unit where the language wants it).
const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, " ");

describe("units", () => {
  beforeAll(() => Promise.all(LANGUAGE_CODES.map(loadLanguage)));
  afterAll(() => setCurrentLanguage("tr"));

  it("write whole bytes and kilobytes and one decimal above, bytes as a word", () => {
    setCurrentLanguage("en");
    const cases: [number, string][] = [
      [0, "0 bytes"],
      [1, "1 byte"],
      [1023, "1,023 bytes"],
      [1536, "2 kB"],
      [1048576, "1 MB"],
      [1572864, "1.5 MB"],
      [5 * 1024 ** 5, "5,120 TB"],
    ];
    for (const [bytes, shown] of cases) expect(plain(formatBytes(bytes)), String(bytes)).toBe(shown);
  });

  // The same sizes and times in the language's own units, never the Latin signs left over.
  it("speak the player's language", () => {
    const cases: [LanguageCode, () => string, string][] = [
      ["ru", () => formatBytes(186 * 1024), "186 кБ"],
      ["ru", () => formatBytes(0), "0 байт"],
      ["ru", () => formatBytes(2), "2 байта"],
      ["ru", () => formatMegabytes(3 * 1048576, 2, 2), "3,00 МБ"],
      ["ru", () => formatMemoryGigabytes(6144), "6 ГБ"],
      ["ru", () => formatMemoryMegabytes(4096), "4 096 МБ"],
      ["ru", () => formatMilliseconds(42), "42 мс"],
      ["fr", () => formatBytes(1572864), "1,5 Mo"],
      ["pl", () => formatBytes(5), "5 bajtów"],
      ["de", () => formatMilliseconds(1234), "1.234 ms"],
      ["tr", () => formatMegabytes(3 * 1048576, 2, 2), "3,00 MB"],
      ["tr", () => formatMilliseconds(42), "42 msn"],
      ["hi", () => formatMemoryGigabytes(1536), "1.5 GB"],
      ["en", () => formatMilliseconds(42), "42 ms"],
    ];
    for (const [language, format, shown] of cases) {
      setCurrentLanguage(language);
      expect(plain(format()), `${language}: ${shown}`).toBe(shown);
    }
  });
});
