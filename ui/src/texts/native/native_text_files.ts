import type { TranslatedLanguage } from "../languages";
import { DEEPEST_VALUE, MOST_CAUSES } from "../native_limits";
import { NATIVE_TEMPLATE_ORDER, NATIVE_TEMPLATES } from "../native_templates";
import type { Catalog } from "../table_check";
import { NATIVE_SOURCE_TEXTS } from "./source";

// What the native side needs to write its own texts in the player's language (the command
// line's progress lines and errors), by the same rules as translateNative: every catalog, the
// templates in their order of trial, the native texts that may stand before a cause, and how deep
// and how many causes are followed. The build writes these files and embeds them in the executable
// (tools/embed_assets --texts).
export function nativeTextFiles(catalogs: Record<TranslatedLanguage, Catalog>): Record<string, string> {
  const files: Record<string, string> = {
    "templates.json": JSON.stringify({
      order: NATIVE_TEMPLATE_ORDER,
      native: [...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS],
      deepestValue: DEEPEST_VALUE,
      mostCauses: MOST_CAUSES,
    }),
  };
  for (const [language, catalog] of Object.entries(catalogs)) files[`${language}.json`] = JSON.stringify(catalog);
  return files;
}
