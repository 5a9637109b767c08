import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { ALL_SOURCE_TEXTS } from "./sources";

// Every text the interface writes out as a literal for translate or markText must be a source
// text of the table: a text missing from it would be shown in Turkish whatever the language.
const translatedLiteral = /\b(?:translate|markText)\(\s*("(?:[^"\\]|\\.)*")/g;

function interfaceSources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return interfaceSources(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

describe("the interface's texts", () => {
  it("are all source texts of the translation table", () => {
    const known = new Set(ALL_SOURCE_TEXTS);
    const found = interfaceSources(join(__dirname, "..")).flatMap((path) =>
      [...readFileSync(path, "utf8").matchAll(translatedLiteral)].map((match) => ({ path, text: JSON.parse(match[1]) as string })),
    );
    expect(found.map(({ text }) => text)).toContain("Kapat");
    expect(found.filter(({ text }) => !known.has(text))).toEqual([]);
  });
});
