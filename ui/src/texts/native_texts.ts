import { matchNativeText } from "./native_templates";
import { ALL_SOURCE_TEXTS } from "./sources";
import { translate } from "./translate";

const sourceTexts: ReadonlySet<string> = new Set(ALL_SOURCE_TEXTS);

// A text of the native side in the current language: a source text is translated as it is;
// otherwise the first template that takes the whole text is translated with the matched parts
// filled in as the native side wrote them; any other text stays as it came.
export function translateNative(text: string | null | undefined): string {
  if (!text) return "";
  if (sourceTexts.has(text)) return translate(text);
  const match = matchNativeText(text);
  return match ? translate(match.source, match.values) : text;
}
