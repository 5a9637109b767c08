// Writes what translateNative shows for the native side's texts, for the native tests to compare
// their own matcher with (src/texts/native/native_translation_table.ts says which texts):
//   ZENVARLAUNCHER_NATIVE_TRANSLATIONS=<file.json> vite-node native_translations.ts
// ui/CMakeLists.txt runs it before those tests, in the build folder's copy of the interface.
import { writeFileSync } from "node:fs";
import { env } from "node:process";

import { nativeTranslationTable } from "./src/texts/native/native_translation_table";
import { LANGUAGE_CODES } from "./src/texts/languages";
import { loadLanguage } from "./src/texts/translate";

const file = env.ZENVARLAUNCHER_NATIVE_TRANSLATIONS;
if (!file) throw new Error("ZENVARLAUNCHER_NATIVE_TRANSLATIONS names no file to write");
await Promise.all(LANGUAGE_CODES.map(loadLanguage));
const table = nativeTranslationTable();
writeFileSync(file, JSON.stringify(table));
console.log(`${table.cases.length} texts in ${table.languages.length} languages: ${file}`);
