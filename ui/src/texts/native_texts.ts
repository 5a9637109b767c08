import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { DEEPEST_VALUE, MOST_CAUSES } from "./native_limits";
import { matchNativeText, NATIVE_TEMPLATES, templateBeginnings } from "./native_templates";
import { ALL_SOURCE_TEXTS } from "./sources";
import { translate, type TextValues } from "./translate";

// Every source text, and the native side's own among them: a message the native side writes
// before the causes of an error is one of its own texts or one a template takes (the interface's
// own labels are never such a message).
const sourceTexts: ReadonlySet<string> = new Set(ALL_SOURCE_TEXTS);
const nativeTexts: ReadonlySet<string> = new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS]);
const longestText = Math.max(...ALL_SOURCE_TEXTS.map((text) => text.length));

function isText(text: string, texts: ReadonlySet<string>): boolean {
  return text.length <= longestText && texts.has(text);
}

// A text as a whole in the current language: a source text, or a text a template takes,
// translated with its values shown in the current language too. Null for any other text.
function wholeText(text: string, depth: number): string | null {
  if (isText(text, sourceTexts)) return translate(text);
  const match = matchNativeText(text);
  if (!match || takesAMessage(match.source, match.values, text)) return null;
  return translate(match.source, shownValues(match.values, depth));
}

// A template that begins with a value takes any text that ends as it does, a message with its
// causes too ("Yanıt okunamadı (…): Fabric yanıtı çok büyük." by "{name} çok büyük."). Where a
// native message ends inside that first value, the text is that message and its causes instead.
function takesAMessage(source: string, values: TextValues, text: string): boolean {
  const first = /^\{(\w+)\}/u.exec(source)?.[1];
  if (first === undefined || first === "error") return false;
  const value = String(values[first]);
  if (!value.includes(": ")) return false;
  const at = messageEnd(text);
  return at >= 0 && at < value.length;
}

function endsASentence(text: string): boolean {
  return /[.!?…]$/u.test(text);
}

// The text without the full stop that closes it, in any of the catalogs' scripts; two dots or
// more end no sentence (an ellipsis written with dots, a path's ".."). The native side drops a
// sentence's full stop by the same rules (without_full_stop).
export function withoutFullStop(text: string): string {
  return text.replace(/(?<!\.)\.$|[。।]$/u, "");
}

// A text set inside a sentence of another, which may have dropped its closing full stop: a text
// that is a sentence only with it is translated as that sentence, without the translation's own
// closing mark.
function sentenceText(text: string, depth: number): string | null {
  const whole = wholeText(text, depth);
  if (whole !== null || endsASentence(text)) return whole;
  const sentence = wholeText(`${text}.`, depth);
  return sentence === null ? null : withoutFullStop(sentence);
}

// Where the first part of an error written with its causes ("message: cause: cause") ends: at
// the first ": " before which stands a native message, with its full stop or without it as a
// message joined to its cause drops it. -1 when there is none.
function messageEnd(text: string): number {
  let beginnings: ((end: number) => boolean) | null = null;
  for (let at = text.indexOf(": "); at > 0; at = text.indexOf(": ", at + 2)) {
    const message = text.slice(0, at);
    if (isText(message, nativeTexts) || (!endsASentence(message) && isText(`${message}.`, nativeTexts))) return at;
    beginnings ??= templateBeginnings(text);
    if (beginnings(at)) return at;
  }
  return -1;
}

// A text of the native side in the current language: as a whole when it is a source text or a
// template takes it; otherwise as an error written with its causes, the message and each cause
// in turn, until a part is known as a whole or none follows; a part the interface does not know
// stays as it came.
function shownText(text: string, depth: number, inSentence: boolean): string {
  let shown = "";
  let rest = text;
  for (let causes = 0; ; causes++) {
    const whole = inSentence ? sentenceText(rest, depth) : wholeText(rest, depth);
    if (whole !== null) return shown + whole;
    const at = causes < MOST_CAUSES ? messageEnd(rest) : -1;
    if (at < 0) return shown + rest;
    // The native side joins a message to its cause without the message's full stop: it is read
    // as a sentence set into another, its translation without its closing mark too.
    const message = rest.slice(0, at);
    shown += `${sentenceText(message, depth) ?? message}: `;
    rest = rest.slice(at + 2);
  }
}

// The values a template took, an {error} being a native text of its own (a cause, a reason): it
// is shown in the current language too, at any depth, as the native side sets its messages into
// each other's sentences. Names, paths, versions, addresses and the outside world's own words
// stay as the native side wrote them.
function shownValues(values: TextValues, depth: number): TextValues {
  if (!("error" in values) || depth >= DEEPEST_VALUE) return values;
  return { ...values, error: shownText(String(values.error), depth + 1, true) };
}

// A text of the native side in the current language: a source text is translated as it is;
// otherwise the first template that takes the whole text is translated with the matched parts
// filled in, its {error} translated in turn; otherwise an error written with its causes
// ("message: cause: cause") is translated part by part. Any other text stays as it came.
export function translateNative(text: string | null | undefined): string {
  if (!text) return "";
  return shownText(text, 0, false);
}
