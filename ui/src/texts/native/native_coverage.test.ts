import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { env } from "node:process";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { LANGUAGE_CODES, type TranslatedLanguage } from "../languages";
import { NATIVE_LITERALS, type NativeLiteral as ComparedLiteral } from "../native_literals";
import { matchNativeText, NATIVE_TEMPLATES } from "../native_templates";
import { translateNative } from "../native_texts";
import { ALL_SOURCE_TEXTS } from "../sources";
import { loadLanguage, setCurrentLanguage } from "../translate";
import { turkishWordsIn } from "./turkish_words";

// Every Turkish text the native side can send must translate in the interface: a fixed text is a
// source text of its own, a text with values is taken by a native template, and either is shown
// without a Turkish word left in every language. This test reads the native sources, collects
// their Turkish string literals and checks each one, so a new native message without a
// translation fails here, with the lines to add printed ready to copy.

// The native sources beside the interface's, unless the tests run on a copy of it elsewhere.
const nativeFolder = env.ZENVARLAUNCHER_NATIVE_SOURCES ?? join(__dirname, "../../../../src");

// A literal is Turkish text when it holds a letter only Turkish uses among the launcher's
// languages, or one of the Turkish words the native messages use without such a letter.
const turkishLetter = /[ğışİĞŞ]/;
const sharedLetter = /[çöüÇÖÜ]/;
const otherLanguageLetter = /[äßéèàêâãõñíóáúąęłńśźżа-яА-Я]/;
const turkishWord =
  /\b(?:eksik|edilemedi|indirilemedi|kaydedilemedi|yedekte|zaten|beklenmeyen|bilinmeyen|gerektirir|desteklemiyor|izni|reddedildi|kodu|listesi|kaynak|yetki|profiller|profil|hesap|hesabı|dosya|dosyalar|sunucu|yerel|oturum|ayarlar|geri|yok|var|ile|veya|bir|bu|ve|değil|adresi|yedek|yedekleri|geçersiz|sürüm|yanıt|verdi|alanı|silinemedi|okunamadı|bulunamadı)\b/i;

function isTurkish(text: string): boolean {
  if (turkishLetter.test(text)) return true;
  if (otherLanguageLetter.test(text)) return false;
  return sharedLetter.test(text) || turkishWord.test(text);
}

// Files whose Turkish texts never reach the interface, so it has nothing to translate.
const neverShown: readonly { file: string; why: string }[] = [
  // Its printed lines go through the catalogs (app/terminal_texts.cpp) and are checked by the
  // command line's own tests; its other Turkish texts are the test profiles' names, never shown.
  { file: "app/test_modes.cpp", why: "the command-line test modes' profile names" },
  { file: "auth/sign_in_pages.cpp", why: "the browser tab of the sign-in, written out in every language" },
  { file: "community/presence_activity.cpp", why: "the chat app's status line, written out in every language" },
  { file: "window/app_context.cpp", why: "the interface's own page is missing: nothing can show it" },
  { file: "window/asset_server.cpp", why: "the interface's own files are missing or broken: nothing can show it" },
  { file: "window/page_crash_dialog.cpp", why: "a native dialog shown when the page is gone, written out in every language" },
];

interface NativeLiteral {
  file: string;
  line: number;
  text: string;
  glued: boolean;
}

function nativeSources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return nativeSources(path);
    return /\.(?:cpp|h)$/.test(name) ? [path] : [];
  });
}

const escapes: Record<string, string> = { n: "\n", t: "\t", r: "\r", '"': '"', "'": "'", "\\": "\\", "0": "\0" };

function unescape(body: string): string {
  return body.replace(/\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|.)/g, (_, code: string) => {
    if (code.length > 1 && (code[0] === "x" || code[0] === "u")) return String.fromCodePoint(parseInt(code.slice(1), 16));
    return escapes[code] ?? code;
  });
}

// The string literals of a C++ source, comments left out; literals standing side by side are one
// text, as the compiler joins them. A literal joined to something else at run time ("a" + b,
// stream <<) is marked as glued: only its pieces are in the source, never the text sent.
function stringLiterals(file: string, source: string): NativeLiteral[] {
  const found: NativeLiteral[] = [];
  const token = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|'(?:[^'\\\n]|\\.)*'|(?:u8|u|U|L)?R"([^(\s]*)\(([\s\S]*?)\)\1"|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"/g;
  let last: NativeLiteral | null = null;
  let lastEnd = -1;
  for (let match = token.exec(source); match; match = token.exec(source)) {
    const whole = match[0];
    if (whole.startsWith("/") || whole.startsWith("'")) {
      if (last && source.slice(lastEnd, match.index).trim() === "") lastEnd = match.index + whole.length;
      continue;
    }
    const text = match[2] !== undefined ? match[2] : unescape(match[3]);
    const between = source.slice(lastEnd, match.index);
    if (last && lastEnd >= 0 && between.trim() === "") {
      last.text += text;
    } else {
      const line = source.slice(0, match.index).split("\n").length;
      const before = source.slice(Math.max(0, match.index - 4), match.index);
      last = { file, line, text, glued: /(?:\+|<<)\s*$/.test(before) };
      found.push(last);
    }
    lastEnd = match.index + whole.length;
    if (/^\s*(?:\+|<<)/.test(source.slice(lastEnd, lastEnd + 4))) last.glued = true;
  }
  // A text that starts or ends with a blank, or starts with a sentence's end, is a piece of one.
  for (const literal of found) if (/^[\s.,;]|\s$/.test(literal.text)) literal.glued = true;
  return found;
}

const fmtPlaceholder = /\{(?:\d*)(?::[^{}]*)?\}/g;

// The text the native side sends at run time, each fmt placeholder filled with a value of its own.
function sample(text: string): { text: string; values: string[] } {
  const values: string[] = [];
  const filled = text
    .replace(fmtPlaceholder, () => {
      values.push(`‹değer${values.length + 1}›`);
      return values[values.length - 1];
    })
    .replace(/\{\{/g, "{")
    .replace(/\}\}/g, "}");
  return { text: filled, values };
}

// A literal translates when it is a source text, or when it has values and a template takes it
// with each of them filled in. A fixed text has an entry of its own: a general template that
// took it would leave its fixed Turkish in a value ("{name} hazırlanıyor…" taking "Seçilen sürüm
// için Java kurulumu hazırlanıyor…").
function translates(text: string, known: ReadonlySet<string>): boolean {
  const filled = sample(text);
  if (known.has(text) || known.has(filled.text)) return true;
  return filled.values.length > 0 && matchNativeText(filled.text) !== null;
}

// Texts the interface looks for that the native side does not send at present: the folder
// opener answers with the state alone when the folder opened, and with its refusal as it came
// when it did not.
const notSentYet: readonly string[] = ["Klasör açıldı: {path}", "Klasör açılamadı: {error}"];

// The literal as an entry of native/source.ts, its fmt placeholders turned into {value}, to be
// renamed to a placeholder name the catalogs use.
function asEntry(text: string): string {
  let index = 0;
  return JSON.stringify(text.replace(fmtPlaceholder, () => `{value${++index > 1 ? index : ""}}`));
}

describe("the native side's Turkish texts", () => {
  const sources = nativeSources(nativeFolder).map((path) => {
    const file = relative(nativeFolder, path);
    return { file, literals: stringLiterals(file, readFileSync(path, "utf8")) };
  });
  const literals = sources.flatMap(({ file, literals }) =>
    neverShown.some((entry) => entry.file === file) ? [] : literals.filter((literal) => isTurkish(literal.text)),
  );

  it("are found in the native sources", () => {
    expect(literals.map(({ text }) => text)).toContain("Ayarlar kaydedildi.");
  });

  it("are never glued from pieces at run time", () => {
    const glued = literals.filter((literal) => literal.glued);
    if (glued.length > 0) {
      console.log(`Native texts glued from pieces:\n${glued.map((l) => `${l.file}:${l.line} ${JSON.stringify(l.text)}`).join("\n")}`);
    }
    expect(glued.map((l) => `${l.file}:${l.line}`)).toEqual([]);
  });

  // The status texts the interface looks for first are the native side's own, character for
  // character: each reads a text that the native side sends, as it sends it (its placeholders
  // filled in), whatever letters it is written in.
  it("include every text the interface looks for first", () => {
    const sent = sources.flatMap(({ file, literals }) => (neverShown.some((entry) => entry.file === file) ? [] : literals));
    const read = new Set(sent.filter((literal) => !literal.glued).map((literal) => matchNativeText(sample(literal.text).text)?.source));
    expect(NATIVE_TEMPLATES.filter((template) => !read.has(template) && !notSentYet.includes(template))).toEqual([]);
    expect(notSentYet.filter((template) => read.has(template))).toEqual([]);
  });

  // What the interface looks for in a status or a failure's text is the native side's own
  // wording: a whole text it sends, the start of one, or a piece of one.
  it("hold every text the interface compares with", () => {
    const sent = sources.flatMap(({ file, literals }) => (neverShown.some((entry) => entry.file === file) ? [] : literals));
    const standsIn = ({ text, use, holding }: ComparedLiteral, literal: NativeLiteral) => {
      const at = use === "whole" ? (!literal.glued && literal.text === text ? 0 : -1) : literal.text.indexOf(text);
      if (at < 0 || (use === "start" && at !== 0)) return false;
      return holding === undefined || literal.text.includes(holding, at + text.length);
    };
    const unsent = NATIVE_LITERALS.filter((compared) => !sent.some((literal) => standsIn(compared, literal)));
    expect(unsent).toEqual([]);
  });

  it("all translate in the interface", () => {
    const known = new Set(ALL_SOURCE_TEXTS);
    const missing = literals.filter((literal) => !literal.glued && !translates(literal.text, known));
    const entries = [...new Set(missing.map((literal) => asEntry(literal.text)))];
    if (entries.length > 0) {
      console.log(
        `Native texts without a translation (add them to native/source.ts and to every catalogs/<code>.json):\n${entries.join(",\n")},`,
      );
    }
    expect(missing.map((l) => `${l.file}:${l.line} ${JSON.stringify(l.text)}`)).toEqual([]);
  });

  describe("as the player reads them", () => {
    beforeAll(async () => {
      await Promise.all(LANGUAGE_CODES.map(loadLanguage));
    });
    afterAll(() => setCurrentLanguage("tr"));

    it.each(LANGUAGE_CODES.filter((code) => code !== "tr") as TranslatedLanguage[])(
      "keep no Turkish word in %s",
      (language) => {
        setCurrentLanguage(language);
        const left = literals
          .filter((literal) => !literal.glued)
          .flatMap((literal) => {
            const filled = sample(literal.text);
            const shown = translateNative(filled.text);
            const words = turkishWordsIn(shown, language, filled.values);
            return words.length > 0 ? [`${literal.file}:${literal.line} ${filled.text}\n  → ${shown}\n  Turkish: ${words.join(", ")}`] : [];
          });
        expect(left).toEqual([]);
      },
    );
  });
});
