import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { matchNativeText, NATIVE_TEMPLATES } from "./native_templates";
import { ALL_SOURCE_TEXTS } from "./sources";
import { translate, type TextValues } from "./translate";

const sourceTexts: ReadonlySet<string> = new Set(ALL_SOURCE_TEXTS);
const nativeTexts: ReadonlySet<string> = new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS]);

// A message the native side writes before the causes of an error: one of its own texts, or one a
// template takes (the interface's own labels are never such a message).
function nativeMessage(text: string): boolean {
  return nativeTexts.has(text) || matchNativeText(text) !== null;
}

// A native text set inside a sentence of another, which drops its closing full stop: translated
// as the sentence it is, without the translation's own closing mark.
function innerText(text: string): string {
  const whole = translateNative(text);
  if (whole !== text || /[.!?…]$/u.test(text)) return whole;
  const sentence = `${text}.`;
  const translated = translateNative(sentence);
  return translated === sentence ? text : translated.replace(/[.。।]$/u, "");
}

// The values a template took, an {error} part being a native text of its own: it is shown in the
// current language too. Names, paths, versions and addresses stay as the native side wrote them.
function shownValues(values: TextValues): TextValues {
  return "error" in values ? { ...values, error: innerText(String(values.error)) } : values;
}

// A text of the native side in the current language: a source text is translated as it is;
// otherwise the first template that takes the whole text is translated with the matched parts
// filled in; otherwise an error written with its causes ("message: cause: cause") is translated
// part by part, from the first part the interface knows. Any other text stays as it came.
export function translateNative(text: string | null | undefined): string {
  if (!text) return "";
  if (sourceTexts.has(text)) return translate(text);
  const match = matchNativeText(text);
  if (match) return translate(match.source, shownValues(match.values));
  for (let at = text.indexOf(": "); at > 0; at = text.indexOf(": ", at + 2)) {
    const message = text.slice(0, at);
    if (nativeMessage(message)) return `${translateNative(message)}: ${translateNative(text.slice(at + 2))}`;
  }
  return text;
}
