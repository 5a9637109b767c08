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
