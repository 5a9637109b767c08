import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";

import ts from "typescript";
import { describe, expect, it } from "vitest";

// No module of the interface may reach itself through its imports: a circle makes the order in
// which modules run depend on which one is loaded first (a screen importing the route table that
// lists it would be one). Type imports, re-exports and dynamic imports count too.

type Sources = ReadonlyMap<string, string>;

const extensions = [".ts", ".tsx", "/index.ts", "/index.tsx"];

// The files a module imports, among the given sources; packages and other files are left out.
function importsOf(file: string, sources: Sources): string[] {
  const found = ts.preProcessFile(sources.get(file)!, true, true).importedFiles;
  return found.flatMap(({ fileName }) => {
    if (!fileName.startsWith(".")) return [];
    const base = resolve(dirname(file), fileName);
    return [base, ...extensions.map((extension) => base + extension)].filter((candidate) => sources.has(candidate)).slice(0, 1);
  });
}

// The import graph's circles: one for each group of files that reach each other (Tarjan's
// strongly connected components), as the files along it, the first repeated at the end.
function importCircles(sources: Sources): string[][] {
  const graph = new Map([...sources.keys()].map((file) => [file, importsOf(file, sources)]));
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (file: string) => {
    index.set(file, index.size);
    low.set(file, index.get(file)!);
    stack.push(file);
    onStack.add(file);
    for (const next of graph.get(file)!) {
      if (!index.has(next)) {
        visit(next);
        low.set(file, Math.min(low.get(file)!, low.get(next)!));
      } else if (onStack.has(next)) {
        low.set(file, Math.min(low.get(file)!, index.get(next)!));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const group = new Set<string>();
    for (let member = stack.pop()!; ; member = stack.pop()!) {
      onStack.delete(member);
      group.add(member);
      if (member === file) break;
    }
    if (group.size > 1 || graph.get(file)!.includes(file)) circles.push(pathBack(file, group, graph));
  };
  for (const file of graph.keys()) if (!index.has(file)) visit(file);
  return circles;
}

// The shortest way from the file back to itself within its group.
function pathBack(start: string, group: ReadonlySet<string>, graph: ReadonlyMap<string, string[]>): string[] {
  const cameFrom = new Map<string, string>();
  const queue = [start];
  while (queue.length > 0) {
    const file = queue.shift()!;
    for (const next of graph.get(file)!) {
      if (!group.has(next)) continue;
      if (next === start) {
        const path = [start];
        for (let step = file; step !== start; step = cameFrom.get(step)!) path.splice(1, 0, step);
        return [...path, start];
      }
      if (!cameFrom.has(next)) {
        cameFrom.set(next, file);
        queue.push(next);
      }
    }
  }
  return [start, start];
}

function interfaceSources(folder: string): [string, string][] {
  return readdirSync(folder).flatMap((name): [string, string][] => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return interfaceSources(path);
    return /\.tsx?$/.test(name) ? [[path, readFileSync(path, "utf8")]] : [];
  });
}

describe("the interface's import graph", () => {
  it("has no circle", () => {
    const folder = __dirname;
    const sources = new Map(interfaceSources(folder));
    expect(sources.size).toBeGreaterThan(100);
    const circles = importCircles(sources).map((circle) => circle.map((file) => relative(folder, file)).join(" → "));
    expect(circles).toEqual([]);
  });

  it("finds circles through every kind of import, and only circles", () => {
    const cases: [Record<string, string>, string[]][] = [
      [{ "a.ts": 'import { b } from "./b";', "b.ts": 'import { a } from "./a";' }, ["a.ts → b.ts → a.ts"]],
      [{ "a.ts": 'import type { B } from "./b";', "b.ts": 'export { a } from "./a";' }, ["a.ts → b.ts → a.ts"]],
      [{ "a.ts": 'const b = () => import("./b");', "b/index.tsx": 'import "../a";' }, ["a.ts → b/index.tsx → a.ts"]],
      [{ "a.ts": 'import "./a";' }, ["a.ts → a.ts"]],
      [{ "a.ts": 'import { b } from "./b"; import { c } from "./c";', "b.ts": 'import { c } from "./c";', "c.ts": 'import { h } from "preact";' }, []],
      [
        { "a.ts": 'import "./b";', "b.ts": 'import "./c";', "c.ts": 'import "./a"; import "./d";', "d.ts": 'import "./e";', "e.ts": 'import "./d";' },
        ["d.ts → e.ts → d.ts", "a.ts → b.ts → c.ts → a.ts"],
      ],
    ];
    for (const [files, expected] of cases) {
      const sources = new Map(Object.entries(files).map(([name, text]) => [resolve("/fixture", name), text]));
      const circles = importCircles(sources).map((circle) => circle.map((file) => relative("/fixture", file)).join(" → "));
      expect(circles, JSON.stringify(files)).toEqual(expected);
    }
  });
});
