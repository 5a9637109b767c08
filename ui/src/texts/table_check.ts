// The rules every catalog keeps, checked by the interface's build (a broken catalog fails it) and
// by its tests: each language translates every source text and nothing else, each translation
// names exactly the placeholders of its source, no source text appears twice, and each catalog
// file is kept in one layout (formatCatalog).

// A language's catalog: each Turkish source text mapped to its translation.
export type Catalog = Readonly<Record<string, string>>;

const placeholder = /\{(\w+)\}/g;

export function placeholderNames(text: string): string[] {
  return [...new Set([...text.matchAll(placeholder)].map((match) => match[1]))].sort();
}

function byCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

// A catalog file as it is kept: one entry per line, sorted by key (by UTF-16 code units, so the
// order is the same on every machine), two blanks of indent, a line break at the end. Insertions
// from different branches land in different places and merge without conflict.
export function formatCatalog(catalog: Catalog): string {
  const lines = Object.keys(catalog)
    .sort(byCodeUnits)
    .map((key) => `  ${JSON.stringify(key)}: ${JSON.stringify(catalog[key])}`);
  return `{\n${lines.join(",\n")}\n}\n`;
}

export function catalogProblems(sources: readonly string[], catalogs: Record<string, Catalog>): string[] {
  const problems: string[] = [];
  const known = new Set<string>();
  for (const source of sources) {
    if (typeof source !== "string" || source.trim() === "") problems.push(`a source text is empty: ${JSON.stringify(source)}`);
    if (known.has(source)) problems.push(`a source text appears twice: ${JSON.stringify(source)}`);
    known.add(source);
  }
  for (const [language, catalog] of Object.entries(catalogs)) {
    for (const source of known) {
      const translation = Object.prototype.hasOwnProperty.call(catalog, source) ? (catalog[source] as unknown) : undefined;
      if (typeof translation !== "string" || translation.trim() === "") {
        problems.push(`${language} does not translate ${JSON.stringify(source)}`);
        continue;
      }
      const expected = placeholderNames(source).join(", ");
      const found = placeholderNames(translation).join(", ");
      if (expected !== found) {
        problems.push(`${language} has the placeholders {${found}} instead of {${expected}}: ${JSON.stringify(translation)}`);
      }
    }
    for (const key of Object.keys(catalog)) {
      if (!known.has(key)) problems.push(`${language} translates a text that is no source text: ${JSON.stringify(key)}`);
    }
  }
  return problems;
}

// What keeps a catalog file's text from its layout: a line out of order, a key written twice
// (JSON would keep only the last), anything but one entry per line. The first differing line is
// named with what belongs there.
export function catalogLayoutProblems(file: string, text: string): string[] {
  let catalog: Catalog;
  try {
    catalog = JSON.parse(text) as Catalog;
  } catch (error) {
    return [`${file} is not JSON: ${(error as Error).message}`];
  }
  if (typeof catalog !== "object" || catalog === null || Array.isArray(catalog)) return [`${file} is not a JSON object`];
  const expected = formatCatalog(catalog);
  if (text === expected) return [];
  const lines = text.split("\n");
  const seen = new Set<string>();
  for (const entry of lines) {
    const key = /^\s*("(?:[^"\\]|\\.)*")\s*:/.exec(entry)?.[1];
    if (key === undefined) continue;
    if (seen.has(key)) return [`${file} holds the key ${key} twice`];
    seen.add(key);
  }
  const wanted = expected.split("\n");
  const at = wanted.findIndex((wantedLine, index) => lines[index] !== wantedLine);
  const line = at < 0 ? wanted.length : at;
  const shown = (text: string | undefined) => (text === undefined ? "the end of the file" : JSON.stringify(text));
  return [`${file} line ${line + 1} should read ${shown(wanted[line])}, not ${shown(lines[line])}: a catalog holds one entry per line, sorted by key`];
}
