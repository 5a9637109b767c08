import { readFileSync } from "node:fs";
import { join } from "node:path";

import { ALL_SOURCE_TEXTS, EVERY_CATALOG } from "./src/texts/every_catalog";
import { catalogLayoutProblems, catalogProblems } from "./src/texts/table_check";

// What is wrong with the translation catalogs: a translation missing from a catalog, naming other
// placeholders than its source or kept for a text that is no source text, and a catalog file out
// of its layout. The interface's build and the native side's copy of the catalogs fail on any.
export function catalogFileProblems(): string[] {
  const folder = join(__dirname, "src/texts/catalogs");
  return [
    ...catalogProblems(ALL_SOURCE_TEXTS, EVERY_CATALOG),
    ...Object.keys(EVERY_CATALOG).flatMap((language) =>
      catalogLayoutProblems(`${language}.json`, readFileSync(join(folder, `${language}.json`), "utf8")),
    ),
  ];
}
