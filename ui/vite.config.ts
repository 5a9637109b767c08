import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { env } from "node:process";

import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

import { ALL_SOURCE_TEXTS, EVERY_CATALOG } from "./src/texts/every_catalog";
import { nativeTextFiles } from "./src/texts/native/native_text_files";
import { catalogLayoutProblems, catalogProblems } from "./src/texts/table_check";

// A translation missing from a catalog, naming other placeholders than its source or kept for a
// text that is no source text, and a catalog file out of its layout, fail the build: the
// interface never falls back to another language's text.
function translationCatalogs(): Plugin {
  return {
    name: "zenvar-translation-catalogs",
    buildStart() {
      const folder = join(__dirname, "src/texts/catalogs");
      const problems = [
        ...catalogProblems(ALL_SOURCE_TEXTS, EVERY_CATALOG),
        ...Object.keys(EVERY_CATALOG).flatMap((language) =>
          catalogLayoutProblems(`${language}.json`, readFileSync(join(folder, `${language}.json`), "utf8")),
        ),
      ];
      if (problems.length > 0) this.error(`The translation catalogs are broken:\n${problems.join("\n")}`);
      // The native side's copy of the checked catalogs and of the templates' order, for the
      // launcher's build (ui/CMakeLists.txt names the folder); never written by the dev server.
      const nativeFolder = env.ZENVARLAUNCHER_NATIVE_TEXTS;
      if (nativeFolder) {
        mkdirSync(nativeFolder, { recursive: true });
        for (const [name, text] of Object.entries(nativeTextFiles(EVERY_CATALOG))) {
          writeFileSync(join(nativeFolder, name), text);
        }
      }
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
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    setupFiles: ["src/test_setup.ts"],
    // The suite runs beside the window tests, which can starve its workers for seconds; no test
    // here is about time, so the limits only catch a test that hangs.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
