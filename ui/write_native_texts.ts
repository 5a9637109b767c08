// Writes the native side's copy of the catalogs, of the templates' order and of the rules'
// limits (src/texts/native/native_text_files.ts) for the launcher's build to embed:
//   ZENVARLAUNCHER_NATIVE_TEXTS=<folder> vite-node write_native_texts.ts
// It needs the interface's texts alone, not its pages (ui/CMakeLists.txt runs it on a copy of
// src/texts), so that a build of the native side without the window has them too.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { env } from "node:process";

import { catalogFileProblems } from "./catalog_checks";
import { EVERY_CATALOG } from "./src/texts/every_catalog";
import { nativeTextFiles } from "./src/texts/native/native_text_files";

const folder = env.ZENVARLAUNCHER_NATIVE_TEXTS;
if (!folder) throw new Error("ZENVARLAUNCHER_NATIVE_TEXTS names no folder to write");
const problems = catalogFileProblems();
if (problems.length > 0) throw new Error(`The translation catalogs are broken:\n${problems.join("\n")}`);
mkdirSync(folder, { recursive: true });
for (const [name, text] of Object.entries(nativeTextFiles(EVERY_CATALOG))) writeFileSync(join(folder, name), text);
