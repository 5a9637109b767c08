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

describe("interface sources", () => {
  it("never insert markup from a string", () => {
    const offenders = sources(__dirname).filter((path) =>
      markupWriters.some((pattern) => pattern.test(readFileSync(path, "utf8"))),
    );
    expect(offenders).toEqual([]);
  });
});
