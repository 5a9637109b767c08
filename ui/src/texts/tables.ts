import type { TranslatedLanguage } from "./languages";
import type { Catalog } from "./table_check";

// Each language's catalog (./catalogs/<code>.json) becomes a chunk of its own, fetched the first
// time the language is shown.
const catalogs = import.meta.glob<Catalog>("./catalogs/*.json", { import: "default" });

export function loadCatalog(language: TranslatedLanguage): Promise<Catalog> {
  return catalogs[`./catalogs/${language}.json`]();
}
