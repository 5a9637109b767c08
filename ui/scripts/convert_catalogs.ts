// Converts the translation tables kept as arrays aligned by position (./src/texts/<code>.ts and
// ./src/texts/native/<code>.ts, entry i translating source text i) into one catalog per language
// keyed by the Turkish source text (./src/texts/catalogs/<code>.json), then reads every written
// catalog back and checks that each source text's translation came across unchanged.
// Run once from ui/: npx vite-node scripts/convert_catalogs.ts
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { de } from "../src/texts/de";
import { en } from "../src/texts/en";
import { es } from "../src/texts/es";
import { fr } from "../src/texts/fr";
import { hi } from "../src/texts/hi";
import { it } from "../src/texts/it";
import { de as nativeDe } from "../src/texts/native/de";
import { en as nativeEn } from "../src/texts/native/en";
import { es as nativeEs } from "../src/texts/native/es";
import { fr as nativeFr } from "../src/texts/native/fr";
import { hi as nativeHi } from "../src/texts/native/hi";
import { it as nativeIt } from "../src/texts/native/it";
import { pl as nativePl } from "../src/texts/native/pl";
import { pt as nativePt } from "../src/texts/native/pt";
import { ru as nativeRu } from "../src/texts/native/ru";
import { NATIVE_SOURCE_TEXTS } from "../src/texts/native/source";
import { pl } from "../src/texts/pl";
import { pt } from "../src/texts/pt";
import { ru } from "../src/texts/ru";
import { SOURCE_TEXTS } from "../src/texts/source";
import { formatCatalog } from "../src/texts/table_check";

const sources: readonly string[] = [...SOURCE_TEXTS, ...NATIVE_SOURCE_TEXTS];
const tables: Record<string, [readonly string[], readonly string[]]> = {
  en: [en, nativeEn],
  de: [de, nativeDe],
  es: [es, nativeEs],
  pt: [pt, nativePt],
  fr: [fr, nativeFr],
  it: [it, nativeIt],
  pl: [pl, nativePl],
  hi: [hi, nativeHi],
  ru: [ru, nativeRu],
};
const folder = join(__dirname, "../src/texts/catalogs");

const failures: string[] = [];
if (new Set(sources).size !== sources.length) failures.push("two source texts are equal: a keyed catalog could not hold both");
console.log(`source texts: ${sources.length} (${SOURCE_TEXTS.length} of the interface, ${NATIVE_SOURCE_TEXTS.length} of the native side)`);

mkdirSync(folder, { recursive: true });
for (const [language, [own, native]] of Object.entries(tables)) {
  if (own.length !== SOURCE_TEXTS.length) failures.push(`${language}: ${own.length} translations for ${SOURCE_TEXTS.length} interface texts`);
  if (native.length !== NATIVE_SOURCE_TEXTS.length) failures.push(`${language}: ${native.length} translations for ${NATIVE_SOURCE_TEXTS.length} native texts`);
  const old = [...own, ...native];
  const path = join(folder, `${language}.json`);
  writeFileSync(path, formatCatalog(Object.fromEntries(sources.map((source, index) => [source, old[index]]))));

  // The check reads the file as written, not the object it was written from.
  const written = JSON.parse(readFileSync(path, "utf8")) as Record<string, unknown>;
  const keys = Object.keys(written).length;
  let unchanged = 0;
  sources.forEach((source, index) => {
    if (Object.prototype.hasOwnProperty.call(written, source) && written[source] === old[index]) unchanged++;
    else failures.push(`${language}: ${JSON.stringify(source)} is ${JSON.stringify(written[source])}, was ${JSON.stringify(old[index])}`);
  });
  if (keys !== sources.length) failures.push(`${language}: the catalog holds ${keys} entries for ${sources.length} source texts`);
  console.log(`${language}: ${keys} entries written, ${unchanged} of ${sources.length} translations unchanged`);
}

if (failures.length > 0) {
  console.error(`The conversion changed or lost texts:\n${failures.join("\n")}`);
  process.exit(1);
}
console.log("every translation of every language came across unchanged");
