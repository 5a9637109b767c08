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

// How a text is shown: whole, a part the interface does not know staying as it came; or cut
// before such a part, for a line on the page whose whole text is in the Details.
type Shown = "whole" | "cut";

// A text as a whole in the current language: a source text, or a text a template takes,
// translated with its values shown in the current language too. Null for any other text.
function wholeText(text: string, depth: number, shown: Shown = "whole"): string | null {
  if (isText(text, sourceTexts)) return translate(text);
  const match = matchNativeText(text);
  if (!match || takesAMessage(match.source, match.values, text)) return null;
  const values = shownValues(match.values, depth, shown);
  if (shown === "whole" || values.error !== "") return translate(match.source, values);
  // Cut to nothing, the {error} goes with the colon before it where it ends the sentence, and
  // stands as an ellipsis where the language puts it elsewhere.
  const marked = translate(match.source, { ...values, error: CUT_MARK });
  const at = marked.indexOf(CUT_MARK);
  if (marked.slice(at + CUT_MARK.length).trim() === "") return marked.slice(0, at).replace(/[\s:：]+$/u, "");
  return marked.replace(CUT_MARK, "…");
}

// Where a cut {error} stood, in a translation: a character no text holds.
const CUT_MARK = "\u241F";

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
function sentenceText(text: string, depth: number, shown: Shown = "whole"): string | null {
  const whole = wholeText(text, depth, shown);
  if (whole !== null || endsASentence(text)) return whole;
  const sentence = wholeText(`${text}.`, depth, shown);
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
// stays as it came, or, cut, ends the text there (a part of one word, a name or a path, stays).
function shownText(text: string, depth: number, inSentence: boolean, shown: Shown = "whole"): string {
  let told = "";
  let rest = text;
  for (let causes = 0; ; causes++) {
    const whole = inSentence ? sentenceText(rest, depth, shown) : wholeText(rest, depth, shown);
    if (whole !== null) return told + whole;
    const at = causes < MOST_CAUSES ? messageEnd(rest) : -1;
    // Cut, a part not known after a known one is a lower library's word on it, and goes; a value
    // set into a template's sentence ("exit code: 1") stays as it came, as does a part of one word.
    const kept = shown === "whole" || (told === "" && depth > 0);
    if (at < 0) {
      if (kept || !/\s/u.test(rest)) return told + rest;
      return told === "" ? "" : told.slice(0, -2);
    }
    // The native side joins a message to its cause without the message's full stop: it is read
    // as a sentence set into another, its translation without its closing mark too.
    const message = rest.slice(0, at);
    const known = sentenceText(message, depth, shown);
    if (known === null && !kept) return told === "" ? "" : told.slice(0, -2);
    if (known === null && shown === "cut") return rest;
    told += `${known ?? message}: `;
    rest = rest.slice(at + 2);
  }
}

// The values a template took, an {error} being a native text of its own (a cause, a reason): it
// is shown in the current language too, at any depth, as the native side sets its messages into
// each other's sentences. Names, paths, versions, addresses and the outside world's own words
// stay as the native side wrote them.
function shownValues(values: TextValues, depth: number, shown: Shown): TextValues {
  if (!("error" in values) || depth >= DEEPEST_VALUE) return values;
  return { ...values, error: shownText(String(values.error), depth + 1, true, shown) };
}

// A text of the native side in the current language: a source text is translated as it is;
// otherwise the first template that takes the whole text is translated with the matched parts
// filled in, its {error} translated in turn; otherwise an error written with its causes
// ("message: cause: cause") is translated part by part. Any other text stays as it came.
export function translateNative(text: string | null | undefined): string {
  if (!text) return "";
  return shownText(text, 0, false);
}

// A native failure as one line on the page, in the current language: as translateNative shows it,
// but ending before a cause that the interface does not know as a whole (in an {error} of a
// template too), which the Details show with the rest: a network or system library's own sentence
// is not the player's language. A cause of one word (a file's name, a path) stays, and so does a
// value the native side set into a template's sentence. Empty when not even the first part is
// known.
export function failureHeadline(text: string | null | undefined): string {
  if (!text) return "";
  return shownText(text, 0, false, "cut");
}
