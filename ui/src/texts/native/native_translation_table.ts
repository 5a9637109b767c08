import { LANGUAGE_CODES, type TranslatedLanguage } from "../languages";
import { DEEPEST_VALUE, MOST_CAUSES } from "../native_limits";
import { compileTemplate, matchNativeText, NATIVE_TEMPLATE_ORDER, NATIVE_TEMPLATES, templateValues } from "../native_templates";
import { translateNative } from "../native_texts";
import { placeholderNames } from "../table_check";
import { fillPlaceholders, setCurrentLanguage } from "../translate";
import { NATIVE_SOURCE_TEXTS } from "./source";

// The native side's command line matches its texts against the same catalogs by its own copy of
// translateNative's rules (src/texts/native_texts.cpp). Its tests compare it, text for text, with
// what this table says translateNative shows: every native text set into a native template's
// {error}, every such text that more than one reading could take, texts nested and chained past
// the rules' limits, and texts made at random of native texts, causes, brackets and outside
// words, nested and chained. The table is written afresh from these rules whenever the native
// tests run (ui/native_translations.ts), so a change to the rules on either side that the other
// does not follow fails there.

export const TABLE_LANGUAGES = LANGUAGE_CODES.filter((code) => code !== "tr") as TranslatedLanguage[];

// One text: what translateNative shows in one language (the languages take turns from case to
// case), and a digest of what it shows in each language of TABLE_LANGUAGES, in their order.
export type TranslationCase = [text: string, language: number, shown: string, digests: number[]];

// The FNV-1a digest (32 bits) of the text's UTF-8 bytes.
export function textDigest(text: string): number {
  let digest = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) digest = Math.imul(digest ^ byte, 0x01000193) >>> 0;
  return digest;
}

// A value for each placeholder that reads as no language: what stays Turkish can only come from a
// source text.
export const LEAVES: Record<string, string> = {
  name: "Sodium",
  count: "3",
  version: "1.21.4",
  total: "340",
  error: "E42",
  done: "12",
  major: "21",
  file: "sodium-0.6.jar",
  folder: "/home/player/.zenvar/profiles",
  address: "https://meta.example.org/v3/versions/loader/1.20.1",
  shown: "exit 1",
  hours: "5",
  minutes: "7",
  free: "2.5",
  size: "186",
  family: "Fabric",
  h: "5",
  m: "7",
  pid: "4242",
  path: "/home/player/.zenvar/runtimes/17/bin/java",
  step: "2",
  line: "4",
  column: "17",
};

// Values that a matcher could take for the text around them: brackets of their own, a ": ", a
// blank where a value could end.
const ODD_VALUES = ["a (b", "c) d", "(e)", "/p: q", "x ile y", "404 Not Found", "1 / 2", "f ("];

// What the outside world writes as a cause: a library's, a system's or a service's own words.
const OUTSIDE_WORDS = [
  "Permission denied",
  "Failed to connect to meta.example.org port 443 after 0 ms: Couldn't connect to server",
  "The name org.freedesktop.secrets was not provided by any .service files",
  "invalid digit found in string",
  "E42",
  "(x",
  "y)",
];

const NATIVE_TEXTS = [...new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS])];
const TEMPLATES = NATIVE_TEXTS.filter((text) => placeholderNames(text).length > 0);
const OUTER = TEMPLATES.filter((text) => placeholderNames(text).includes("error"));

function filled(template: string, values: Record<string, string> = {}): string {
  for (const name of placeholderNames(template)) {
    if (!(name in LEAVES)) throw new Error(`no value for {${name}} of ${JSON.stringify(template)}`);
  }
  return fillPlaceholders(template, { ...LEAVES, ...values });
}

// A small generator of our own, so that the same table is made each time.
function randomNumbers(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// The templates that take a whole text, in their order of trial.
const COMPILED = NATIVE_TEMPLATE_ORDER.map(compileTemplate);

// Whether the template alone takes the text, and with the values it was filled with.
function takenOnlyAs(text: string, template: string, values: Record<string, string>): boolean {
  const taking = COMPILED.filter((compiled) => templateValues(compiled, text) !== null);
  const match = matchNativeText(text);
  return (
    taking.length === 1 &&
    match?.source === template &&
    placeholderNames(template).every((name) => match.values[name] === (values[name] ?? LEAVES[name]))
  );
}

// Every native text in an {error}, as the native side writes it and without its closing full
// stop, as another's sentence may set it. A text that only its outer template takes, with the
// inner text whole as its {error}, is shown as the outer template's translation around the inner
// text's own, whichever the outer template: each inner text is set into one outer template (they
// take turns, so each outer template has its share) and stands for the others. Every text that
// another reading could take too (a value of another template swallowing the outer template's
// words, brackets, an inner text cut short) is kept: there the rules decide between readings.
function nestedTexts(): string[] {
  const texts: string[] = [];
  NATIVE_TEXTS.forEach((inner, index) => {
    const home = OUTER[index % OUTER.length];
    for (const outer of OUTER) {
      for (const cause of new Set([filled(inner), filled(inner).replace(/\.$/u, "")])) {
        const text = filled(outer, { error: cause });
        if (outer === home || !takenOnlyAs(text, outer, { error: cause })) texts.push(text);
      }
    }
  });
  return texts;
}

// Texts past the rules' limits, so that a matcher that follows a text one level more or less
// than the other shows it otherwise: native templates each in the {error} of the one before, one
// more than DEEPEST_VALUE deep (the innermost is left as it came) and just as deep as it (all
// are followed); native messages each before the next as its cause, one more than MOST_CAUSES
// (the last is left as it came) and just as many, alone and in an {error}.
function textsPastTheLimits(): string[] {
  const texts: string[] = [];
  // Messages that end in their cause, so that each takes the whole of the text inside it.
  const around = OUTER.filter((template) => template.endsWith(": {error}"));
  const leaves = ["Erişim izni yok.", "Uyumlu mod sürümü bulunamadı."];
  for (const [index, leaf] of leaves.entries()) {
    for (const depth of [DEEPEST_VALUE, DEEPEST_VALUE + 1]) {
      let text = leaf;
      for (let level = 0; level < depth; level++) text = filled(around[(index * 7 + level * 3) % around.length], { error: text });
      texts.push(text);
    }
  }
  const messages = ["Masaüstü ekranına bağlanılamadı", "Sürüm bulunamadı", "Erişim izni yok."];
  for (const message of messages) {
    for (const count of [MOST_CAUSES, MOST_CAUSES + 1]) {
      const chain = `${Array.from({ length: count }, () => message).join(": ")}: E42`;
      texts.push(chain, filled("Kaydedilemedi: {error}", { error: chain }));
    }
  }
  return texts;
}

function randomTexts(count: number): string[] {
  const next = randomNumbers(41);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  const maybeWithoutFullStop = (text: string) => (next() < 0.3 ? text.replace(/\.$/u, "") : text);
  const text = (depth: number): string => {
    const kind = next();
    if (depth < 3 && kind < 0.45) {
      const template = pick(next() < 0.7 ? OUTER : TEMPLATES);
      const values: Record<string, string> = {};
      for (const name of placeholderNames(template)) {
        if (name === "error") values.error = maybeWithoutFullStop(text(depth + 1));
        else if (next() < 0.2) values[name] = pick(ODD_VALUES);
      }
      return filled(template, values);
    }
    if (depth < 3 && kind < 0.65) return `${text(depth + 1)}: ${text(depth + 1)}`;
    if (kind < 0.85) return maybeWithoutFullStop(filled(pick(NATIVE_TEXTS)));
    return pick(OUTSIDE_WORDS);
  };
  // The native texts' own pieces thrown together: fixed texts in every order.
  const pieces = [...new Set(NATIVE_TEXTS.flatMap((source) => source.split(/\{\w+\}/)).filter((piece) => piece !== ""))];
  const pieceText = () => {
    let made = "";
    const length = Math.floor(next() * 300);
    while (made.length < length) made += next() < 0.6 ? pick(pieces) : pick([...ODD_VALUES, ": ", " ", "(", ")", "."]);
    return made;
  };
  return Array.from({ length: count }, (_, index) => (index % 4 === 3 ? pieceText() : text(0)));
}

// The table: the languages' catalogs must have been loaded (loadLanguage). The texts made at
// random are the only ones that find some of the ways in which two matchers can part (a
// fixed text found beside a blank, templates tried in another order): of 6000 draws, the last
// such text comes after the 5500th.
export function nativeTranslationTable(): { languages: TranslatedLanguage[]; cases: TranslationCase[] } {
  const texts = [...new Set([...nestedTexts(), ...textsPastTheLimits(), ...randomTexts(6000)])];
  const cases = texts.map((text, index): TranslationCase => {
    const shown = TABLE_LANGUAGES.map((language) => {
      setCurrentLanguage(language);
      return translateNative(text);
    });
    const language = index % TABLE_LANGUAGES.length;
    return [text, language, shown[language], shown.map(textDigest)];
  });
  setCurrentLanguage("tr");
  return { languages: TABLE_LANGUAGES, cases };
}
