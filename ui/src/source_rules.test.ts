import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

// Outside text (mod descriptions, server names, news, status texts) is always inserted as text:
// no page of the interface writes markup from a string.
const markupWriters = [/dangerouslySetInnerHTML/, /\.innerHTML\b/, /\.outerHTML\b/, /insertAdjacentHTML/, /document\.write/];

function sources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

// Markup from outside is parsed in one place only: the description sanitiser, into a document
// that is never shown, whose tree it cleans before anything of it is drawn.
const markupParsers = [/DOMParser/, /parseFromString/, /createContextualFragment/, /srcdoc/];
const sanitiser = join(__dirname, "description", "sanitise.ts");

describe("interface sources", () => {
  it("never insert markup from a string", () => {
    const offenders = sources(__dirname).filter((path) =>
      markupWriters.some((pattern) => pattern.test(readFileSync(path, "utf8"))),
    );
    expect(offenders).toEqual([]);
  });

  it("parse outside markup only in the description sanitiser", () => {
    const parsers = sources(__dirname).filter((path) => markupParsers.some((pattern) => pattern.test(readFileSync(path, "utf8"))));
    expect(parsers).toEqual([sanitiser]);
  });
});
