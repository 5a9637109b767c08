import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { SOURCE_TEXTS } from "./source";
import { isSourceText, translate, type TextValues } from "./translate";

// The interface's table ends with the 53 status and error texts of the native side, in the
// order in which they are tried; a fixed text comes before a general one that could also take it.
export const FIRST_NATIVE_TEMPLATE = 747;
export const NATIVE_TEMPLATES: readonly string[] = SOURCE_TEXTS.slice(FIRST_NATIVE_TEMPLATE);

interface CompiledTemplate {
  source: string;
  pattern: RegExp;
  names: string[];
}

const patternCharacters = /[.*+?^$()|[\]\\]/g;
const placeholder = /\{(\w+)\}/g;

// A template becomes a pattern for the whole text in which each placeholder takes one or more
// characters of any kind, line breaks included, as few as possible, neither starting nor ending
// with white space: the native side writes its values without blanks around them, so a text
// with one more blank at its end is not the template's text.
export function compileTemplate(source: string): CompiledTemplate {
  const names: string[] = [];
  const body = source.replace(patternCharacters, "\\$&").replace(placeholder, (_, name: string) => {
    names.push(name);
    return "(\\S(?:[\\s\\S]*?\\S)?)";
  });
  return { source, pattern: new RegExp(`^${body}$`), names };
}

// Compiled once, when the interface loads: the 53, then the native table's own templates.
const templates: readonly CompiledTemplate[] = [
  ...NATIVE_TEMPLATES,
  ...NATIVE_SOURCE_TEXTS.filter((text) => compileTemplate(text).names.length > 0),
].map(compileTemplate);

// The template that takes the text, with the parts it matched, or null.
export function matchNativeText(text: string): { source: string; values: TextValues } | null {
  for (const template of templates) {
    const match = template.pattern.exec(text);
    if (!match) continue;
    const values: TextValues = {};
    template.names.forEach((name, index) => (values[name] = match[index + 1]));
    return { source: template.source, values };
  }
  return null;
}

// A text of the native side in the current language: an entry of the table is its translation;
// otherwise the first template that takes the whole text is translated with the matched parts
// filled in as the native side wrote them; any other text stays as it came.
export function translateNative(text: string | null | undefined): string {
  if (!text) return "";
  if (isSourceText(text)) return translate(text);
  const match = matchNativeText(text);
  return match ? translate(match.source, match.values) : text;
}
