import { env } from "node:process";

import type { Plugin } from "vite";
import { configDefaults, defineConfig } from "vitest/config";

import { catalogFileProblems } from "./catalog_checks";

// A translation missing from a catalog, naming other placeholders than its source or kept for a
// text that is no source text, and a catalog file out of its layout, fail the build: the
// interface never falls back to another language's text.
function translationCatalogs(): Plugin {
  return {
    name: "zenvar-translation-catalogs",
    buildStart() {
      const problems = catalogFileProblems();
      if (problems.length > 0) this.error(`The translation catalogs are broken:\n${problems.join("\n")}`);
    },
  };
}

// The development policy: the page comes from this server (scripts/ui-dev), whose module
// updates arrive over its websocket; everything else is as strict as the shipped policy.
const developmentPolicy = [
  "default-src 'self'",
  "script-src 'self' 'unsafe-inline'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "connect-src http://127.0.0.1:1420 ws://127.0.0.1:1420",
  "media-src 'self' blob:",
  "object-src 'none'",
  "base-uri 'self'",
].join("; ");

// The test suite in parts, which CTest runs as tests of their own, each within a time limit of its
// own (ui/CMakeLists.txt), the part named by ZENVARLAUNCHER_VITEST_PART: a test file belongs to
// the first part that takes it, and the last part to every file no other part takes. Without a
// part named, the whole suite runs.
const TEST_FILES = ["src/**/*.test.ts", "src/**/*.test.tsx"];
const TEST_PARTS: readonly (readonly [string, readonly string[]])[] = [
  ["nesting", ["src/texts/native_nesting.test.ts"]],
  ["texts", ["src/texts/**/*.test.ts"]],
  ["shell", ["src/shell/**/*.test.{ts,tsx}", "src/*.test.{ts,tsx}"]],
  ["pages", ["src/{discover,bridge,client}/**/*.test.{ts,tsx}"]],
  ["panels", ["src/{servers,versions,home,music}/**/*.test.{ts,tsx}"]],
  ["rest", TEST_FILES],
];

function testFiles(part: string | undefined): { include: string[]; exclude: string[] } {
  if (part === undefined) return { include: TEST_FILES, exclude: configDefaults.exclude };
  const at = TEST_PARTS.findIndex(([name]) => name === part);
  if (at < 0) throw new Error(`The test suite has no part "${part}", only: ${TEST_PARTS.map(([name]) => name).join(", ")}`);
  const taken = TEST_PARTS.slice(0, at).flatMap(([, files]) => files);
  return { include: [...TEST_PARTS[at][1]], exclude: [...configDefaults.exclude, ...taken] };
}

export default defineConfig({
  plugins: [translationCatalogs()],
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  // The catalogs become `JSON.parse` of one string: quicker to transform and to load than an
  // object literal of a thousand entries.
  json: { namedExports: false, stringify: true },
  build: {
    // The built folder becomes the executable's asset set (tools/embed_assets); the launcher
    // compresses it itself.
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    target: "es2022",
  },
  server: {
    host: "127.0.0.1",
    port: 1420,
    strictPort: true,
    headers: { "Content-Security-Policy": developmentPolicy },
  },
  test: {
    environment: "node",
    ...testFiles(env.ZENVARLAUNCHER_VITEST_PART),
    setupFiles: ["src/test_setup.ts"],
    // The suite runs beside the window tests, which can starve its workers for seconds; no test
    // here is about time, so the limits only catch a test that hangs.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
