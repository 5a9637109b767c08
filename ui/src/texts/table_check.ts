// The rules every translation table keeps, checked by the interface's build (a broken table
// fails it) and by its tests: each language translates every source text, each translation
// names exactly the placeholders of its source, and no source text appears twice.

const placeholder = /\{(\w+)\}/g;

export function placeholderNames(text: string): string[] {
  return [...new Set([...text.matchAll(placeholder)].map((match) => match[1]))].sort();
}

export function tableProblems(sources: readonly string[], tables: Record<string, readonly string[]>): string[] {
  const problems: string[] = [];
  const seen = new Map<string, number>();
  sources.forEach((source, index) => {
    if (typeof source !== "string" || source.trim() === "") problems.push(`source ${index} is empty`);
    const earlier = seen.get(source);
    if (earlier !== undefined) problems.push(`source ${index} repeats source ${earlier}: ${JSON.stringify(source)}`);
    seen.set(source, index);
  });
  for (const [language, table] of Object.entries(tables)) {
    if (table.length !== sources.length) {
      problems.push(`${language} has ${table.length} entries for ${sources.length} source texts`);
    }
    sources.forEach((source, index) => {
      const translation = table[index];
      if (typeof translation !== "string" || translation.trim() === "") {
        problems.push(`${language} ${index} is missing: ${JSON.stringify(source)}`);
        return;
      }
      const expected = placeholderNames(source).join(", ");
      const found = placeholderNames(translation).join(", ");
      if (expected !== found) {
        problems.push(`${language} ${index} has the placeholders {${found}} instead of {${expected}}: ${JSON.stringify(translation)}`);
      }
    });
  }
  return problems;
}

// A language's catalog: each Turkish source text mapped to its translation.
export type Catalog = Readonly<Record<string, string>>;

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
