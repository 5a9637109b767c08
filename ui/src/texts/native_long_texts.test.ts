import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { compileTemplate, NATIVE_TEMPLATES, templateValues, type CompiledTemplate } from "./native_templates";
import { translateNative } from "./native_texts";
import { loadLanguage, setCurrentLanguage } from "./translate";

// Texts that no native side writes, made to find the slow ways of matching: very long, nested
// thousands deep, brackets never closed, the templates' fixed texts repeated everywhere. Each
// must be answered (a hang fails by the suite's time limit) and, in Turkish, answered unchanged:
// every way through the matching puts back exactly what it took apart.

// A small generator of our own, so that a failing text can be made again from its seed.
function randomNumbers(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const PIECES = [
  ...new Set(
    [...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS].flatMap((text) => text.split(/\{\w+\}/)).filter((piece) => piece !== ""),
  ),
  "(",
  ")",
  ": ",
  " ",
  "\n",
  ".",
  "x",
  "404",
  "https://example.org/a",
];

function randomText(next: () => number, length: number): string {
  let text = "";
  while (text.length < length) text += PIECES[Math.floor(next() * PIECES.length)];
  return text;
}

const LONG = 60_000;

function adversarialTexts(): [string, string][] {
  const next = randomNumbers(41);
  return [
    ["one cause inside another, thousands deep", `${"Oturum kaldırılamadı: ".repeat(LONG / 22)}x`],
    ["a chain of thousands of causes", `${"Kaynak indirilemedi: ".repeat(LONG / 21)}x`],
    ["a cause in brackets, nested thousands deep", `${"Profil oluşturulamadı (".repeat(2000)}x${"); yeni klasör temizlenemedi: /p".repeat(2000)}`],
    ["brackets opened and never closed", `Profil oluşturulamadı (${"(".repeat(LONG)}); yeni klasör temizlenemedi: /p`],
    ["a template's middle text everywhere", `Aynı mod iki kez kurulamaz: ${" ile ".repeat(LONG / 5)} aynı mod kimliğini (a) taşıyor.`],
    // Backtracking through three values would try every pair of places, and then some.
    ["every fixed text of a template, again and again", `Aynı mod iki kez kurulamaz: ${"a ile b aynı mod kimliğini (c) taşıyor. ".repeat(3000)}x`],
    ["values that only ever end in a blank", `Sodium kütüphaneleri: ${"1 / ".repeat(LONG / 4)}`],
    ["fixed texts at random", randomText(next, LONG)],
  ];
}

describe("native texts that no native side writes", () => {
  beforeAll(() => loadLanguage("en"));
  afterAll(() => setCurrentLanguage("tr"));

  it.each(adversarialTexts())("are answered: %s", (_, text) => {
    setCurrentLanguage("tr");
    expect(translateNative(text) === text).toBe(true);
    setCurrentLanguage("en");
    expect(translateNative(text).length).toBeGreaterThan(0);
  });

  it("are answered unchanged in Turkish, whatever the pieces they are made of", () => {
    setCurrentLanguage("tr");
    const next = randomNumbers(7);
    for (let round = 0; round < 2000; round++) {
      const text = randomText(next, Math.floor(next() * 400));
      expect(translateNative(text), `round ${round}`).toBe(text);
    }
  });

  // On short texts every way of splitting can be tried: the first way in which the values keep
  // their brackets in pairs, else the first way at all, reading the value lengths in order.
  it("fill a template as trying every way in turn would", () => {
    const next = randomNumbers(11);
    const alphabet = ["a", "(", ")", "x", "a b", "a; b", "a: b", "a ile b", "a) b", "a (b"];
    const shapes = ["{a}; {b}", "({a}) {b}", "{a} ile {b}: {c}", "P ({a}); Q: {b}", "{a}: ({b}) ile {c}."].map(compileTemplate);
    const paired = (value: string) => {
      let open = 0;
      for (const character of value) if ((open += character === "(" ? 1 : character === ")" ? -1 : 0) < 0) return false;
      return open === 0;
    };
    // Every split, the earlier values shorter first.
    const splits = (template: CompiledTemplate, text: string): string[][] => {
      const found: string[][] = [];
      const walk = (index: number, at: number, values: string[]) => {
        if (index === template.names.length) {
          if (at === text.length) found.push(values);
          return;
        }
        const after = template.fixed[index + 1];
        for (let end = at + 1; end <= text.length; end++) {
          const value = text.slice(at, end);
          if (/^\S(?:[\s\S]*\S)?$/.test(value) && text.startsWith(after, end)) walk(index + 1, end + after.length, [...values, value]);
        }
      };
      if (text.startsWith(template.fixed[0])) walk(0, template.fixed[0].length, []);
      return found;
    };
    // A value is a few characters, or another shape filled in (a message holding a cause).
    const value = (depth: number): string =>
      depth < 2 && next() < 0.4
        ? fill(shapes[Math.floor(next() * shapes.length)], depth + 1)
        : Array.from({ length: 1 + Math.floor(next() * 4) }, () => alphabet[Math.floor(next() * alphabet.length)]).join("");
    const fill = (template: CompiledTemplate, depth: number): string =>
      template.fixed.map((part, index) => (index === 0 ? part : value(depth) + part)).join("");
    let matched = 0;
    let decidedByBrackets = 0;
    for (let round = 0; round < 4000; round++) {
      const template = shapes[Math.floor(next() * shapes.length)];
      const text = fill(template, 0);
      const all = splits(template, text);
      const expected = all.find((values) => values.every(paired)) ?? all[0] ?? null;
      expect(templateValues(template, text), `${template.source} / ${JSON.stringify(text)}`).toEqual(expected);
      if (expected) matched++;
      if (expected && expected !== all[0]) decidedByBrackets++;
    }
    expect(matched).toBeGreaterThan(300);
    expect(decidedByBrackets).toBeGreaterThan(30);
  });

  it("fill a template with values that put its text back together", () => {
    const next = randomNumbers(3);
    const templates = [...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS].map(compileTemplate).filter((template) => template.names.length > 1);
    for (let round = 0; round < 3000; round++) {
      const template = templates[Math.floor(next() * templates.length)];
      const text = template.fixed.map((part, index) => (index === 0 ? part : randomText(next, Math.floor(next() * 30)) + part)).join("");
      const values = templateValues(template, text);
      if (!values) continue;
      expect(template.fixed.map((part, index) => (index === 0 ? part : values[index - 1] + part)).join(""), text).toBe(text);
      for (const value of values) expect(value).toMatch(/^\S(?:[\s\S]*\S)?$/);
    }
  });
});
